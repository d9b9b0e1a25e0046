/*
 * Tests of writing, reading and checking preset XML, both as documents and as files, through
 * SettingsTestProcessor. They cover the element layout, how export and import set the current
 * name, and the refusal of foreign or malformed input without side effects. They also cover
 * lenient reading of entries, values read in advance and applied without a heap call, parameters
 * to ignore, legacy presets and custom data blobs. The PresetXml fixture starts each test at
 * level, mode and size -3, 0, 50 with a temporary folder, and refused inputs are checked to leave
 * those values, the name and the listener log untouched. Some cases use a child process, FIFOs,
 * symlinks and rlimits, so they rely on POSIX.
 */
#include "processing/SettingsTestProcessor.h"
#include "support/AllocationCounter.h"

#include "foundation/ChildProcess.h"
#include "foundation/TemporaryFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace zolt;
using namespace zolt::testing;
using ::testing::ElementsAre;

namespace
{
// The processor-id that the test processor writes, for documents that must be accepted and also
// carry other attributes such as preset-name.
const juce::String ourId = "processor-id=\"0badcafe-0001-0002-0001020304050607\"";

std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    return juce::XmlDocument::parse(text);
}

class PresetXml : public ::testing::Test
{
protected:
    // -3, 0, 50 differ from the defaults 0, 1, 40, so a reset or a partial load shows up in the
    // values.
    PresetXml() { processor.setValues(-3.0f, 0.0f, 50.0f); }

    SettingsTestProcessor processor{ processorNameForTest() };
    TemporaryFolder folder;
};
} // namespace

TEST_F(PresetXml, WritesOneParameterElementPerExistingId)
{
    processor.setValues(-6.5f, 2.0f, 75.0f);
    const auto preset = processor.createPresetXml("Bright");

    ASSERT_TRUE(preset->hasTagName("Preset"));
    // Exactly two children, ParameterSettings then CustomData; CustomData stays empty for a
    // processor that has no custom data.
    ASSERT_EQ(preset->getNumChildElements(), 2);
    const auto* settings = preset->getChildElement(0);
    ASSERT_TRUE(settings->hasTagName("ParameterSettings"));
    EXPECT_EQ(settings->getStringAttribute("processor-id"), "0badcafe-0001-0002-0001020304050607");
    EXPECT_EQ(settings->getStringAttribute("preset-name"), "Bright");
    EXPECT_TRUE(preset->getChildElement(1)->hasTagName("CustomData"));
    EXPECT_EQ(preset->getChildElement(1)->getNumChildElements(), 0);

    std::vector<std::string> entries;
    for (auto* parameter : settings->getChildIterator())
    {
        std::string entry = parameter->getTagName().toStdString();
        for (int i = 0; i < parameter->getNumAttributes(); ++i)
            entry += " " + parameter->getAttributeName(i).toStdString() + "=" +
                     parameter->getAttributeValue(i).toStdString();
        entries.push_back(entry);
    }

    // Elements appear for ids 0, 1 and 3 only, since id 2 has no parameter. Attributes come in the
    // order id, unit, value, name. Whole values still get one decimal, as 2.0 and 75.0 show.
    EXPECT_THAT(entries,
                ElementsAre("Parameter id=0 unit=dB value=-6.5 name=Level", "Parameter id=1 unit= value=2.0 name=Mode",
                            "Parameter id=3 unit=% value=75.0 name=Size"));

    // An empty name leaves out the preset-name attribute altogether.
    EXPECT_FALSE(processor.createPresetXml({})->getChildElement(0)->hasAttribute("preset-name"));
}

