/*
 * Tests of how the settings manager builds its preset list from a factory folder and from the user
 * folder: numbering, the menu tree, search, selection with wrap-around, renaming, name listeners,
 * and how names map to files. describe and presetNames turn the tree and the flat list into
 * strings so expectations can be compared as text. The PresetFolders fixture gives each test a new
 * SettingsTestProcessor and a temporary factory folder. writeUserPreset puts files into the
 * processor's real user preset directory. Tests that add files call updatePresetTree before they
 * read the list.
 */
#include "processing/PresetFolders.h"
#include "processing/SettingsTestProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace zolt;
using namespace zolt::testing;
using ::testing::ElementsAre;

namespace
{
// The tree as text: folders as Name[children], presets as Name:Index.
std::string describe(const juce::ValueTree& node)
{
    std::string text;

    // Only direct children are visited, and folders recurse, so nesting shows as brackets.
    // Siblings are joined by single spaces, as in "Warm[c:4] a:1".
    for (const auto& child : node)
    {
        if (!text.empty())
            text += " ";

        text += child["Name"].toString().toStdString();

        // Any child not typed PresetFolder is printed as a preset, with its Index property after a
        // colon.
        if (child.hasType("PresetFolder"))
            text += "[" + describe(child) + "]";
        else
            text += ":" + child["Index"].toString().toStdString();
    }

    return text;
}

// Goes by index from 0 to getNumOfPresets()-1, so the result is in flat index order, not in the
// tree's menu order.
std::vector<std::string> presetNames(const ProcessorSettingsManager& manager)
{
    std::vector<std::string> names;

    for (int i = 0; i < manager.getNumOfPresets(); ++i)
        names.push_back(manager.getPresetName(i).toStdString());

    return names;
}

class PresetFolders : public ::testing::Test
{
protected:
    SettingsTestProcessor processor{ processorNameForTest() };
    TemporaryFolder factory;

    // relativePath may hold a subfolder, as in beta/v.xml; the parent folder is created first. The
    // default text is presetWithValues(0, 1, 40).
    juce::File writeUserPreset(const juce::String& relativePath, const juce::String& text = presetWithValues(0, 1, 40))
    {
        const auto file = processor.getUserPresetDirectory().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        return file;
    }
};
} // namespace

TEST_F(PresetFolders, EmptyFoldersHoldOnlyTheResetEntry)
{
    // With no preset files at all, exactly one entry exists: Reset at index 0 under the factory
    // node, while the user node stays empty.
    EXPECT_EQ(processor.getNumOfPresets(), 1);
    EXPECT_EQ(describe(processor.getPresetTree()), "Factory presets[Reset:0] User presets[]");
    EXPECT_EQ(processor.getCurrentPresetIndex(), 0);
    EXPECT_EQ(processor.getCurrentPresetName(), "Reset");

    ProcessorSettingsManager::PresetSearchResults results;
    processor.searchForPresets("", results);
    ASSERT_EQ(results.size(), 1u);
    // Reset has no file behind it, so its second field holds the marker "#RESET#" instead of a
    // path.
    EXPECT_EQ(std::get<1>(results[0]), "#RESET#");
}

TEST_F(PresetFolders, UserFolderLivesUnderTheUsersDataFolderAndIsCreated)
{
    const auto* dataHome = std::getenv("XDG_DATA_HOME");
    // The expected path is built from XDG_DATA_HOME, so the test stops here when that variable is
    // unset.
    ASSERT_NE(dataHome, nullptr) << "tests run with XDG_DATA_HOME set";

    // Colons in the processor's name become spaces in the folder name.
    const auto folderName = juce::String(processor.getName()).replaceCharacter(':', ' ');
    const auto expected =
        juce::File(dataHome).getChildFile("Zolt Digital").getChildFile(folderName).getChildFile("Presets");

    EXPECT_EQ(processor.getUserPresetDirectory(), expected);
    EXPECT_TRUE(expected.isDirectory());
}

// Flat indices: Reset is 0, then the factory top-level files sorted without regard to case (a, B,
// x) take 1 to 3, and Warm's c takes 4. The user top-level u takes 5, then the subfolders in
// order, Alpha's w at 6 and beta's v at 7. The tree instead puts subfolders first and Reset last
// among the factory entries.
TEST_F(PresetFolders, FixtureGivesIndicesInFolderOrderAndTreeInMenuOrder)
{
    factory.write("B.xml");
    factory.write("a.xml");
    // x.XML is listed and notes.txt is not, so the extension match ignores case and other
    // extensions are skipped.
    factory.write("x.XML");
    factory.write("notes.txt");
    factory.write("Warm/c.xml");
    // too-deep.xml appears nowhere in the expectations, so only one level of subfolders is
    // scanned.
    factory.write("Warm/Deeper/too-deep.xml");
    writeUserPreset("u.xml");
    writeUserPreset("beta/v.xml");
    writeUserPreset("Alpha/w.xml");

    processor.setFactoryPresetFolder(factory.folder);
    processor.updatePresetTree();

    EXPECT_THAT(presetNames(processor), ElementsAre("Reset", "a", "B", "x", "c", "u", "w", "v"));
    EXPECT_EQ(describe(processor.getPresetTree()),
              "Factory presets[Warm[c:4] a:1 B:2 x:3 Reset:0] User presets[Alpha[w:6] beta[v:7] u:5]");

    ProcessorSettingsManager::PresetSearchResults results;
    processor.searchForPresets("c", results);
    ASSERT_EQ(results.size(), 1u);
    // A search result's second field is the full path of the preset file.
    EXPECT_EQ(std::get<1>(results[0]), factory.folder.getChildFile("Warm/c.xml").getFullPathName());
}

