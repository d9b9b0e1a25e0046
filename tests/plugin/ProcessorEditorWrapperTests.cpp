/*
 * Tests the window the wrapper gives the host as its editor. The window holds the processor's own
 * editor in plug-in mode, keeps its size in step with the editor both ways, and maps editor
 * controls to host parameter indices. When the window is destroyed it stores the editor's size and
 * tooltip setting in the properties file, and the next window applies them again.
 * ProcessorWithEditor supplies a 512 × 456 TestEditor, and the tests switch its existence and its
 * resizing. The fixture builds the private user folders before the processor and wrapper, so the
 * properties file lands in a temporary folder.
 */
#include "plugin/ManagedTestProcessor.h"
#include "ui/editors/EditorTestSupport.h"

#include "plugin/ProcessorEditorWrapper.h"

#include <gtest/gtest.h>

using namespace zolt;
using namespace zolt::testing;

namespace
{
// The test processor with an editor of 512 x 456 of the tests' own, resizable unless told otherwise.
class ProcessorWithEditor : public TestProcessor
{
public:
    std::string getName() override { return "Editor Test"; }
    // Kept in step with createUserInterface, which returns nullptr when withEditor is off, so the
    // wrapper then creates no editor either.
    bool hasUserInterface() override { return withEditor; }

    audio::ProcessorUI* createUserInterface() override
    {
        if (!withEditor)
            return nullptr;
        // All editors share the processor's log, so its counters survive closing and reopening.
        // Resize permission is set before the editor is returned.
        auto* editor = new TestEditor(this, log, 512, 456);
        editor->setResizeEnabled(resizable);
        return editor;
    }

    bool withEditor = true;
    bool resizable = true;
    std::shared_ptr<EditorLog> log = std::make_shared<EditorLog>();
};

class ProcessorEditorWrapperTest : public ::testing::Test
{
protected:
    // createEditor returns a raw pointer. Holding it in a unique_ptr makes the window's
    // destruction, and the settings write that goes with it, happen at scope end.
    std::unique_ptr<ProcessorEditorWrapper> openEditor()
    {
        auto* editor = dynamic_cast<ProcessorEditorWrapper*>(wrapper.createEditor());
        return std::unique_ptr<ProcessorEditorWrapper>(editor);
    }

    static TestEditor& editorOf(ProcessorEditorWrapper& window) { return *dynamic_cast<TestEditor*>(window.getEditor()); }

    // Returns nullptr while nothing is stored under this key, as before the first window has
    // closed.
    std::unique_ptr<juce::XmlElement> storedUiSettings()
    {
        return wrapper.propertiesFile->getXmlValue("Editor-Test-Settings");
    }

    // Declared first, so the private folders exist before the wrapper opens its properties file
    // and are removed only after it.
    PrivateUserFolders folders;
    std::shared_ptr<ProcessorWithEditor> processor = std::make_shared<ProcessorWithEditor>();
    NamedTestWrapper wrapper{ processor };
};
} // namespace

TEST_F(ProcessorEditorWrapperTest, TheEditorIsTheProcessorsInPlugInModeWithTheSharedTheme)
{
    processor->withEditor = false;
    EXPECT_FALSE(wrapper.hasEditor());
    EXPECT_EQ(wrapper.createEditor(), nullptr);

    processor->withEditor = true;
    EXPECT_TRUE(wrapper.hasEditor());
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    auto& editor = editorOf(*window);
    EXPECT_TRUE(editor.isPlugIn());
    EXPECT_EQ(editor.getParentComponent(), window.get());
    EXPECT_TRUE(editor.isVisible());
    // The wrapper installs the shared theme as JUCE's default look and feel, and the editor uses
    // it too.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), theme::themePtr.get());
    EXPECT_EQ(&editor.getLookAndFeel(), theme::themePtr.get());
    EXPECT_EQ(processor->log->fullUpdates, 1); // the set-up refreshes the controls
}

TEST_F(ProcessorEditorWrapperTest, TheWindowAndTheEditorFollowEachOthersSize)
{
    auto window = openEditor();
    auto& editor = editorOf(*window);
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(0, 0, 512, 456));

    // Resizing the editor resizes the window, and resizing the window resizes the editor; both
    // stay at origin 0,0.
    editor.setSize(700, 500);
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(0, 0, 700, 500));

    window->setSize(800, 600);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 800, 600));

    // Below the editor's minimum the editor keeps its minimum, and the window follows it back.
    window->setSize(300, 200);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 512, 456));
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(0, 0, 512, 456));
}