TEST_F(PresetXml, ExportAndImportRoundTrip)
{
    processor.setValues(-6.5f, 2.0f, 75.0f);
    processor.setCurrentPresetName("Bright");
    const auto file = folder.folder.getChildFile("Saved.xml");

    SettingsRecorder recorder(processor);
    // With true, the current name becomes the file's name, Saved, without a listener call. The
    // document still records the name that was current before, Bright.
    ASSERT_TRUE(processor.exportToPresetFile(file, true));
    EXPECT_EQ(processor.getCurrentPresetName(), "Saved");
    EXPECT_TRUE(recorder.log.empty()) << "the editor announces the saved name itself";
    EXPECT_EQ(parse(file.loadFileAsString())->getChildElement(0)->getStringAttribute("preset-name"), "Bright");

    processor.setValues(0.0f, 0.0f, 0.0f);
    // An empty given name with true takes the file's name, Saved.
    ASSERT_TRUE(processor.importFromPresetFile(file, {}, true));
    EXPECT_THAT(processor.values(), ElementsAre(-6.5f, 2.0f, 75.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Saved");

    ASSERT_TRUE(processor.importFromPresetFile(file, "Given name", true));
    EXPECT_EQ(processor.getCurrentPresetName(), "Given name");

    // With false the given name is not used, and the document's preset-name wins.
    ASSERT_TRUE(processor.importFromPresetFile(file, "Unused", false));
    EXPECT_EQ(processor.getCurrentPresetName(), "Bright") << "the document's own name";
}

TEST_F(PresetXml, ExportWithoutNameAndExportFailure)
{
    processor.setCurrentPresetName("Bright");
    const auto file = folder.folder.getChildFile("Plain.xml");

    // With false no preset-name is written, yet the current name still becomes the file's name,
    // Plain.
    ASSERT_TRUE(processor.exportToPresetFile(file, false));
    EXPECT_FALSE(parse(file.loadFileAsString())->getChildElement(0)->hasAttribute("preset-name"));
    EXPECT_EQ(processor.getCurrentPresetName(), "Plain");

    // No file can be created under an existing file, so the export fails and the name stays Plain.
    const auto underAFile = file.getChildFile("Impossible.xml");
    EXPECT_FALSE(processor.exportToPresetFile(underAFile, true));
    EXPECT_EQ(processor.getCurrentPresetName(), "Plain");
}

// Exports, as a new file and over the old one, leave the user's own hidden files beside the preset as they are,
// whether they are named as exports once named their temporary files or like the ones they make now.
TEST_F(PresetXml, ExportsLeaveTheUsersOwnHiddenFilesBesideIt)
{
    // The third of these user files starts with the same prefix as the export's temporary files,
    // yet it still has to survive every export.
    const auto prefix = files::getTemporaryPrefix(folder.path, "Saved.xml");
    const juce::StringArray ownFiles { ".Saved.xml.original", ".Saved.xml.20261215", juce::String(prefix + "previous") };
    for (const auto& name : ownFiles)
        ASSERT_TRUE(folder.folder.getChildFile(name).replaceWithText(name));

    for (int time = 0; time < 2; ++time)
    {
        ASSERT_TRUE(processor.exportToPresetFile(folder.folder.getChildFile("Saved.xml"), true));
        // Only Saved.xml is added to the three user files, so no temporary file is left behind and
        // none of them is removed. The second round exports over an existing Saved.xml.
        EXPECT_EQ(folder.folder.getNumberOfChildFiles(juce::File::findFiles), ownFiles.size() + 1);
        for (const auto& name : ownFiles)
            EXPECT_EQ(folder.folder.getChildFile(name).loadFileAsString(), name);
    }
}

// An export that cannot be written whole (a full disk, a limit of file size) or whose name holds something other
// than a file fails, and whatever the name held stays as it was.
TEST_F(PresetXml, AnExportThatCannotBeWrittenLeavesWhatWasThere)
{
    processor.setCurrentPresetName("Bright");
    const auto file = folder.folder.getChildFile("Saved.xml");
    // 26 characters repeated 400 times is about 10 KB, far more than the 100-byte limit set below.
    const juce::String old = juce::String::repeatedString("<!-- an earlier preset -->", 400);
    ASSERT_TRUE(file.replaceWithText(old));
    // The file size limit is set only in a child process, so the test runner keeps its own limits.
    // SIGXFSZ is ignored so that an oversized write returns an error instead of ending the child.
    const auto run = runInChildProcess([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{ 100, 100 }; // fewer bytes than the preset takes
        setrlimit(RLIMIT_FSIZE, &limit);
        return processor.exportToPresetFile(file, true) ? 1 : 0;
    });
    // An exit code of 1 would mean the export reported success. The file must still hold the old
    // text exactly.
    EXPECT_EQ(run.exitCode, 0) << "the export was reported as done";
    EXPECT_EQ(file.loadFileAsString(), old);

    const auto fifo = folder.folder.getChildFile("Fifo.xml");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folderInPlace = folder.folder.getChildFile("Folder.xml");
    ASSERT_TRUE(folderInPlace.createDirectory());
    // For both a FIFO and a directory at the target name, the export fails and the name stays
    // Bright. Afterwards lstat shows the FIFO is still a FIFO and the directory is still a
    // directory.
    for (const auto& target : { fifo, folderInPlace })
    {
        EXPECT_FALSE(processor.exportToPresetFile(target, true)) << target.getFileName();
        EXPECT_EQ(processor.getCurrentPresetName(), "Bright");
    }
    struct stat status {};
    EXPECT_TRUE(lstat(fifo.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO(status.st_mode));
    EXPECT_TRUE(folderInPlace.isDirectory());
}

TEST_F(PresetXml, RefusedDocumentsChangeNothing)
{
    // In most of these documents one bad entry or attribute sits beside the valid entry for id 0
    // at -12. That entry is never applied, so a refusal covers the whole document.
    const juce::String documents[] = {
        "<Preset/>",
        presetText("<Parameter id=\"0\" value=\"-12\"/>", "processor-id=\"00000000-0000-0000-0000000000000001\""),
        presetText("<Parameter id=\"0\" value=\"-12\"/>", "processor-id=\"not a processor\""),
        presetText("<Parameter id=\"0\" value=\"-12\"/>", "processor-id=\"0badcafe\""),
        presetText("<Parameter id=\"0\" value=\"-12\"/><Parameter id=\"3\" value=\"loud\"/>"),
        presetText("<Parameter id=\"0\" value=\"-12\"/><Parameter id=\"3\" value=\"\"/>"),
        presetText("<Parameter id=\"0\" value=\"-12\"/><Parameter id=\"three\" value=\"7\"/>"),
        presetText("<Parameter id=\"0\" value=\"-12\"/><Parameter id=\"1.5\" value=\"7\"/>"),
    };

    processor.setCurrentPresetName("Mine");
    SettingsRecorder recorder(processor);

    for (const auto& text : documents)
    {
        const auto document = parse(text);
        ASSERT_NE(document, nullptr) << text;
        EXPECT_FALSE(processor.loadPresetXml(document.get())) << text;
        EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f)) << text;
        // ready stays true after every refusal.
        EXPECT_TRUE(processor.ready);
    }

    // Across all refusals no listener was called and the current name stayed Mine.
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(processor.getCurrentPresetName(), "Mine");
}

TEST_F(PresetXml, ImportOfMissingOrUnparsableFilesFails)
{
    const auto garbage = folder.write("Garbage.xml", "this is no XML <");
    const auto alien = folder.write("Alien.xml", "<Settings><Other/></Settings>");
    // A preset's name in the menu may stand for a FIFO or a device, which are never read.
    const auto fifo = folder.folder.getChildFile("Fifo.xml");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = folder.folder.getChildFile("Zero.xml");
    // Zero.xml has a preset's name but is a link to an endless device.
    std::filesystem::create_symlink("/dev/zero", zero.getFullPathName().toStdString());

    // The list also holds the folder itself and /dev/urandom; each one fails and leaves the values
    // as they were.
    for (const auto& file : { folder.folder.getChildFile("Missing.xml"), garbage, alien, folder.folder, fifo, zero,
                              juce::File("/dev/urandom") })
    {
        EXPECT_FALSE(processor.importFromPresetFile(file, {}, true)) << file.getFullPathName();
        EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
    }

    // No import changed the name, so it is still Reset from construction.
    EXPECT_EQ(processor.getCurrentPresetName(), "Reset");
}

TEST_F(PresetXml, PresetTextIsLoadedThroughTheCheckOfUntrustedXml)
{
    ASSERT_TRUE(processor.loadPresetText(presetWithValues(-6.0f, 2.0f, 75.0f)));
    EXPECT_THAT(processor.values(), ElementsAre(-6.0f, 2.0f, 75.0f));

    // Text that would keep the parser busy for ever, text that is no preset and a preset that could be
    // taken only in part change nothing.
    SettingsRecorder recorder(processor);
    const auto hanging = presetText("<?x?>u<Parameter id=\"0\" value=\"-3\"/>");
    // partly has one unreadable value and one good one. loadPresetXml takes such a document in
    // part, but text loading refuses it as a whole.
    const auto partly = presetText("<Parameter id=\"0\" value=\"nan\"/><Parameter id=\"3\" value=\"60\"/>");
    for (const juce::String& text :
         { juce::String("<a><?\?>u"), hanging, partly, juce::String("no XML"), juce::String() })
    {
        EXPECT_FALSE(processor.loadPresetText(text)) << text;
        EXPECT_THAT(processor.values(), ElementsAre(-6.0f, 2.0f, 75.0f));
    }
    EXPECT_TRUE(recorder.log.empty());

    // A file goes the same way.
    EXPECT_FALSE(processor.importFromPresetFile(folder.write("Hanging.xml", hanging), {}, true));
    EXPECT_THAT(processor.values(), ElementsAre(-6.0f, 2.0f, 75.0f));
}

TEST_F(PresetXml, MutatedPresetTextsLoadOrChangeNothing)
{
    const auto preset = presetWithValues(-6.0f, 2.0f, 75.0f);
    // A fixed seed of 41 makes the 2000 mutations the same on every run.
    std::mt19937 random(41);
    const char* const pieces[] = { "<?", "?>", "<!--", "-->", "<", ">", "&", ";", "\"", "/", "<?x?>u" };
    int loaded = 0;
    for (int i = 0; i < 2000; ++i)
    {
        auto text = preset;
        // Each round either inserts one XML-significant piece at a random position or deletes 1 to
        // 6 characters there, since random() % 6 gives 0 to 5 and 1 is added.
        const int at = int(random() % unsigned(text.length()));
        text = random() % 2 == 0 ? text.substring(0, at) + pieces[random() % std::size(pieces)] + text.substring(at)
                                 : text.substring(0, at) + text.substring(at + 1 + int(random() % 6u));
        processor.setValues(-3.0f, 0.0f, 50.0f);
        if (processor.loadPresetText(text))
            ++loaded;
        else
            EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f)) << text;
        // Whether a mutant loads or not, ready is true afterwards, and a refused mutant leaves
        // exactly -3, 0, 50.
        EXPECT_TRUE(processor.ready);
    }
    // At least 100 of the 2000 mutants must still load, so refusing everything would not pass.
    EXPECT_GT(loaded, 100);
}

