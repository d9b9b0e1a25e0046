/*
 * Tests the editor's preset handling against a settings test processor. It covers the menu of
 * factory and user presets with the import and export commands, loading by menu, file and
 * clipboard, saving into the user preset folder, and the refusals with their notices. Each test
 * starts from the values -3, 0, 50 and the name "Mine", set in the fixture, and checks against
 * them that refused input changed nothing. Notices are read and deleted through takeNotice, so
 * each check sees only the notice of the step before it. Every test holds a lock shared between
 * processes for its whole run.
 */
#include "ui/editors/EditorTestSupport.h"

#include "processing/SettingsTestProcessor.h"
#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zolt;
using namespace zolt::testing;
using ::testing::ElementsAre;
using zolt::audio::ProcessorUI;

namespace
{
class ProcessorUIPresetsTest : public UiTest
{
protected:
    ProcessorUIPresetsTest()
    {
        ignoreXErrors();
        processor.setValues(-3.0f, 0.0f, 50.0f);
        processor.setCurrentPresetName("Mine");
    }

    // The destructor body runs before the members are destroyed, so the clipboard is cleared while
    // clipboardHeld still holds the lock, and the next test program finds it empty.
    ~ProcessorUIPresetsTest() override { juce::SystemClipboard::copyTextToClipboard({}); }

    // The notice's title and text, and the notice closed; empty when there was none.
    juce::String takeNotice()
    {
        auto* notice = editor->getNotice();
        if (notice == nullptr)
            return {};
        const auto text = notice->getDescription();
        // The notice is deleted here, so a later getNotice shows only a notice raised after this
        // call.
        delete notice;
        return text;
    }

    juce::File userFolder() const { return processor.getUserPresetDirectory(); }

    // The X clipboard is shared by every test program on the display, and ctest runs them in parallel: one
    // test at a time uses it, from its first copy to its clearing in the destructor above.
    juce::InterProcessLock clipboardLock{ "zolt-tests-clipboard" };
    // Declared after clipboardLock, so it is built once the lock exists and released before the
    // lock object is destroyed.
    juce::InterProcessLock::ScopedLockType clipboardHeld{ clipboardLock };

    SettingsTestProcessor processor{ processorNameForTest() };
    TemporaryFolder folder;
    std::shared_ptr<EditorLog> log = std::make_shared<EditorLog>();
    // Declared after processor and log, which exist by the time the editor is built with them.
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor>(&processor, log);
};
} // namespace

TEST_F(ProcessorUIPresetsTest, TheMenuListsFactoryAndUserPresetsAndTheExchange)
{
    folder.write("Factory/Bright.xml", presetWithValues(1.0f, 1.0f, 10.0f));
    folder.write("Factory/Vocals/Airy.xml", presetWithValues(2.0f, 1.0f, 20.0f));
    folder.write("Factory/Vocals/Close.xml", presetWithValues(3.0f, 1.0f, 30.0f));
    processor.setFactoryPresetFolder(folder.folder.getChildFile("Factory"));
    userFolder().getChildFile("Dark.xml").replaceWithText(presetWithValues(4.0f, 1.0f, 40.0f));

    // An empty clipboard leaves paste disabled, as the last expected line below shows.
    juce::SystemClipboard::copyTextToClipboard({});
    editor->updatePresetMenu();
    // Factory presets list their sub-folders first, then loose files and Reset. User presets
    // follow with their own numbers, and Later, written after this listing, takes the next number
    // at the next update.
    EXPECT_THAT(describeMenu(editor->presetMenu),
                ElementsAre("[Factory presets]", "> Vocals", "  8450 Airy", "  8451 Close", "8449 Bright", "8448 Reset",
                            "[User presets]", "8452 Dark", "[Import & export]", "8208 Save user preset file...",
                            "8209 Load user preset file...", "--", "8210 Copy to clipboard",
                            "8211 Paste from clipboard (disabled)"));

    // Any text makes paste possible; files added meanwhile appear at the next showing.
    juce::SystemClipboard::copyTextToClipboard("not a preset");
    userFolder().getChildFile("Later.xml").replaceWithText(presetWithValues(5.0f, 1.0f, 50.0f));
    editor->updatePresetMenu();
    const auto lines = describeMenu(editor->presetMenu);
    EXPECT_EQ(lines.back(), "8211 Paste from clipboard");
    EXPECT_THAT(lines, ::testing::Contains("8453 Later"));
}

