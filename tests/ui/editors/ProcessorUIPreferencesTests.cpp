/*
 * Tests the preferences panel of a processor editor. The editor, set up as a plug-in, contributes
 * a header and language and tooltip rows, and a test processor adds a header and a latency choice.
 * The fixture fixes the process-wide language to English so labels compare as plain text, and
 * builds the editor over the processor. The helpers read rows back through each row's label and
 * combo-box components. Choices made in the boxes stay unapplied until OK, which the helper
 * reaches by calling the panel's button handler directly.
 */
#include "ui/editors/EditorTestSupport.h"

#include "plugin/TestProcessor.h"
#include "processing/SettingsTestProcessor.h"
#include "ui/widgets/PropertyEditor.h"

#include "foundation/EditingCore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zolt;
using namespace zolt::testing;
using zolt::audio::ProcessorUI;

namespace
{
// A processor with a preference of its own, as the full reverb has its processing latency.
class ProcessorWithPreferences : public SettingsTestProcessor
{
public:
    static constexpr int latencyId = 8192;

    // Starts the latency at 0, one of the three values the row offers, so the box has an item to
    // show from the first showing.
    ProcessorWithPreferences() : SettingsTestProcessor(processorNameForTest()) { setProperty(latencyId, 0, false); }

    void getPreferencesProperties(std::vector<std::shared_ptr<BasePropertyRepresentation>>& rows) override
    {
        rows.push_back(std::make_shared<HeaderRepresentation>("Processing Settings"));
        rows.push_back(std::make_shared<MultipleChoiceRepresentation<int>>(
            latencyId, "Processing latency (samples)",
            std::vector<std::tuple<int, std::string>>{ { 0, "No latency" }, { 512, "512" }, { 1024, "1024" } }));
    }

    void getPersistentProperties(std::vector<std::tuple<int, std::string>>& keys) override
    {
        keys.emplace_back(latencyId, "Latency");
    }

    // Records each latency the processor is told about, so a test can count how often the editor
    // passes the value back.
    void onPropertyChanged(int id, const Variant& value) override
    {
        if (id == latencyId)
            latencies.push_back(value.get<int>());
    }

    std::vector<int> latencies;
};

class ProcessorUIPreferencesTest : public UiTest
{
protected:
    ProcessorUIPreferencesTest()
    {
        editing::properties::getContainer()->setProperty<editing::UILanguage>(editing::properties::languagePropertyId,
                                                                              editing::English, true);
        editor->setupAsPlugIn();
    }

    // The panel's rows as their label and shown choice (headers as their text alone).
    std::vector<std::string> describePanel()
    {
        std::vector<std::string> lines;
        // Header rows have no combo box, so they come out as their text alone; the cast to a label
        // assumes each row's label component is one.
        for (const auto& row : editor->preferencesPanel->getRows())
        {
            auto line = dynamic_cast<juce::Label*>(row->getLabelComponent())->getText().toStdString();
            if (auto* box = dynamic_cast<juce::ComboBox*>(row->getControlComponent()))
                line += " " + box->getText().toStdString();
            lines.push_back(line);
        }
        return lines;
    }

    juce::ComboBox& choiceFor(int id)
    {
        for (const auto& row : editor->preferencesPanel->getRows())
            if (row->getKey() == id)
                return *dynamic_cast<juce::ComboBox*>(row->getControlComponent());
        // Reached only when no row carries the id; the exception fails the calling test.
        throw std::runtime_error("no such row");
    }

    // Calls the panel's handler with its own OK button, which applies the choices without a real
    // mouse click.
    void pressOk() { editor->preferencesPanel->buttonClicked(editor->preferencesPanel->getOkButton()); }

    ProcessorWithPreferences processor;
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor>(&processor, std::make_shared<EditorLog>(), 600, 400);
};
} // namespace