TEST_F(PresetXml, LoadResetsAppliesAndNotifiesInOrder)
{
    SettingsRecorder recorder(processor);
    const auto document = parse(presetText("<Parameter id=\"3\" value=\"75\"/><Parameter id=\"0\" value=\"-6\"/>",
                                           ourId + " preset-name=\"Warm\""));

    ASSERT_TRUE(processor.loadPresetXml(document.get()));

    EXPECT_THAT(processor.values(), ElementsAre(-6.0f, 1.0f, 75.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Warm");
    // The load first resets every parameter to its default, giving changes for 0, 1 and 3. It then
    // sets the name, applies the entries in document order (3, then 0), and ends with one settings
    // call. Mode stays at its default of 1 because the document does not set it.
    EXPECT_THAT(recorder.log,
                ElementsAre("changed 0 while loading", "changed 1 while loading", "changed 3 while loading",
                            "name Warm", "changed 3 while loading", "changed 0 while loading", "settings"));
    EXPECT_TRUE(processor.ready);
}

// Values read in advance apply as their document does, from any starting point and with the ignore set of the
// moment, without a heap call; documents that set more than values are not read so.
TEST_F(PresetXml, ValuesReadInAdvanceApplyAsTheirDocumentWithoutAHeapCall)
{
    // A repeated id 0 and an unknown id 9 check that values read in advance reproduce whatever the
    // document load does with such entries.
    const auto document = parse(presetText("<Parameter id=\"3\" value=\"75\"/><Parameter id=\"0\" value=\"-6\"/>"
                                           "<Parameter id=\"0\" value=\"-7\"/><Parameter id=\"9\" value=\"1\"/>"));
    ProcessorSettingsManager::PresetValues values;
    ASSERT_TRUE(processor.readPresetValues(*document, values));

    // Four runs, with and without ignoring id 0, each from two starting states. loadPresetXml's
    // result from the same start is the reference for loadPresetValues.
    for (const bool ignoreLevel : { false, true })
        for (const auto& start : { std::vector<float>{ -3.0f, 0.0f, 50.0f }, std::vector<float>{ -6.96f, 2.0f, 75.0f } })
        {
            processor.setPresetParametersToIgnore(ignoreLevel ? std::set<int>{ 0 } : std::set<int>{});
            processor.setValues(start[0], start[1], start[2]);
            ASSERT_TRUE(processor.loadPresetXml(document.get()));
            const auto fromDocument = processor.values();

            processor.setValues(start[0], start[1], start[2]);
            // Only loadPresetValues runs inside the counting scope, so parsing the document and
            // filling values may allocate.
            zolt::testing::AllocationCounter heap;
            {
                const zolt::testing::AllocationCounter::Scope counting(heap);
                processor.loadPresetValues(values);
            }
            EXPECT_EQ(heap.getHeapCalls(), 0) << heap.describe();
            EXPECT_EQ(processor.values(), fromDocument);
        }

    SettingsRecorder recorder(processor);
    processor.loadPresetValues(values);
    // Applying values that were read in advance ends with the same settings call as a document
    // load.
    EXPECT_EQ(recorder.log.back(), "settings");
    EXPECT_TRUE(processor.ready);

    // The four refusals are a document with a name, one with custom data, one with another
    // processor's id, and one without ParameterSettings.
    const juce::String refused[] = {
        presetText("<Parameter id=\"0\" value=\"-6\"/>", ourId + " preset-name=\"Warm\""),
        "<Preset><ParameterSettings/><CustomData><Blob binaryData=\"AA==\"/></CustomData></Preset>",
        presetText("<Parameter id=\"0\" value=\"-6\"/>", "processor-id=\"00000000-0000-0000-0000000000000001\""),
        "<Preset/>",
    };
    for (const auto& text : refused)
    {
        // values is filled first, so the check shows that a refusal clears it instead of leaving
        // it as it was.
        values = { { 0, 1.0f } };
        EXPECT_FALSE(processor.readPresetValues(*parse(text), values)) << text;
        EXPECT_TRUE(values.empty()) << text;
    }
}

TEST_F(PresetXml, EntriesAreReadLeniently)
{
    struct Case
    {
        const char* parameters;
        std::vector<float> expected; // level, mode, size
    };

    const Case cases[] = {
        { "", { 0.0f, 1.0f, 40.0f } },                     // no entries: the defaults
        { "<Parameter id=\"3\"/>", { 0.0f, 1.0f, 0.0f } }, // no value: 0
        { "<Parameter value=\"9\"/><Parameter id=\"-1\" value=\"9\"/>", { 0.0f, 1.0f, 40.0f } }, // no or negative id
        { "<Parameter id=\"2\" value=\"9\"/><Parameter id=\"7\" value=\"9\"/>", { 0.0f, 1.0f, 40.0f } }, // no such id
        { "<Other id=\"3\" value=\"60\"/>", { 0.0f, 1.0f, 60.0f } },                                     // any tag
        { "<Parameter id=\" +3 \" value=\" 1e1 \"/>", { 0.0f, 1.0f, 10.0f } }, // blanks, sign, exponent
        { "<Parameter id=\"0\" value=\"25\"/><Parameter id=\"1\" value=\"2.6\"/>",
          { 18.0f, 3.0f, 40.0f } }, // clamped, rounded
        { "<Parameter id=\"0\" value=\"1e300\"/><Parameter id=\"3\" value=\"-1e300\"/>", { 18.0f, 1.0f, 0.0f } },
        { "<Parameter id=\"0\" value=\"nan\"/><Parameter id=\"3\" value=\"75\"/>", { 0.0f, 1.0f, 75.0f } },
        { "<Parameter id=\"0\" value=\"-inf\"/><Parameter id=\"3\" value=\"Infinity\"/>", { 0.0f, 1.0f, 40.0f } },
    };

    for (const auto& c : cases)
    {
        processor.setValues(-3.0f, 0.0f, 50.0f);
        const auto document = parse(presetText(c.parameters));
        EXPECT_TRUE(processor.loadPresetXml(document.get())) << c.parameters;
        EXPECT_EQ(processor.values(), c.expected) << c.parameters;
    }

    // Empty attributes give a document without a processor-id, and it is still loaded.
    const auto withoutId = parse(presetText("<Parameter id=\"3\" value=\"60\"/>", ""));
    EXPECT_TRUE(processor.loadPresetXml(withoutId.get()));
    EXPECT_EQ(processor.getParameterValue(3), 60.0f);
}

TEST_F(PresetXml, TextFromOutsideIsTakenWholeOrNotAtAll)
{
    struct Case
    {
        juce::String text;
        bool taken;      // by loadPresetXml
        bool takenWhole; // as text from the clipboard or a file the user picks
    };

    // Clamping 1e300 and skipping an entry without an id still count as taking the document whole.
    // A nan or infinite value fails the whole-document check, even on the unknown id 9, while the
    // lenient load still takes the document.
    const Case cases[] = {
        { presetText("<Parameter id=\"0\" value=\"-6\"/>"), true, true },
        { presetText("<Parameter id=\"0\" value=\"1e300\"/><Parameter value=\"nan\"/>"), true, true },
        { presetText("<Parameter id=\"0\" value=\"nan\"/><Parameter id=\"3\" value=\"75\"/>"), true, false },
        { presetText("<Parameter id=\"9\" value=\"-inf\"/>"), true, false },
        { presetText("<Parameter id=\"0\" value=\"-6\"/>", "processor-id=\"00000000-0000-0000-0000000000000001\""),
          false, false },
        { presetText("<Parameter id=\"0\" value=\"loud\"/>"), false, false },
        { "<Preset/>", false, false },
    };

    for (const auto& c : cases)
    {
        const auto document = parse(c.text);
        ASSERT_NE(document, nullptr) << c.text;
        EXPECT_EQ(processor.canLoadPresetXml(*document, false), c.taken) << c.text;
        EXPECT_EQ(processor.canLoadPresetXml(*document, true), c.takenWhole) << c.text;
        // canLoadPresetXml only checks; the values stay -3, 0, 50.
        EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f)) << c.text;
    }
}