TEST_F(PresetFolders, RescanReplacesTheContentOfTheTreeHandle)
{
    // The handle is taken before the rescan and read after it, so updatePresetTree has to change
    // the tree behind the existing handle rather than hand out a new one.
    auto tree = processor.getPresetTree();
    writeUserPreset("Later.xml");

    processor.updatePresetTree();

    EXPECT_EQ(describe(tree), "Factory presets[Reset:0] User presets[Later:1]");
    EXPECT_EQ(processor.getNumOfPresets(), 2);
}

TEST_F(PresetFolders, SelectionWrapsAroundThroughTheResetEntry)
{
    for (int i = 1; i <= 4; ++i)
        writeUserPreset("p" + juce::String(i) + ".xml", presetWithValues((float)-i, 3, (float)(10 * i + 5)));

    processor.updatePresetTree();
    ASSERT_EQ(processor.getNumOfPresets(), 5);

    SettingsRecorder recorder(processor);
    // Previous from Reset at index 0 wraps to the last index, 4.
    processor.selectPreviousPreset();
    EXPECT_EQ(processor.getCurrentPresetIndex(), 4);
    EXPECT_EQ(processor.getCurrentPresetName(), "p4");
    EXPECT_THAT(processor.values(), ElementsAre(-4.0f, 3.0f, 45.0f));

    recorder.log.clear();
    // Next from index 4 wraps to 0, which loads the defaults 0, 1 and 40. The log shows one change
    // per registered id (0, 1, 3), then the name, then settings.
    processor.selectNextPreset();
    EXPECT_EQ(processor.getCurrentPresetIndex(), 0);
    EXPECT_EQ(processor.getCurrentPresetName(), "Reset");
    EXPECT_THAT(processor.values(), ElementsAre(0.0f, 1.0f, 40.0f));
    EXPECT_THAT(recorder.log, ElementsAre("changed 0", "changed 1", "changed 3", "name Reset", "settings"));

    processor.selectNextPreset();
    EXPECT_EQ(processor.getCurrentPresetIndex(), 1);
    EXPECT_EQ(processor.getCurrentPresetName(), "p1");
}

