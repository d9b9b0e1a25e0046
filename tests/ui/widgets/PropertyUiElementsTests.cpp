/*
 * Checks single property rows: the label and control each kind of representation builds, how a
 * text or preset row turns typed text into a value of the stored type, and how choice rows map
 * values to combo box ids. Rows are added to an embedded page that edits the fixture's container
 * and are read back through getRows(). Applying a row stores into that container, which can
 * announce the change to its listeners. The recording listener counts onApply calls and collects
 * previews, which a choice row sends when it shows a value other than the stored one without
 * storing it. Some notices arrive later, so tests pump messages with dispatchPendingMessages or
 * dispatchUntil.
 */
#include "ui/widgets/PropertyEditor.h"

#include "foundation/UILanguage.h"
#include "ui/UiTestSupport.h"

#include <climits>
#include <cmath>
#include <limits>

namespace
{
using zolt::testing::dispatchPendingMessages;
using zolt::testing::dispatchUntil;

// All the table cases use this one id, each with a fresh container.
constexpr int valueId = 7;

// One preview notice as it was received: the property id and the value shown.
struct Preview
{
    int id;
    Variant value;
};

// Records what the editor tells its listeners.
struct RecordingListener : PropertyEditor::Listener
{
    void onApply(PropertyEditor*, zolt::PropertyContainer*) override { ++applies; }
    void onDisplayedValueChanged(PropertyEditor*, int id, const Variant& value) override
    {
        previews.push_back({ id, value });
    }

    int applies = 0;
    std::vector<Preview> previews;
};

class PropertyRowTest : public zolt::testing::UiTest
{
protected:
    PropertyRowTest() { editor.addListener(&listener); }

    // The new row is the last one in getRows(), since rows keep the order they were added in.
    BasePropertyUiElement& addRow(std::shared_ptr<zolt::BasePropertyRepresentation> representation)
    {
        editor.addRepresentation(std::move(representation));
        return *editor.getRows().back();
    }