TEST_F(PresetXml, IgnoredParametersSurviveLoadsAndResets)
{
    processor.setPresetParametersToIgnore({ 0, 1 });
    const auto document = parse(presetText("<Parameter id=\"1\" value=\"3\"/><Parameter id=\"0\" value=\"-20\"/>"
                                           "<Parameter id=\"3\" value=\"90\"/>"));

    ASSERT_TRUE(processor.loadPresetXml(document.get()));
    // Ids 0 and 1 keep -3 and 0, and only size takes 90.
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 90.0f));

    // A reset to defaults also spares ignored ids: size goes to 40 and the others stay.
    processor.resetToDefaultSettings();
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 40.0f));

    const auto file = folder.folder.getChildFile("Ignored.xml");
    ASSERT_TRUE(processor.exportToPresetFile(file, false));
    processor.setValues(-9.0f, 2.0f, 10.0f);
    ASSERT_TRUE(processor.importFromPresetFile(file, {}, true));
    // The file holds -3, 0, 40. Importing it over -9, 2, 10 changes only size, back to 40.
    EXPECT_THAT(processor.values(), ElementsAre(-9.0f, 2.0f, 40.0f));
}

TEST_F(PresetXml, LegacyPresetsAreLeftToTheProcessor)
{
    processor.legacy = true;
    SettingsRecorder recorder(processor);
    const auto legacy = parse(presetText("<Old/><Parameter id=\"3\" value=\"90\"/>", ""));

    ASSERT_TRUE(processor.loadPresetXml(legacy.get()));
    // Size is not 90, so the base code does not apply the Parameter entry; it resets, leaves the
    // content to the processor, and still ends with settings.
    EXPECT_THAT(processor.values(), ElementsAre(0.0f, 1.0f, 40.0f)) << "reset, then left to the override";
    EXPECT_EQ(recorder.log.back(), "settings");

    const auto foreign = parse(presetText("<Old/>", "processor-id=\"00000000-0000-0000-0000000000000001\""));
    processor.setValues(-3.0f, 0.0f, 50.0f);
    // A foreign processor-id is refused even with legacy set, and the values stay.
    EXPECT_FALSE(processor.loadPresetXml(foreign.get()));
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 0.0f, 50.0f));
}