TEST_F(PresetFolders, SelectionIsUndoableAndAFailedLoadKeepsTheSettings)
{
    // This processor-id differs from the test processor's, so the scan lists the file but its load
    // is refused.
    writeUserPreset("Broken.xml",
                    "<Preset><ParameterSettings processor-id=\"00000000-0000-0000-0000000000000001\"/></Preset>");
    writeUserPreset("Good.xml", presetWithValues(-12, 2, 80));
    processor.updatePresetTree();
    processor.setValues(-3, 0, 50);

    // The index is stored even though the load fails, and the values stay as they were.
    processor.setCurrentPresetIndex(1); // Broken: of another processor
    EXPECT_EQ(processor.getCurrentPresetIndex(), 1);
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));

    // An index past the end is stored too, with no load attempted.
    processor.setCurrentPresetIndex(99); // names no file: nothing loads
    EXPECT_EQ(processor.getCurrentPresetIndex(), 99);
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));

    processor.setCurrentPresetIndex(2);
    EXPECT_THAT(processor.values(), ElementsAre(-12.0f, 2.0f, 80.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Good");

    // One undo brings back both the values from before Good and the name Reset.
    processor.undo();
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Reset");
}

TEST_F(PresetFolders, SearchIgnoresCaseAndKeepsIndexOrder)
{
    writeUserPreset("Large Hall.xml");
    writeUserPreset("Room.xml");
    writeUserPreset("hallway.xml");
    processor.updatePresetTree();

    ProcessorSettingsManager::PresetSearchResults results;
    // The match ignores case, and results come in index order. Sorting gives hallway index 1,
    // Large Hall 2 and Room 3, so hallway is listed first.
    processor.searchForPresets("HALL", results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(std::get<0>(results[0]), "hallway");
    EXPECT_EQ(std::get<0>(results[1]), "Large Hall");

    // The same results object is reused. The expected size of 4 (three files plus Reset) shows
    // that each search replaces the earlier results instead of appending to them.
    processor.searchForPresets("", results);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(std::get<0>(results[0]), "Reset");
    EXPECT_EQ(std::get<1>(results[0]), "#RESET#");
}

TEST_F(PresetFolders, RenamingAnEntry)
{
    writeUserPreset("One.xml");
    processor.updatePresetTree();
    SettingsRecorder recorder(processor);

    // Indices out of range read as an empty name, and setPresetName ignores them, as the unchanged
    // list below shows.
    EXPECT_EQ(processor.getPresetName(-1), "");
    EXPECT_EQ(processor.getPresetName(2), "");

    processor.setPresetName(2, "Nowhere");
    processor.setPresetName(-1, "Nowhere");
    EXPECT_THAT(presetNames(processor), ElementsAre("Reset", "One"));

    processor.setPresetName(1, "Other entry");
    EXPECT_EQ(processor.getCurrentPresetName(), "Reset");

    // Renaming the current entry updates the current name, but the recorder logs no call at all.
    processor.setPresetName(0, "Defaults"); // the current entry: its name follows, quietly
    EXPECT_EQ(processor.getCurrentPresetName(), "Defaults");
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(PresetFolders, NameListenersAreToldInOrderUntilRemoved)
{
    struct Named : ProcessorSettingsManager::Listener
    {
        Named(std::vector<std::string>& l, std::string t) : log(l), tag(std::move(t)) {}
        void presetNameChanged(const juce::String& name) override { log.push_back(tag + " " + name.toStdString()); }
        std::vector<std::string>& log;
        std::string tag;
    };

    std::vector<std::string> log;
    Named first(log, "first"), second(log, "second");
    processor.ProcessorSettingsManager::addListener(&first);
    processor.ProcessorSettingsManager::addListener(&second);
    // first is registered twice, so it is called twice per change. The single removeListener below
    // takes out both entries.
    processor.ProcessorSettingsManager::addListener(&first);

    processor.setCurrentPresetName("A");
    processor.ProcessorSettingsManager::removeListener(&first);
    processor.setCurrentPresetName("B");

    EXPECT_THAT(log, ElementsAre("first A", "second A", "first A", "second B"));
    processor.ProcessorSettingsManager::removeListener(&second);
}

TEST_F(PresetFolders, PresetNamesBecomeFilesOnlyInsideTheUserFolder)
{
    EXPECT_EQ(processor.getUserPresetFile("My Hall"), processor.getUserPresetDirectory().getChildFile("My Hall.xml"));
    // Dots inside a name are kept as long as the file stays inside the user folder.
    EXPECT_TRUE(processor.getUserPresetFile("..hidden..").isAChildOf(processor.getUserPresetDirectory()));

    // Empty and dot-only names, any slash or backslash, and a newline all give an empty File, so
    // no path outside the user folder is produced.
    for (const char* name : { "", ".", "..", "../escape", "a/b", "/etc/passwd", "..\\escape", "line\nbreak" })
        EXPECT_EQ(processor.getUserPresetFile(name), juce::File()) << name;
}

TEST(PresetFolderLocations, FactoryFolderIsFoundInsideTheBundle)
{
    // The test executable lives in no bundle, so the lookup gives an empty File.
    EXPECT_EQ(presets::getPlugInBundle(), juce::File()) << "a test program lives in no bundle";
    EXPECT_EQ(presets::getBundleOfModule(juce::File("/plug-ins/Reverb.vst3/Contents/x86_64-linux/Reverb.so")),
              juce::File("/plug-ins/Reverb.vst3"));
    for (const char* module : { "/usr/lib/libreverb.so", "/plug-ins/Reverb/Contents/x86_64-linux/Reverb.so",
                                "/plug-ins/Reverb.vst3/Contents/i386-linux/Reverb.so", "/Reverb.so" })
        EXPECT_EQ(presets::getBundleOfModule(juce::File(module)), juce::File()) << module;
    // An empty bundle gives no factory folder.
    EXPECT_EQ(presets::getFactoryPresetFolder(juce::File(), "Product"), juce::File());

    TemporaryFolder bundle;
    const auto general = bundle.folder.getChildFile("Contents/Resources/Presets");
    general.createDirectory();
    // With no product subfolder, Contents/Resources/Presets itself is the factory folder.
    EXPECT_EQ(presets::getFactoryPresetFolder(bundle.folder, "Product"), general);

    const auto product = general.getChildFile("Product/Presets");
    product.createDirectory();
    // Once Product/Presets exists inside it, that folder takes precedence.
    EXPECT_EQ(presets::getFactoryPresetFolder(bundle.folder, "Product"), product);
    // A product name of ".." does not climb out; the lookup falls back to the general folder.
    EXPECT_EQ(presets::getFactoryPresetFolder(bundle.folder, ".."), general);
}