    // The container is declared before the editor, so it is built first and outlives the editor
    // that keeps a pointer to it.
    zolt::PropertyContainer container;
    PropertyEditor editor{ "Settings", &container, PropertyEditor::embeddedPage };
    RecordingListener listener;
};

// What a text row shows for a stored value, and what it stores for a typed text.
struct TextCase
{
    const char* what;
    Variant stored;
    const char* shown;
    const char* typed;
    // The stored value after apply: the typed text read as the stored type, or the old value when refused.
    Variant expected;
};

// Gives a readable form for comparing values: "(none)" for an empty variant, the text of a
// juce::String, and the impl's toString for anything else.
std::string describe(const Variant& value)
{
    if (value.impl == nullptr)
        return "(none)";
    if (auto* text = dynamic_cast<const Variant::VariantImpl<juce::String>*>(value.impl.get()))
        return text->value.toStdString();
    return value.impl->toString();
}

// Counts every announcement, so a test can tell a store from a refusal.
struct AnnouncementCounter : zolt::PropertyContainer::Listener
{
    void propertyChanged(int, const Variant&) override { ++count; }
    int count = 0;
};

TEST_F(PropertyRowTest, TextRowsShowTheStoredValueAndStoreWhatTheTextReadsAs)
{
    // Bool text reads as true only for "on" in any letter case. Ints take a leading signed number,
    // cut off decimals and clamp to INT_MAX or INT_MIN; with no leading digits they keep 42.
    // Floats and doubles keep their old value for nan, infinities and anything outside their
    // range. Strings store the typed text as it is.
    const TextCase cases[] = {
        { "bool on", Variant(true), "On", "on", Variant(true) },
        { "bool, other text", Variant(true), "On", "yes", Variant(false) },
        { "bool off", Variant(false), "Off", "ON", Variant(true) },
        { "int", Variant(42), "42", "17", Variant(17) },
        { "int, leading number", Variant(42), "42", " -12 dB", Variant(-12) },
        { "int, plus sign", Variant(42), "42", "+8", Variant(8) },
        { "int, decimals cut", Variant(42), "42", "12.7", Variant(12) },
        { "int, too large", Variant(42), "42", "99999999999", Variant(INT_MAX) },
        { "int, too small", Variant(42), "42", "-99999999999", Variant(INT_MIN) },
        { "int, no number", Variant(42), "42", "abc", Variant(42) },
        { "int, empty", Variant(42), "42", "", Variant(42) },
        { "int, sign alone", Variant(42), "42", "-", Variant(42) },
        { "float", Variant(2.5f), "2.5", "-20", Variant(-20.0f) },
        { "float, point first", Variant(2.5f), "2.5", ".5", Variant(0.5f) },
        { "float, not a number", Variant(2.5f), "2.5", "nan", Variant(2.5f) },
        { "float, infinite", Variant(2.5f), "2.5", "inf", Variant(2.5f) },
        { "float, beyond float", Variant(2.5f), "2.5", "1e39", Variant(2.5f) },
        { "float, text", Variant(2.5f), "2.5", "fast", Variant(2.5f) },
        { "double", Variant(0.125), "0.125", "1e300", Variant(1e300) },
        { "double, beyond double", Variant(0.125), "0.125", "-1e400", Variant(0.125) },
        { "double, infinite", Variant(0.125), "0.125", "-Infinity", Variant(0.125) },
        { "juce string", Variant(juce::String("Hall")), "Hall", "Lush hall", Variant(juce::String("Lush hall")) },
        { "std string", Variant(std::string("Caf\xc3\xa9")), "Caf\xc3\xa9", "na\xc3\xafve",
          Variant(std::string("na\xc3\xafve")) },
        // No text form for these: an empty field, and nothing is stored.
        { "unsigned", Variant(5u), "", "9", Variant(5u) },
        { "language", Variant(zolt::editing::UILanguage::German), "", "0",
          Variant(zolt::editing::UILanguage::German) },
        { "nothing stored", Variant(), "", "3", Variant() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        zolt::PropertyContainer values;
        // For "nothing stored" no entry is created, so the row starts without a value.
        if (c.stored.impl != nullptr)
            values.properties[valueId] = c.stored;
        AnnouncementCounter announcements;
        values.addListener(&announcements);
        PropertyEditor page("Settings", &values, PropertyEditor::embeddedPage);
        page.addRepresentation(std::make_shared<zolt::TextEditorRepresentation>(valueId, "Value"));
        auto& row = *page.getRows().back();
        auto* field = dynamic_cast<juce::TextEditor*>(row.getControlComponent());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getText(), juce::String::fromUTF8(c.shown));

        field->setText(juce::String::fromUTF8(c.typed));
        row.apply();

        const auto stored = values.properties.find(valueId);
        if (c.expected.impl == nullptr)
        {
            // With nothing stored, apply adds no entry even though 3 was typed.
            EXPECT_EQ(stored, values.properties.end());
            continue;
        }
        ASSERT_NE(stored, values.properties.end());
        EXPECT_EQ(describe(stored->second), describe(c.expected));
        // Equal text is not enough; the binary form and the dynamic type must match too, so 17
        // stored as a float would fail.
        EXPECT_EQ(stored->second.impl->toBinary(), c.expected.impl->toBinary());
        EXPECT_EQ(typeid(*stored->second.impl), typeid(*c.expected.impl));
        // A refused text leaves the container untouched and shows the stored value again.
        const bool refused = stored->second.impl == c.stored.impl;
        // An accepted text is announced once even when it reads as the value already stored, as in
        // the "bool on" case.
        EXPECT_EQ(announcements.count, refused ? 0 : 1);
        if (refused)
        {
            EXPECT_EQ(field->getText(), juce::String::fromUTF8(c.shown));
        }
        values.removeListener(&announcements);
    }
}

TEST_F(PropertyRowTest, APresetIsSelectedWhenItReadsAsTheStoredValue)
{
    const struct
    {
        const char* what;
        Variant stored;
        std::list<std::string> presets;
        int selectedIndex; // -1: none, the box shows the value's text
        const char* shown;
    } cases[] = {
        { "same text", Variant(5.0f), { "3", "5", "10" }, 1, "5" },
        { "other text, same value", Variant(3.0f), { "3.0", "5" }, 0, "3.0" },
        { "no preset", Variant(7.0f), { "3", "5" }, -1, "7" },
        { "int", Variant(-20), { "-16", "-20" }, 1, "-20" },
        { "strings by their text", Variant(juce::String("B")), { "A", "B" }, 1, "B" },
        { "nothing stored", Variant(), { "1", "2" }, -1, "" },
    };
    // A preset matches when its text, read as the stored type, equals the value, so "3.0" matches
    // 3.0f and is shown as written. With no match, no item is selected and the box shows the
    // value's own text.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        zolt::PropertyContainer values;
        if (c.stored.impl != nullptr)
            values.properties[valueId] = c.stored;
        PropertyEditor page("Settings", &values, PropertyEditor::embeddedPage);
        page.addRepresentation(std::make_shared<zolt::TextEditorRepresentation>(valueId, "Value", c.presets));
        auto* box = dynamic_cast<juce::ComboBox*>(page.getRows().back()->getControlComponent());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTextEditable());
        EXPECT_EQ(box->getNumItems(), static_cast<int>(c.presets.size()));
        // Preset items are numbered from 1, because a JUCE ComboBox keeps id 0 for no selection.
        EXPECT_EQ(box->getItemId(0), 1);
        EXPECT_EQ(box->getSelectedItemIndex(), c.selectedIndex);
        EXPECT_EQ(box->getText(), c.shown);
    }
}