TEST_F(PresetXml, ImportLeavesTheWorkingDirectoryAndOtherFilesAlone)
{
    TemporaryFolder elsewhere;
    const auto original = juce::File::getCurrentWorkingDirectory();
    // The working directory is moved to another folder, and after the import it has to be that
    // same folder.
    ASSERT_TRUE(elsewhere.folder.setAsCurrentWorkingDirectory());

    // A DTD beside the preset defines an entity, and the preset's name refers to it.
    folder.write("secret.dtd", "<!ENTITY secret \"leaked\">");
    const auto file = folder.write(
        "Entity.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE Preset SYSTEM \"secret.dtd\">\n" +
                          presetText("<Parameter id=\"3\" value=\"70\"/>", ourId + " preset-name=\"&secret;\"")
                              .fromFirstOccurrenceOf("\n", false, false));

    // With false the document's own preset-name becomes the current name, so an expanded entity
    // would show there.
    const auto imported = processor.importFromPresetFile(file, {}, false);

    EXPECT_EQ(juce::File::getCurrentWorkingDirectory(), elsewhere.folder);
    EXPECT_NE(processor.getCurrentPresetName(), "leaked");
    // The rest of the document still imports: size becomes 70.
    EXPECT_TRUE(imported) << processor.getCurrentPresetName();
    EXPECT_EQ(processor.getParameterValue(3), 70.0f);

    original.setAsCurrentWorkingDirectory();
}

