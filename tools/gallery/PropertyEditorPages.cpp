// The settings form with each kind of row: as a panel, as the dialog and as an embedded page.

#include "tools/gallery/Gallery.h"

#include "foundation/UILanguage.h"
#include "ui/widgets/PropertyEditor.h"

namespace
{
// The kinds of rows the program shows, over values of the types it stores.
struct Settings
{
    // Keys 1 to 5 are the ids the rows below edit; the button row's id 6 has no stored value.
    Settings()
    {
        container.setProperty(1, zolt::editing::UILanguage::German, false);
        container.setProperty(2, true, false);
        container.setProperty(3, 3.0f, false);
        container.setProperty(4, -20.0f, false);
        container.setProperty(5, std::string("Tamberlyn Basic 2"), false);
    }

    // Returns fresh rows on each call, in the order the editor shows them: two headers, each
    // followed by its rows, then the button and the read-only product name.
    PropertyEditor::Representations rows() const
    {
        using Language = zolt::editing::UILanguage;
        // Read-only, so the name row shows its stored text without being editable.
        auto name = std::make_shared<zolt::TextEditorRepresentation>(5, "Product");
        name->readOnly = true;
        return {
            std::make_shared<zolt::HeaderRepresentation>("User Interface Settings"),
            std::make_shared<zolt::MultipleChoiceRepresentation<Language>>(
                1, "UI language",
                std::vector<std::tuple<Language, std::string>>{ { Language::English, "English (US)" },
                                                                { Language::German, "German (DE)" } }),
            std::make_shared<zolt::MultipleChoiceRepresentation<bool>>(
                2, "Show tooltips", std::vector<std::tuple<bool, std::string>>{ { false, "No" }, { true, "Yes" } }),
            std::make_shared<zolt::HeaderRepresentation>("Meter"),
            std::make_shared<zolt::TextEditorRepresentation>(3, "Peak hold time (s)",
                                                             std::list<std::string>{ "3", "5", "10", "30", "60" }),
            std::make_shared<zolt::TextEditorRepresentation>(4, "Level Scale Threshold (dB)"),
            std::make_shared<zolt::ButtonRepresentation>(6, FontAwesomeIcons::REFRESH.getAddress(), [] {}),
            name,
        };
    }

    zolt::PropertyContainer container;
};

// Each picture gets its own Settings and editor, so a state forced for one picture never shows up
// in the next.
void savePanel(Gallery& gallery, const juce::String& name, PropertyEditor::UsageMode mode,
               const std::function<void(PropertyEditor&)>& prepare = {})
{
    Settings settings;
    PropertyEditor editor("Preferences", &settings.container, mode);
    editor.addRepresentations(settings.rows());
    // Only the embedded page resizes itself to its rows; the panel and the dialog keep their own
    // size.
    if (mode == PropertyEditor::embeddedPage)
        editor.setAutoResize(true);
    // prepare runs after the rows are added, as the last step before the picture is taken.
    if (prepare)
        prepare(editor);
    gallery.save(name, editor);
}
} // namespace

ZOLT_GALLERY_SECTION(propertyEditor)
{
    savePanel(gallery, "property-editor", PropertyEditor::inlinePanel);
    // The hover and down pictures force the OK button's state directly, since no mouse is
    // involved.
    savePanel(gallery, "property-editor-hover", PropertyEditor::inlinePanel,
              [](PropertyEditor& e) { e.getOkButton()->setState(juce::Button::buttonOver); });
    savePanel(gallery, "property-editor-down", PropertyEditor::inlinePanel,
              [](PropertyEditor& e) { e.getOkButton()->setState(juce::Button::buttonDown); });
    savePanel(gallery, "property-editor-disabled", PropertyEditor::inlinePanel,
              [](PropertyEditor& e) { e.setEnabled(false); });
    // The dialog picture also shows the Apply button.
    savePanel(gallery, "property-dialog", PropertyEditor::modalDialog,
              [](PropertyEditor& e) { e.getApplyButton()->setVisible(true); });
    savePanel(gallery, "property-page", PropertyEditor::embeddedPage);

    // What the dialog shows for an empty list.
    PropertyEditor empty("Analyzer Settings", nullptr, PropertyEditor::modalDialog);
    // With no container, the dialog gets a single header row and nothing editable.
    empty.addRepresentation(std::make_shared<zolt::HeaderRepresentation>("No properties to edit... :("));
    gallery.save("property-dialog-empty", empty);
}