TEST_F(ProcessorUIPreferencesTest, ThePanelShowsTheEditorsAndTheProcessorsRowsBelowTheHeader)
{
    processor.setProperty(ProcessorWithPreferences::latencyId, 512, false);
    // Clearing the log after setting 512 leaves only what showing the panel sends back.
    processor.latencies.clear();
    editor->showPreferences();

    ASSERT_NE(editor->preferencesPanel, nullptr);
    EXPECT_TRUE(editor->preferencesPanel->isVisible());
    // The panel sits 40 pixels below the editor's top and fills the rest: 400 - 40 = 360 high, and
    // after the resize below 500 - 40 = 460.
    EXPECT_EQ(editor->preferencesPanel->getBounds(), juce::Rectangle<int>(0, 40, 600, 360));
    EXPECT_THAT(describePanel(), ::testing::ElementsAre("User Interface Settings", "UI language: English (US)",
                                                        "Show tooltips: Yes", "Processing Settings",
                                                        "Processing latency (samples): 512"));
    // The processor hears its own value once more, sent back through the editor's container.
    EXPECT_EQ(editor->getProperty<int>(ProcessorWithPreferences::latencyId, -1), 512);
    EXPECT_EQ(processor.latencies, std::vector<int>{ 512 });

    // Shown again: the rows once, and the panel follows the editor's size.
    editor->showPreferences();
    // Three editor rows plus two processor rows; a second showing does not append them again.
    EXPECT_EQ(editor->preferencesPanel->getRows().size(), 5u);
    editor->setSize(700, 500);
    EXPECT_EQ(editor->preferencesPanel->getBounds(), juce::Rectangle<int>(0, 40, 700, 460));
}

TEST_F(ProcessorUIPreferencesTest, OkAppliesTheChoicesToTheEditorAndTheProcessor)
{
    editor->showPreferences();
    ASSERT_NE(editor->tooltipWindow, nullptr);

    // dontSendNotification leaves each choice in its box only, so nothing changes until OK reads
    // the boxes.
    choiceFor(ProcessorUI::showTooltipsPropertyId).setSelectedItemIndex(0, juce::dontSendNotification); // "No"
    choiceFor(ProcessorWithPreferences::latencyId).setSelectedItemIndex(2, juce::dontSendNotification); // 1024
    pressOk();

    EXPECT_FALSE(editor->preferencesPanel->isVisible());
    EXPECT_EQ(editor->tooltipWindow, nullptr);
    EXPECT_EQ(processor.getProperty<int>(ProcessorWithPreferences::latencyId, -1), 1024);
    EXPECT_EQ(editor->getNotice(), nullptr); // the language stayed

    // Cancel leaves everything as it was.
    editor->showPreferences();
    // Index 1 would turn tooltips back on; Cancel drops it, so the window stays gone.
    choiceFor(ProcessorUI::showTooltipsPropertyId).setSelectedItemIndex(1, juce::dontSendNotification);
    editor->preferencesPanel->buttonClicked(editor->preferencesPanel->getCancelButton());
    EXPECT_FALSE(editor->preferencesPanel->isVisible());
    EXPECT_EQ(editor->tooltipWindow, nullptr);
}

TEST_F(ProcessorUIPreferencesTest, OnlyRowsThatExistAreShown)
{
    // Outside plug-in mode the editor has no rows of its own; the processor's are still shown.
    auto standalone = std::make_unique<TestEditor>(&processor, std::make_shared<EditorLog>());
    standalone->showPreferences();
    ASSERT_NE(standalone->preferencesPanel, nullptr);
    // Only the processor's header and latency row remain, since the editor adds none outside
    // plug-in mode.
    EXPECT_EQ(standalone->preferencesPanel->getRows().size(), 2u);

    // No rows at all: no panel.
    SettingsTestProcessor plain(processorNameForTest() + " plain");
    auto plainEditor = std::make_unique<TestEditor>(&plain, std::make_shared<EditorLog>());
    plainEditor->showPreferences();
    // The base settings processor declares no preference rows, and with the editor outside plug-in
    // mode nothing is left to show.
    EXPECT_EQ(plainEditor->preferencesPanel, nullptr);

    // A processor without presets and settings has no preferences, not even the editor's.
    TestProcessor unmanaged;
    auto unmanagedEditor = std::make_unique<TestEditor>(&unmanaged, std::make_shared<EditorLog>());
    unmanagedEditor->setupAsPlugIn();
    unmanagedEditor->showPreferences();
    EXPECT_EQ(unmanagedEditor->preferencesPanel, nullptr);
}