TEST_F(ProcessorUIPresetsTest, ChoosingAPresetLoadsItAndCanBeUndone)
{
    folder.write("Factory/Bright.xml", presetWithValues(1.0f, 2.0f, 10.0f));
    processor.setFactoryPresetFolder(folder.folder.getChildFile("Factory"));
    editor->updatePresetMenu();

    // With one factory preset, the command after the first is Bright; the first is Reset, as the
    // previous test's menu listing shows.
    editor->performPresetMenuCommand(TestEditor::firstPresetCommandId + 1);
    EXPECT_THAT(processor.values(), ElementsAre(1.0f, 2.0f, 10.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Bright");

    editor->performPresetMenuCommand(TestEditor::firstPresetCommandId); // "Reset"
    EXPECT_THAT(processor.values(), ElementsAre(0.0f, 1.0f, 40.0f));

    // Each load stored its own undo step, so two undos go from Reset back through Bright to the
    // fixture's values.
    processor.undo();
    EXPECT_THAT(processor.values(), ElementsAre(1.0f, 2.0f, 10.0f));
    processor.undo();
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));

    editor->performPresetMenuCommand(0); // dismissed
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
}

TEST_F(ProcessorUIPresetsTest, CopyInOneInstanceAndPasteInAnother)
{
    SettingsTestProcessor other(processorNameForTest() + " other");
    TestEditor otherEditor(&other, std::make_shared<EditorLog>());

    // The copy carries the preset name along with the values, which is how the other instance ends
    // up named "Mine".
    editor->copyPresetToClipboard();
    EXPECT_TRUE(juce::SystemClipboard::getTextFromClipboard().startsWith("<?xml"));

    otherEditor.pastePresetFromClipboard();
    EXPECT_THAT(other.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
    EXPECT_EQ(other.getCurrentPresetName(), "Mine");
    EXPECT_EQ(otherEditor.getNotice(), nullptr);
}

TEST_F(ProcessorUIPresetsTest, TextThatIsNoPresetOfThisProcessorChangesNothingAndSaysSo)
{
    // Each text is refused: empty, not XML, an unclosed preset, another root, text the parser
    // never finishes, a preset with another processor id, and presets with a value that is nan,
    // inf or not a number.
    const juce::String texts[] = {
        "",
        "Hello from another program",
        "<Preset><ParameterSettings processor-id=\"0badcafe-0001-0002-0001020304050607\">",
        "<Settings><Other/></Settings>",
        "<a><?\?>u", // would keep the XML parser busy for ever
        presetText("<Parameter id=\"0\" value=\"-6\"/>", "processor-id=\"00000000-0000-0000-0000000000000001\""),
        presetText("<Parameter id=\"0\" value=\"-6\"/><Parameter id=\"3\" value=\"nan\"/>"),
        presetText("<Parameter id=\"0\" value=\"inf\"/>"),
        presetText("<Parameter id=\"0\" value=\"loud\"/>"),
    };

    for (const auto& text : texts)
    {
        juce::SystemClipboard::copyTextToClipboard(text);
        editor->pastePresetFromClipboard();
        // The streamed text names the case that failed.
        EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f)) << text;
        EXPECT_EQ(processor.getCurrentPresetName(), "Mine") << text;
        EXPECT_EQ(takeNotice(), "Preset not loaded. The clipboard holds no preset of " + editor->getName()
                                    + ". Nothing was changed.")
            << text;
    }

    // The stored undo state holds the fixture's values, so the undo at the end shows whether
    // either refused file stored an undo step of its own.
    processor.storeUndoState();
    processor.setValues(-6.0f, 2.0f, 60.0f);
    // The foreign preset and the endless text, written as files; the notice now names the file
    // rather than the clipboard.
    for (const auto& [name, text] : { std::pair{ "Foreign.xml", texts[5] }, std::pair{ "Endless.xml", texts[4] } })
    {
        editor->loadPresetFile(folder.write(name, text).getFullPathName());
        EXPECT_THAT(processor.values(), ElementsAre(-6.0f, 2.0f, 60.0f)) << name;
        EXPECT_EQ(takeNotice(), "Preset not loaded. The file " + juce::String(name) + " holds no preset of "
                                    + editor->getName() + ". Nothing was changed.");
    }

    // No undo step was stored for the refused file: undo goes back past it.
    processor.undo();
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
}