TEST(PresetXmlCustomData, BlobsTravelAsBase64AndResetClearsThem)
{
    // The blob has a zero byte inside it, so handling it as a C string would cut it short.
    CustomDataTestProcessor processor(processorNameForTest(), { { "curve", std::string("\x01\x02\0\x03", 4) } });

    const auto preset = processor.createPresetXml({});
    auto* customData = preset->getChildByName("CustomData");
    ASSERT_EQ(customData->getNumChildElements(), 1);
    juce::MemoryBlock expected("\x01\x02\0\x03", 4);
    EXPECT_TRUE(customData->getChildElement(0)->hasTagName("curve"));
    // Each blob becomes an element named after its key, with its bytes in a base64 binaryData
    // attribute.
    EXPECT_EQ(customData->getChildElement(0)->getStringAttribute("binaryData"), expected.toBase64Encoding());

    processor.resetToDefaultSettings();
    EXPECT_TRUE(processor.blobs.empty());

    // Loading the same document brings back the blob with all four bytes.
    ASSERT_TRUE(processor.loadPresetXml(preset.get()));
    ASSERT_EQ(processor.blobs.size(), 1u);
    EXPECT_EQ(processor.blobs[0].first, "curve");
    EXPECT_EQ(processor.blobs[0].second, std::string("\x01\x02\0\x03", 4));

    // A processor without custom data refuses the CustomData element.
    EXPECT_FALSE(SettingsTestProcessor(processorNameForTest() + " plain").loadCustomDataElements(customData))
        << "a processor without custom data takes none";
}
