// The settings side of the editor base: its preference rows, the settings kept in the properties file and
// its reaction to every change of its own properties.

#include "ui/editors/ProcessorUI.h"

#include "foundation/EditingCore.h"
#include "foundation/Localization.h"
#include "foundation/PropertyRepresentation.h"
#include "processing/ProcessorSettingsManager.h"
#include "ui/widgets/PropertyEditor.h"

#include <array>
#include <utility>

namespace zolt::audio
{
namespace
{
// The languages in the order the preferences offer them.
constexpr std::array<std::pair<editing::UILanguage, const char*>, 8> languageNames{ {
    { editing::English, "English (US)" },
    { editing::German, "German (DE)" },
    { editing::French, "French (FR)" },
    { editing::Spanish, "Spanish (ES)" },
    { editing::Italian, "Italian (IT)" },
    { editing::Japanese, "Japanese (JP)" },
    { editing::SimplifiedChinese, "Simplified Chinese (ZH-HANS)" },
    { editing::TraditionalChinese, "Traditional Chinese (ZH-HANT)" },
} };

editing::UILanguage getProcessWideLanguage()
{
    return editing::properties::getContainer()->getProperty<editing::UILanguage>(
        editing::properties::languagePropertyId, editing::English);
}
} // namespace

void ProcessorUI::getPreferencesProperties(std::vector<std::shared_ptr<BasePropertyRepresentation>>& rows)
{
    if (!isPlugIn())
        return;

    rows.push_back(std::make_shared<HeaderRepresentation>(juce::translate("User Interface Settings").toStdString()));

    std::vector<std::tuple<editing::UILanguage, std::string>> languageChoices;
    for (const auto& [language, name] : languageNames)
        if (languages.count(language) != 0)
            languageChoices.emplace_back(language, localization::translate(name));
    rows.push_back(std::make_shared<MultipleChoiceRepresentation<editing::UILanguage>>(
        uiLanguagePropertyId, juce::translate("UI language").toStdString(), languageChoices));

    rows.push_back(std::make_shared<MultipleChoiceRepresentation<bool>>(
        showTooltipsPropertyId, juce::translate("Show tooltips").toStdString(),
        std::vector<std::tuple<bool, std::string>>{ { false, localization::translate("No") },
                                                    { true, localization::translate("Yes") } }));
}

void ProcessorUI::getPersistentProperties(std::vector<std::tuple<int, std::string>>& keys)
{
    if (resizeEnabled)
    {
        keys.emplace_back(uiWidthPropertyId, "Width");
        keys.emplace_back(uiHeightPropertyId, "Height");
    }
    keys.emplace_back(showTooltipsPropertyId, "EnableTooltips");
}

void ProcessorUI::showPreferences()
{
    std::vector<std::shared_ptr<BasePropertyRepresentation>> rows;
    if (auto* manager = getSettingsManager())
    {
        getPreferencesProperties(rows);
        manager->getPreferencesProperties(rows);

        // The panel edits the editor's container: it takes the processor's preferences first, and passes
        // every value back to the processor (onPropertyChanged).
        std::vector<std::tuple<int, std::string>> processorKeys;
        manager->getPersistentProperties(processorKeys);
        for (const auto& [id, key] : processorKeys)
            if (const auto stored = processor->properties.find(id); stored != processor->properties.end())
                setProperty(id, stored->second, true);
    }

    if (rows.empty())
        return;

    if (preferencesPanel != nullptr)
    {
        preferencesPanel->clearRepresentations();
    }
    else
    {
        preferencesPanel = std::make_unique<PropertyEditor>(juce::translate("Preferences"), this,
                                                            PropertyEditor::inlinePanel);
        addChildComponent(*preferencesPanel);
        preferencesPanel->setAutoResize(false);
        preferencesPanel->setBounds(getPreferencesArea());
        // The editor stays resizable while the panel covers it.
        resizableCorner->toFront(false);
    }

    preferencesPanel->addRepresentations(PropertyEditor::Representations(rows.begin(), rows.end()));
    preferencesPanel->setVisible(true);
    // Return and Escape reach the panel.
    if (preferencesPanel->isShowing())
        preferencesPanel->grabKeyboardFocus();
}

juce::Rectangle<int> ProcessorUI::getPreferencesArea() const
{
    return { 0, headerHeight, getWidth(), std::max(0, getHeight() - headerHeight) };
}

void ProcessorUI::onPropertyChanged(int id, const Variant& value)
{
    if (id == uiWidthPropertyId || id == uiHeightPropertyId)
    {
        if (resizeEnabled)
            applySizeProperty(id);
    }
    else if (id == showTooltipsPropertyId)
    {
        updateTooltipWindow(isPlugIn() && value.get<bool>());
    }
    else if (id == uiLanguagePropertyId)
    {
        const auto language = value.get<editing::UILanguage>();
        if (language != getProcessWideLanguage())
            showLanguageNotice(language);
    }
    else if (id > lastEditorPropertyId)
    {
        processor->setProperty(id, value, true);
    }
}

void ProcessorUI::applySizeProperty(int id)
{
    // Never below the minimum size: a smaller size set by the host comes back to the minimum.
    if (id == uiWidthPropertyId)
        setSize(std::max(constrainer.getMinimumWidth(), getProperty<int>(id, getWidth())), getHeight());
    else
        setSize(getWidth(), std::max(constrainer.getMinimumHeight(), getProperty<int>(id, getHeight())));
}

void ProcessorUI::showLanguageNotice(editing::UILanguage language)
{
    const auto message = juce::translate("The language will be changed when you restart #PLUGINNAME#.")
                             .replace("#PLUGINNAME#", getName());

    // The process-wide language changes once the user has read the notice; with the editor closed before
    // that, the change is dropped.
    showNotice(juce::MessageBoxIconType::InfoIcon, juce::translate("Language changed"), message,
               [language]
               {
                   editing::properties::getContainer()->setProperty<editing::UILanguage>(
                       editing::properties::languagePropertyId, language, true);
               });
}
} // namespace zolt::audio