TEST_F(ProcessorEditorWrapperTest, ClosingKeepsTheSettingsAndOpeningAgainRestoresThem)
{
    {
        auto window = openEditor();
        auto& editor = editorOf(*window);
        editor.setSize(700, 500);
        editor.setProperty(audio::ProcessorUI::showTooltipsPropertyId, false, true);
        // Nothing is written while the window is open. The settings are stored when the window is
        // destroyed at the end of this block.
        EXPECT_EQ(storedUiSettings(), nullptr);
    }

    const auto stored = storedUiSettings();
    ASSERT_NE(stored, nullptr);
    // Width and height come first, then tooltips as 0 or 1.
    EXPECT_EQ(stored->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<UI-SETTINGS><Width val=\"700\"/><Height val=\"500\"/><EnableTooltips val=\"0\"/></UI-SETTINGS>");

    auto window = openEditor();
    auto& editor = editorOf(*window);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 700, 500));
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(0, 0, 700, 500));
    // With tooltips off, the editor creates no tooltip window.
    EXPECT_EQ(editor.tooltipWindow, nullptr);
    EXPECT_FALSE(editor.getProperty<bool>(audio::ProcessorUI::showTooltipsPropertyId, true));
}

TEST_F(ProcessorEditorWrapperTest, StoredTextsThatDoNotFitAreSkipped)
{
    // The stored value holds an unreadable width, an unknown element, a height below the minimum,
    // a tooltip entry without val, and a second, valid width.
    wrapper.propertiesFile->setOwnValue(
        "Editor-Test-Settings",
        *juce::parseXML("<UI-SETTINGS><Width val=\"wide\"/><Colour val=\"red\"/><Height val=\"300\"/>"
                        "<EnableTooltips/><Width val=\"640\"/></UI-SETTINGS>"));

    auto window = openEditor();
    auto& editor = editorOf(*window);
    // The unreadable width keeps its value, the later one applies; a height below the minimum stays at it.
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 640, 456));
    EXPECT_NE(editor.tooltipWindow, nullptr); // a missing "val" reads as empty text, which is no number
}

TEST_F(ProcessorEditorWrapperTest, AFixedSizeEditorKeepsOnlyItsTooltipSetting)
{
    processor->resizable = false;
    // Opening and closing at once is enough to store the settings. A fixed-size editor leaves out
    // Width and Height, and tooltips stay at their default of on.
    openEditor().reset();
    const auto stored = storedUiSettings();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<UI-SETTINGS><EnableTooltips val=\"1\"/></UI-SETTINGS>");
}

TEST_F(ProcessorEditorWrapperTest, TheHostsParameterLookupAndHighlightCountOnlyExistingParameters)
{
    auto window = openEditor();
    auto& editor = editorOf(*window);

    // Host index 2 is processor id 3 ("Program"), host index 3 id 4 ("Freeze"): id 2 is a gap.
    EXPECT_EQ(window->getControlParameterIndex(editor.programOne), 2);
    EXPECT_EQ(window->getControlParameterIndex(editor.freeze), 3);
    EXPECT_EQ(window->getControlParameterIndex(*editor.sliderFor(TestProcessor::mixId)), 0);
    // A control tied to no parameter, such as the group, gives -1.
    EXPECT_EQ(window->getControlParameterIndex(editor.group), -1);

    // Host index 2 is program, so the program buttons take the highlight colour and freeze does
    // not.
    window->setControlHighlight({ 2, true, juce::Colours::red });
    EXPECT_EQ(editor.programTwo.findColour(juce::TextButton::textColourOffId), juce::Colours::red);
    EXPECT_NE(editor.freeze.findColour(juce::ToggleButton::textColourId), juce::Colours::red);

    window->setControlHighlight({ 3, true, juce::Colours::red });
    EXPECT_EQ(editor.freeze.findColour(juce::ToggleButton::textColourId), juce::Colours::red);
    window->setControlHighlight({ 9, true, juce::Colours::red }); // no such host parameter: nothing
}