TEST_F(PropertyRowTest, APresetBoxStoresItsTextAndRefusesGarbage)
{
    container.setProperty(valueId, 3.0f, false);
    auto& row = addRow(std::make_shared<zolt::TextEditorRepresentation>(valueId, "Hold time (s)",
                                                                        std::list<std::string>{ "3", "5", "10" }));
    auto* box = dynamic_cast<juce::ComboBox*>(row.getControlComponent());
    ASSERT_NE(box, nullptr);

    // Choosing the third preset and applying stores 10.0f; text typed outside the list, such as
    // 4.5, is stored as well.
    box->setSelectedItemIndex(2, juce::dontSendNotification);
    row.apply();
    EXPECT_EQ(container.getProperty(valueId, 0.0f), 10.0f);

    box->setText("4.5", juce::dontSendNotification);
    row.apply();
    EXPECT_EQ(container.getProperty(valueId, 0.0f), 4.5f);

    // Pasted text that holds no number: the stored value stays and is shown again.
    box->setText("three seconds", juce::dontSendNotification);
    row.apply();
    EXPECT_EQ(container.getProperty(valueId, 0.0f), 4.5f);
    // The box's text is put back to the stored 4.5.
    EXPECT_EQ(box->getText(), "4.5");
}

TEST_F(PropertyRowTest, ARowShowsTheValueTheContainerAnnounces)
{
    container.setProperty(valueId, 1, false);
    auto& row = addRow(std::make_shared<zolt::TextEditorRepresentation>(valueId, "Count"));
    // With notification, the row follows the container and shows 9.
    container.setProperty(valueId, 9, true);
    EXPECT_EQ(dynamic_cast<juce::TextEditor*>(row.getControlComponent())->getText(), "9");
    // Without notification the row does not know.
    container.setProperty(valueId, 4, false);
    EXPECT_EQ(dynamic_cast<juce::TextEditor*>(row.getControlComponent())->getText(), "9");
}

TEST_F(PropertyRowTest, ReadOnlyTextRow)
{
    container.setProperty(valueId, std::string("Tamberlyn"), false);
    auto representation = std::make_shared<zolt::TextEditorRepresentation>(valueId, "Name");
    // Set before the row is built from the representation, so the field is created read only.
    representation->readOnly = true;
    auto* field = dynamic_cast<juce::TextEditor*>(addRow(representation).getControlComponent());
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->getText(), "Tamberlyn");
}