// Another program's clipboard text reaches the editor as a string of its bytes as they are, UTF-8 or not (the
// framework makes it with String::fromUTF8): copying such a string here gives the clipboard that string.
// Pasted, the bytes give what a preset file of the same bytes gives.
TEST_F(ProcessorUIPresetsTest, PastedBytesReadAsAPresetFileOfTheSameBytes)
{
    // Builds a whole preset file with the given name and comment, so a case can place its bytes in
    // the name, in the comment or around the whole text.
    const auto preset = [](const std::string& name, const std::string& comment = " saved ") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--" + comment
               + "-->\n<Preset><ParameterSettings processor-id=\"0badcafe-0001-0002-0001020304050607\" preset-name=\""
               + name + "\"><Parameter id=\"0\" value=\"-12\"/><Parameter id=\"1\" value=\"2\"/>"
               + "<Parameter id=\"3\" value=\"75\"/></ParameterSettings><CustomData/></Preset>\n";
    };
    const struct
    {
        const char* what;
        std::string bytes;
        const char* name; // UTF-8; none: refused
    } cases[] = {
        { "UTF-8", preset("Gr\xC3\xB6\xC3\x9F" "e"), "Gr\xC3\xB6\xC3\x9F" "e" },
        { "8-bit text, read as Windows-1252", preset("Gr\xF6\xDF" "e \x80"), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC" },
        { "a byte that is not UTF-8 in a comment", preset("Plain", " \xFF "), "Plain" },
        { "a UTF-8 byte-order mark first", "\xEF\xBB\xBF" + preset("Marked"), "Marked" },
        { "other bytes after a NUL", preset("Cut") + std::string("\0\xFF<", 3), "Cut" },
        { "a lead byte ending the text", preset("Late") + "\xF0", nullptr },
        { "a lead byte ending an attribute value", "<a b=\"\xFF", nullptr },
    };
    // Each case runs twice from the same starting values: first pasted as a string made from the
    // bytes, then written unchanged to a file and loaded. Both runs must agree.
    for (const auto& c : cases)
    {
        processor.setValues(-3.0f, 0.0f, 50.0f);
        processor.setCurrentPresetName("Mine");
        juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(c.bytes.data(), int(c.bytes.size())));
        editor->pastePresetFromClipboard();
        // A named case loads -12, 2, 75 from the preset; a refused one keeps the fixture's values
        // and raises a notice.
        const auto expected = c.name != nullptr ? std::vector<float>{ -12.0f, 2.0f, 75.0f }
                                                : std::vector<float>{ -3.0f, 0.0f, 50.0f };
        EXPECT_EQ(processor.values(), expected) << c.what;
        EXPECT_EQ(processor.getCurrentPresetName(), c.name != nullptr ? juce::String::fromUTF8(c.name) : "Mine")
            << c.what;
        // A notice appears for the refused cases and for none of the loaded ones.
        EXPECT_EQ(takeNotice().isNotEmpty(), c.name == nullptr) << c.what;

        processor.setValues(-3.0f, 0.0f, 50.0f);
        const auto file = folder.folder.getChildFile("Same bytes.xml");
        // replaceWithData writes the bytes as they are, with no text conversion, so the file holds
        // what the clipboard string was made from.
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        editor->loadPresetFile(file.getFullPathName());
        EXPECT_EQ(processor.values(), expected) << c.what << ", from a file";
        EXPECT_EQ(takeNotice().isNotEmpty(), c.name == nullptr) << c.what << ", from a file";
    }

    // Paste is offered when the clipboard holds text, read as a file's bytes are: a byte-order mark alone is
    // none.
    const std::pair<std::string, bool> clipboards[] = { { "\xFF", true }, { "\xEF\xBB\xBF", false } };
    // The first clipboard holds a single byte other than a byte-order mark and offers paste; the
    // mark alone reads as no text.
    for (const auto& [bytes, offered] : clipboards)
    {
        juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(bytes.data(), int(bytes.size())));
        editor->updatePresetMenu();
        EXPECT_EQ(describeMenu(editor->presetMenu).back(),
                  offered ? "8211 Paste from clipboard" : "8211 Paste from clipboard (disabled)");
    }
}