TEST_F(PropertyRowTest, ChoiceRowsUseItemIdsThatNeverAreZero)
{
    container.setProperty(valueId, 0, false);
    auto& row = addRow(std::make_shared<zolt::MultipleChoiceRepresentation<int>>(
        valueId, "Mode", std::vector<std::tuple<int, std::string>>{ { 0, "Zero" }, { 3, "Three" }, { -2, "Minus" } }));
    auto* box = dynamic_cast<juce::ComboBox*>(row.getControlComponent());
    ASSERT_NE(box, nullptr);
    // Value 0 gets the id 0x7fffffff, since id 0 means no selection in a ComboBox; every other
    // value is used as its own id, even -2.
    EXPECT_EQ(box->getItemId(0), 0x7fffffff);
    EXPECT_EQ(box->getItemId(1), 3);
    EXPECT_EQ(box->getItemText(1), "Three");
    EXPECT_EQ(box->getItemId(2), -2);
    EXPECT_EQ(box->getSelectedId(), 0x7fffffff);

    box->setSelectedId(-2, juce::dontSendNotification);
    row.apply();
    EXPECT_EQ(container.getProperty(valueId, 99), -2);
    // Selecting the 0x7fffffff item stores 0 again.
    box->setSelectedId(0x7fffffff, juce::dontSendNotification);
    row.apply();
    EXPECT_EQ(container.getProperty(valueId, 99), 0);
    // Nothing selected reads as 0 too.
    container.setProperty(valueId, 3, false);
    // Id 0 clears the selection, and apply then stores 0 over the 3.
    box->setSelectedId(0, juce::dontSendNotification);
    row.apply();
    EXPECT_EQ(container.getProperty(valueId, 99), 0);
}

TEST_F(PropertyRowTest, ChoosingPreviewsTheValueWithoutStoringIt)
{
    container.setProperty(valueId, zolt::editing::UILanguage::English, false);
    auto& row = addRow(std::make_shared<zolt::MultipleChoiceRepresentation<zolt::editing::UILanguage>>(
        valueId, "UI language",
        std::vector<std::tuple<zolt::editing::UILanguage, std::string>>{
            { zolt::editing::UILanguage::English, "English (US)" },
            { zolt::editing::UILanguage::German, "German (DE)" } }));
    auto* box = dynamic_cast<juce::ComboBox*>(row.getControlComponent());
    ASSERT_NE(box, nullptr);
    // The first selection's notice arrives later and finds the stored value shown: nobody is told.
    dispatchPendingMessages();
    EXPECT_TRUE(listener.previews.empty());

    // A synchronous selection of German is sent at once as a preview, while the container still
    // holds English.
    box->setSelectedId(1, juce::sendNotificationSync);
    ASSERT_EQ(listener.previews.size(), 1u);
    EXPECT_EQ(listener.previews[0].id, valueId);
    EXPECT_EQ(listener.previews[0].value.get<zolt::editing::UILanguage>(), zolt::editing::UILanguage::German);
    EXPECT_EQ(container.getProperty(valueId, zolt::editing::UILanguage::Japanese), zolt::editing::UILanguage::English);

    // Back to the stored value: nothing to tell.
    box->setSelectedId(0x7fffffff, juce::sendNotificationSync);
    EXPECT_EQ(listener.previews.size(), 1u);

    // Selecting without notification sends no preview; only apply stores German.
    box->setSelectedId(1, juce::dontSendNotification);
    row.apply();
    EXPECT_EQ(container.getProperty(valueId, zolt::editing::UILanguage::English), zolt::editing::UILanguage::German);
}

TEST_F(PropertyRowTest, AChoiceRowWhoseValueIsNotOfferedShowsNothingAndPreviewsZero)
{
    // A bool is stored under a row that offers int choices.
    container.setProperty(valueId, true, false);
    addRow(std::make_shared<zolt::MultipleChoiceRepresentation<int>>(
        valueId, "Count", std::vector<std::tuple<int, std::string>>{ { 0, "None" }, { 1, "One" } }));
    // A bool is no int: the row reads 0.
    EXPECT_EQ(dynamic_cast<juce::ComboBox*>(editor.getRows().back()->getControlComponent())->getSelectedId(),
              0x7fffffff);

    container.setProperty(valueId + 1, 5, false);
    auto& row = addRow(std::make_shared<zolt::MultipleChoiceRepresentation<int>>(
        valueId + 1, "Count", std::vector<std::tuple<int, std::string>>{ { 0, "None" }, { 1, "One" } }));
    // 5 is not among the choices, so no item is selected and the box reports id 0.
    EXPECT_EQ(dynamic_cast<juce::ComboBox*>(row.getControlComponent())->getSelectedId(), 0);
    // Each row's first selection comes back as a preview of 0, which is not what the container holds.
    ASSERT_TRUE(dispatchUntil([&] { return listener.previews.size() == 2; }));
    // Previews arrive in the order the rows were added.
    EXPECT_EQ(listener.previews[0].id, valueId);
    EXPECT_EQ(listener.previews[0].value.get<int>(), 0);
    EXPECT_EQ(listener.previews[1].id, valueId + 1);
    EXPECT_EQ(listener.previews[1].value.get<int>(), 0);
}

TEST_F(PropertyRowTest, LabelsAndHeaders)
{
    auto& text = addRow(std::make_shared<zolt::TextEditorRepresentation>(valueId, "Peak hold time (s)"));
    auto* caption = dynamic_cast<juce::Label*>(text.getLabelComponent());
    ASSERT_NE(caption, nullptr);
    // The label shows the name with a colon added and keeps the bare name as its component name.
    EXPECT_EQ(caption->getText(), "Peak hold time (s):");
    EXPECT_EQ(caption->getName(), "Peak hold time (s)");

    auto& header = addRow(std::make_shared<zolt::HeaderRepresentation>("User Interface Settings"));
    auto* title = dynamic_cast<juce::Label*>(header.getLabelComponent());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "User Interface Settings");
    EXPECT_EQ(title->getFont().getHeight(), 16.0f);
    EXPECT_TRUE(title->getFont().isBold());
    // A header has no control, and its key is -1, so it is tied to no property.
    EXPECT_EQ(header.getControlComponent(), nullptr);
    EXPECT_EQ(header.getKey(), -1);

    // An empty name gives no label at all.
    EXPECT_EQ(addRow(std::make_shared<zolt::TextEditorRepresentation>(valueId, "")).getLabelComponent(), nullptr);
}

TEST_F(PropertyRowTest, AButtonRowShowsItsGlyphAndRunsItsCallback)
{
    int clicks = 0;
    auto& row = addRow(std::make_shared<zolt::ButtonRepresentation>(
        valueId, FontAwesomeIcons::FOLDER_OPEN.getAddress(), [&clicks] { ++clicks; }));
    // A button row has no label; the icon is its only content.
    EXPECT_EQ(row.getLabelComponent(), nullptr);
    auto* button = dynamic_cast<IconButton*>(row.getControlComponent());
    ASSERT_NE(button, nullptr);
    button->setSize(32, 24);
    // At 32 by 24, the painted glyph leaves black ink in the button's area.
    EXPECT_TRUE(zolt::testing::hasInk(zolt::testing::paintComponent(*button), { 0, 0, 32, 24 }, juce::Colours::black));

    // JUCE's triggerClick delivers the click asynchronously, which is why the test waits for it
    // with dispatchUntil.
    button->triggerClick();
    ASSERT_TRUE(dispatchUntil([&] { return clicks == 1; }));
    // Apply does not click.
    editor.apply();
    EXPECT_EQ(clicks, 1);
}
} // namespace