TEST_F(ProcessorUIPresetsTest, LoadingAFileTakesItsNameAndIsOneUndoStep)
{
    const auto file = folder.write("Warm Room.xml", presetWithValues(-12.0f, 3.0f, 75.0f));
    // Taken before the load, so the check after dispatching counts only refreshes that the load
    // caused.
    const auto updatesBefore = log->fullUpdates;

    editor->loadPresetFile(file.getFullPathName());
    EXPECT_THAT(processor.values(), ElementsAre(-12.0f, 3.0f, 75.0f));
    // The name is the file name without its extension.
    EXPECT_EQ(processor.getCurrentPresetName(), "Warm Room");
    EXPECT_EQ(editor->getNotice(), nullptr);
    dispatchPendingMessages();
    EXPECT_GT(log->fullUpdates, updatesBefore); // the controls follow through the processor's messages

    // The whole load is one undo step: a single undo restores all three values.
    processor.undo();
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
}

// A preset file that cannot be opened for a moment (no descriptor left) is not called damaged: the notice says
// it cannot be read now, and it loads once it can.
TEST_F(ProcessorUIPresetsTest, AFileThatCannotBeOpenedNowIsNotSaidToHoldNoPreset)
{
    const auto file = folder.write("Bright.xml", presetWithValues(1.0f, 1.0f, 10.0f));
    {
        // Every descriptor taken, under a low limit, for as long as the load lasts.
        rlimit saved {};
        // The old limit is kept so it can be restored at the end of the block, after the
        // descriptors are closed.
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        // Finds the lowest free descriptor by opening and closing one. With it at 5, the limit
        // becomes 13 and the loop below opens 5 to 12 until open fails.
        const int firstFree = open("/dev/null", O_RDONLY);
        ASSERT_GE(firstFree, 0);
        close(firstFree);
        rlimit low = saved;
        low.rlim_cur = rlim_t(firstFree + 8);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> taken;
        for (int descriptor; (descriptor = open("/dev/null", O_RDONLY)) >= 0;)
            taken.push_back(descriptor);
        // Runs with no descriptor left, so the file cannot be opened during this load.
        editor->loadPresetFile(file.getFullPathName());
        // Closed before the limit goes back up, so the restored limit is not below the descriptors
        // still open.
        for (const auto descriptor : taken)
            close(descriptor);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
    EXPECT_EQ(takeNotice(), "Preset not loaded. The file Bright.xml cannot be read now. Nothing was changed.");

    editor->loadPresetFile(file.getFullPathName());
    EXPECT_THAT(processor.values(), ElementsAre(1.0f, 1.0f, 10.0f));
    // An empty string means takeNotice found no notice.
    EXPECT_EQ(takeNotice(), "");
}

TEST_F(ProcessorUIPresetsTest, SavingWritesIntoTheUserPresetFolderOnly)
{
    const auto updatesBefore = log->fullUpdates;
    editor->savePresetFile(userFolder().getChildFile("My Hall.xml").getFullPathName());
    EXPECT_EQ(processor.getCurrentPresetName(), "My Hall");
    // A save causes one refresh.
    EXPECT_EQ(log->fullUpdates, updatesBefore + 1);
    EXPECT_THAT(describeMenu(editor->presetMenu), ::testing::Contains(::testing::EndsWith(" My Hall")));

    // The file holds the settings without a name.
    const auto written = juce::XmlDocument::parse(userFolder().getChildFile("My Hall.xml"));
    ASSERT_NE(written, nullptr);
    // The name comes from the file name, as the loading test shows, so the file stores none.
    EXPECT_FALSE(written->getChildByName("ParameterSettings")->hasAttribute("preset-name"));

    // A bare name, a name without extension and a sub-folder all stay inside.
    editor->savePresetFile("Plain");
    editor->savePresetFile(userFolder().getChildFile("No extension").getFullPathName());
    editor->savePresetFile(userFolder().getChildFile("Vocals/Deep.xml").getFullPathName());
    // A bare name and a name without extension both get .xml inside the user folder, and the
    // sub-folder is made as needed.
    for (const auto* name : { "Plain.xml", "No extension.xml", "Vocals/Deep.xml" })
        EXPECT_TRUE(userFolder().getChildFile(name).existsAsFile()) << name;
    EXPECT_EQ(editor->getNotice(), nullptr);

    // Whatever is typed, nothing is written outside.
    const auto outside = folder.folder.getChildFile("Outside");
    outside.createDirectory();
    // A link inside the user folder points at Outside, so a path that looks inside resolves
    // outside.
    ASSERT_TRUE(outside.createSymbolicLink(userFolder().getChildFile("Link"), true));
    // Refused are an absolute path elsewhere, .. stepping out of the folder or out of a
    // sub-folder, a path through the link, a relative .., and the user folder itself.
    const juce::String attempts[] = {
        outside.getChildFile("Out.xml").getFullPathName(),
        userFolder().getFullPathName() + "/../Escape.xml",
        userFolder().getFullPathName() + "/Vocals/../../Escape.xml",
        userFolder().getChildFile("Link").getFullPathName() + "/Evil.xml",
        "../Escape",
        userFolder().getFullPathName(),
    };
    for (const auto& path : attempts)
    {
        editor->savePresetFile(path);
        EXPECT_TRUE(takeNotice().startsWith("Preset not saved. User presets are saved in the user preset folder only"))
            << path;
        EXPECT_EQ(processor.getCurrentPresetName(), "Deep") << path;
    }
    EXPECT_EQ(outside.getNumberOfChildFiles(juce::File::findFiles), 0);
    EXPECT_FALSE(userFolder().getParentDirectory().getChildFile("Escape.xml").exists());
    // Nor is a Presets.xml written beside the user folder.
    EXPECT_FALSE(userFolder().getSiblingFile("Presets.xml").exists());
}

TEST_F(ProcessorUIPresetsTest, DialogsAndMenusOpenWhenTheEditorClosesReachNothing)
{
    // Both dialog entry points are taken as member pointers so one loop covers load and save; an
    // empty path opens the dialog instead of acting at once.
    for (const auto action : { &ProcessorUI::loadPresetFile, &ProcessorUI::savePresetFile })
    {
        editor = std::make_unique<TestEditor>(&processor, log);
        ((*editor).*action)({});
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

        // Closing the editor while the dialog is open must also dispose of the dialog, leaving no
        // modal component and no top-level window.
        editor.reset();
        dispatchPendingMessages();
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    }
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
    // Neither dialog loaded or saved anything after the close.
    EXPECT_EQ(userFolder().getNumberOfChildFiles(juce::File::findFiles), 0);

    // The preset menu: its answer, when it comes after the close, reaches nothing.
    editor = std::make_unique<TestEditor>(&processor, log);
    editor->setSize(300, 200);
    // The menu stays open after this call returns; dismissing it after the reset delivers an
    // answer that must find no editor to act on.
    editor->showPresetMenu(&editor->programOne);
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchPendingMessages();
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
}
