#include "plugin/ManagedTestProcessor.h"

#include "foundation/AccessControlLists.h"
#include "foundation/ChildProcess.h"
#include "foundation/StoppedLockHolder.h"
#include "foundation/EditingCore.h"
#include "foundation/TemporaryFiles.h"
#include "processing/UntrustedXml.h"
#include "support/StatFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace zolt;
using namespace zolt::testing;

namespace
{
juce::String keys(int count)
{
    juce::MemoryOutputStream text;
    text << "<PROPERTIES>";
    for (int i = 0; i < count; ++i)
        text << "<VALUE name=\"key" << i << "\" val=\"" << i << "\"/>";
    text << "</PROPERTIES>";
    return text.toString();
}

juce::MemoryBlock bytesOf(const juce::String& text)
{
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::MemoryBlock compressedBinary()
{
    // The framework's compressed binary form: "CPRP", then the zipped count and key and value texts.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(juce::ByteOrder::makeInt('C', 'P', 'R', 'P')));
    {
        juce::GZIPCompressorOutputStream zipped(out, 9);
        zipped.writeInt(200000);
        for (int i = 0; i < 20000; ++i)
        {
            zipped.writeString("key" + juce::String(i));
            zipped.writeString(juce::String::repeatedString("x", 50));
        }
    }
    return block;
}

// A properties file that someone other than the plug-in wrote, compactly: the given VALUE elements.
juce::String foreignFile(const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PROPERTIES>" + values + "</PROPERTIES>";
}

juce::String foreignValue(const juce::String& text)
{
    return "<VALUE name=\"Foreign\" val=\"" + text + "\"/>";
}

juce::String escapedNesting(int depth)
{
    return juce::String::repeatedString("&lt;e&gt;", depth) + juce::String::repeatedString("&lt;/e&gt;", depth);
}

juce::String elementWithAttributes(int count)
{
    juce::MemoryOutputStream text;
    text << "<E";
    for (int i = 0; i < count; ++i)
        text << " a" << i << "=\"\"";
    text << "/>";
    return text.toString();
}

// A file of the given size in bytes: a small value and a large one that fill it.
juce::String compactFileOfSize(int bytes)
{
    const auto frame = foreignFile("<VALUE name=\"Small\" val=\"1\"/>" + foreignValue({}));
    return foreignFile("<VALUE name=\"Small\" val=\"1\"/>"
                       + foreignValue(juce::String::repeatedString("x", bytes - int(frame.getNumBytesAsUTF8()))));
}

juce::String manyKeys(int count)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < count; ++i)
        text << "<VALUE name=\"key" << i << "\" val=\"" << i << "\"/>";
    return foreignFile(text.toString());
}

// The backups beside the properties file.
int countBackups(const juce::File& file)
{
    int count = 0;
    const auto folder = file.getParentDirectory().getFullPathName().toStdString();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (const auto name = entry.path().filename().string(); name.rfind("TestReverb2.prop", 0) == 0
                                                                 && name.size() > 4
                                                                 && name.substr(name.size() - 4) == ".bak")
            ++count;
    return count;
}

bool isFifo(const juce::File& file)
{
    struct stat status {};
    return lstat(file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO(status.st_mode);
}

class SharedPropertiesFileTest : public ::testing::Test
{
protected:
    juce::File file() const { return folders.propertiesFile("Shared"); }

    void write(const juce::MemoryBlock& bytes) const
    {
        ASSERT_TRUE(file().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(file().replaceWithData(bytes.getData(), bytes.getSize()));
    }

    void write(const juce::String& text) const { write(bytesOf(text)); }

    PrivateUserFolders folders;
};

TEST_F(SharedPropertiesFileTest, AFileThatIsRefusedIsKeptBesideTheNewOneAndTheValuesStartEmpty)
{
    const auto nested = "<PROPERTIES>" + juce::String::repeatedString("<a>", 100000)
                        + juce::String::repeatedString("</a>", 100000) + "</PROPERTIES>";
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "100,000 nested elements", bytesOf(nested) },
        { "an instruction inside an element", bytesOf("<PROPERTIES><VALUE name=\"a\"><?x?>u") },
        { "a compressed binary file", compressedBinary() },
        { "200,000 keys", bytesOf(keys(200000)) },
        { "one key too many", bytesOf(keys(SharedPropertiesFile::maximumKeys + 1)) },
        { "another root element", bytesOf("<SETTINGS><VALUE name=\"a\" val=\"1\"/></SETTINGS>") },
        { "no XML", bytesOf("\x01\x02\x03 not a properties file") },
    };
    for (const auto& [what, bytes] : cases)
    {
        write(bytes);
        {
            SharedPropertiesFile properties(file(), -1);
            EXPECT_FALSE(properties.containsKey("key0")) << what;
            EXPECT_FALSE(properties.containsKey("a")) << what;
            ASSERT_EQ(properties.getBackupFile(), file().getSiblingFile("Shared.prop.bak")) << what;
            EXPECT_FALSE(file().exists()) << what;
            properties.setOwnValue("UI-Language", "de");
        }

        // The new file holds what the instance stored; the backup, what the refused one held.
        juce::MemoryBlock kept;
        ASSERT_TRUE(file().getSiblingFile("Shared.prop.bak").loadFileAsData(kept)) << what;
        EXPECT_TRUE(kept == bytes) << what;
        SharedPropertiesFile reread(file(), -1);
        EXPECT_EQ(reread.getValue("UI-Language"), "de") << what;
        EXPECT_EQ(reread.getBackupFile(), juce::File()) << what;
        ASSERT_TRUE(file().getSiblingFile("Shared.prop.bak").deleteFile()) << what;
    }
}

TEST_F(SharedPropertiesFileTest, AnEarlierBackupIsKeptToo)
{
    write("<PROPERTIES><VALUE name=\"a\"><?x?>u</VALUE></PROPERTIES>");
    SharedPropertiesFile(file(), -1).setOwnValue("a", "1");
    write("damaged again");
    const SharedPropertiesFile properties(file(), -1);
    EXPECT_TRUE(file().getSiblingFile("Shared.prop.bak").existsAsFile());
    EXPECT_NE(properties.getBackupFile(), file().getSiblingFile("Shared.prop.bak"));
    EXPECT_EQ(properties.getBackupFile().loadFileAsString(), "damaged again");
}

TEST_F(SharedPropertiesFileTest, ValuesTheParserCannotFinishAreKeptAsText)
{
    // Accepted as a file: the value is text. It must not reach the parser unchecked, neither when it is read
    // as XML nor when the file is written again.
    write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
          "  <VALUE name=\"Odd\" val=\"&lt;a&gt;&lt;?x?&gt;u\"/>\n"
          "  <VALUE name=\"Settings\"><UI-SETTINGS><EnableTooltips val=\"0\"/></UI-SETTINGS></VALUE>\n"
          "</PROPERTIES>\n");
    {
        SharedPropertiesFile properties(file(), -1);
        EXPECT_EQ(properties.getBackupFile(), juce::File());
        EXPECT_EQ(properties.getValue("Odd"), "<a><?x?>u");
        EXPECT_EQ(properties.getXmlValue("Odd"), nullptr);
        const auto settings = properties.getXmlValue("Settings");
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->getChildByName("EnableTooltips")->getStringAttribute("val"), "0");
        properties.setOwnValue("UI-Language", "fr");
    }

    // Written in the framework's form: the framework reads the file as it was, with the new key.
    juce::PropertiesFile written(file(), {});
    EXPECT_EQ(written.getValue("Odd"), "<a><?x?>u");
    EXPECT_EQ(written.getValue("UI-Language"), "fr");
    EXPECT_EQ(written.getValue("Settings"), "<UI-SETTINGS><EnableTooltips val=\"0\"/></UI-SETTINGS>");
    EXPECT_EQ(written.getAllProperties().size(), 3);
}

TEST_F(SharedPropertiesFileTest, TheLargestFileThatPassesIsRead)
{
    write(keys(SharedPropertiesFile::maximumKeys));
    const SharedPropertiesFile properties(file(), -1);
    EXPECT_EQ(properties.getValue("key1023"), "1023");
    EXPECT_EQ(properties.getBackupFile(), juce::File());
}

// A save never writes what the next reader would refuse. What this object set is kept; a value that fits no
// form is left out, and where the file would be too large, the largest values from outside; each is named.
TEST_F(SharedPropertiesFileTest, ASaveLeavesOutWhatWouldMakeTheFileUnreadable)
{
    const auto large = [](int bytes) { return juce::String::repeatedString("x", bytes); };
    write("<PROPERTIES><VALUE name=\"Small\" val=\"1\"/><VALUE name=\"Large\" val=\"" + large(400000)
          + "\"/></PROPERTIES>");
    const auto ampersands = juce::String::repeatedString("&", maximumReferencesInAttribute + 1);

    ::testing::internal::CaptureStderr();
    {
        SharedPropertiesFile properties(file(), -1);
        properties.setOwnValue("Own", large(700000)); // larger than what it makes room for
        properties.setOwnValue("Ampersands", ampersands);
        EXPECT_TRUE(properties.saveOwnChanges());
        EXPECT_TRUE(properties.getValue("Ampersands") == ampersands); // kept for this session
    }
    const auto log = juce::String(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(log.contains("the value of \"Large\" is left out")) << log;
    EXPECT_TRUE(log.contains("the value of \"Ampersands\" is left out")) << log;
    EXPECT_FALSE(log.contains("\"Small\"")) << log;

    const SharedPropertiesFile reread(file(), -1);
    EXPECT_EQ(reread.getBackupFile(), juce::File());
    EXPECT_EQ(reread.getValue("Own").length(), 700000);
    EXPECT_EQ(reread.getValue("Small"), "1");
    EXPECT_FALSE(reread.containsKey("Large"));
    EXPECT_FALSE(reread.containsKey("Ampersands"));

    // The object's own values alone are too large: the file stays as it was and they stay pending.
    const auto before = file().loadFileAsString();
    ::testing::internal::CaptureStderr();
    {
        SharedPropertiesFile properties(file(), -1);
        properties.setOwnValue("One", large(600000));
        properties.setOwnValue("Two", large(600000));
        EXPECT_FALSE(properties.saveOwnChanges());
    }
    EXPECT_TRUE(juce::String(::testing::internal::GetCapturedStderr()).contains("the settings are not saved"));
    EXPECT_TRUE(file().loadFileAsString() == before);
}

// The plug-in whose properties file is damaged starts from its defaults; it neither crashes nor hangs, and
// on closing it writes a good file beside the kept one.
TEST_F(SharedPropertiesFileTest, AWrapperStartsFromDefaultsBesideADamagedFile)
{
    const auto properties = folders.propertiesFile("TestReverb2");
    ASSERT_TRUE(properties.getParentDirectory().createDirectory().wasOk());
    const auto damaged = "<PROPERTIES><VALUE name=\"UI-Language\" val=\"fr\"/>" + juce::String::repeatedString("<a>", 100000);
    ASSERT_TRUE(properties.replaceWithText(damaged));

    folders.environment.unset("LC_ALL");
    folders.environment.unset("LC_MESSAGES");
    folders.environment.set("LANG", "de_DE.UTF-8");
    auto processor = std::make_shared<ManagedTestProcessor>();
    {
        NamedTestWrapper wrapper(processor);
        EXPECT_EQ(editing::properties::getLanguageCode(), "de");
        EXPECT_EQ(processor->getProperty<int>(ManagedTestProcessor::latencyId, -1), 0);
        processor->setProperty(ManagedTestProcessor::latencyId, 512, false);
    }
    editing::properties::setLanguageFromCode("en");
    EXPECT_EQ(properties.getSiblingFile("TestReverb2.prop.bak").loadFileAsString(), damaged);
    juce::PropertiesFile written(properties, {});
    ASSERT_NE(written.getXmlValue("Managed-Test-Processor-Settings"), nullptr);
    EXPECT_EQ(written.getXmlValue("Managed-Test-Processor-Settings")->getChildByName("Latency")->getStringAttribute("val"),
              "512");
}

// A host loads the plug-in twice over a properties file that someone else wrote or that something else took
// the place of. Each session ends at once; the plug-in's own settings survive both; what it writes, the next
// session reads (no backup appears after the first session) and rewrites unchanged; the framework's own reader
// reads it too; a value from outside is kept unless the file cannot hold it, and is then named in the log.
TEST_F(SharedPropertiesFileTest, SettingsSurviveTwoSessionsOverFilesFromOutside)
{
    const auto properties = folders.propertiesFile("TestReverb2");
    const auto folder = properties.getParentDirectory().getFullPathName().toStdString();
    const auto nonAscii = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 1025);
    const auto nested = escapedNesting(maximumXmlDepth);
    const auto attributes = elementWithAttributes(maximumXmlAttributes - 3); // and "name": 4,094 in the file
    const char* const movedAside = "not a regular file; moved to TestReverb2.prop.bak";

    enum class Place
    {
        text,
        fifo,
        linkToFifo,
        linkToZero,
        linkToRandom
    };
    const struct
    {
        const char* what;
        Place place;
        juce::String text;
        juce::String foreign; // the value of "Foreign" after both sessions; empty: left out
        const char* logged;   // a line of the log names it; empty: nothing is left out or moved aside
        std::vector<std::pair<const char*, const char*>> alsoKept; // other values from outside that stay
    } cases[] = {
        { "1,025 characters outside ASCII", Place::text, foreignFile(foreignValue(nonAscii)), nonAscii, "", {} },
        { "1,025 tabs", Place::text, foreignFile(foreignValue(juce::String::repeatedString("\t", 1025))),
          juce::String::repeatedString("\t", 1025), "", {} },
        { "1,025 line breaks", Place::text, foreignFile(foreignValue(juce::String::repeatedString("\n", 1025))),
          juce::String::repeatedString("\n", 1025), "", {} },
        { "escaped XML 64 deep", Place::text, foreignFile(foreignValue(nested)),
          juce::String::repeatedString("<e>", maximumXmlDepth) + juce::String::repeatedString("</e>", maximumXmlDepth),
          "", {} },
        { "4,094 attributes", Place::text, foreignFile("<VALUE name=\"Foreign\">" + attributes + "</VALUE>"),
          attributes, "", {} },
        { "a compact file a few bytes under 1 MiB", Place::text, compactFileOfSize(maximumXmlBytes - 8), {},
          "the value of \"Foreign\" is left out", { { "Small", "1" } } },
        { "1,024 keys", Place::text, manyKeys(SharedPropertiesFile::maximumKeys), {}, "is left out",
          { { "key0", "0" }, { "key999", "999" } } },
        { "a FIFO", Place::fifo, {}, {}, movedAside, {} },
        { "a link to a FIFO", Place::linkToFifo, {}, {}, movedAside, {} },
        { "a link to /dev/zero", Place::linkToZero, {}, {}, movedAside, {} },
        { "a link to /dev/urandom", Place::linkToRandom, {}, {}, movedAside, {} },
    };

    folders.environment.unset("LC_ALL");
    folders.environment.unset("LC_MESSAGES");
    folders.environment.set("LANG", "fr_FR.UTF-8");
    for (const auto& c : cases)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const auto path = properties.getFullPathName().toStdString();
        switch (c.place)
        {
            case Place::text:
                ASSERT_TRUE(properties.replaceWithData(c.text.toRawUTF8(), c.text.getNumBytesAsUTF8())) << c.what;
                break;
            case Place::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << c.what; break;
            case Place::linkToFifo:
                ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0) << c.what;
                std::filesystem::create_symlink(folder + "/fifo", path);
                break;
            case Place::linkToZero: std::filesystem::create_symlink("/dev/zero", path); break;
            case Place::linkToRandom: std::filesystem::create_symlink("/dev/urandom", path); break;
        }

        ::testing::internal::CaptureStderr();
        {
            auto processor = std::make_shared<ManagedTestProcessor>();
            NamedTestWrapper wrapper(processor);
            processor->setProperty(ManagedTestProcessor::latencyId, 512, false);
            processor->setProperty(ManagedTestProcessor::lockId, true, false);
            editing::properties::setLanguageFromCode("de");
        }
        const auto log = juce::String(::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(juce::String(c.logged).isEmpty() ? !log.contains("left out") && !log.contains("moved to")
                                                     : log.contains(c.logged))
            << c.what << ": " << log.substring(0, 400);
        const auto firstText = properties.loadFileAsString();
        EXPECT_EQ(countBackups(properties), c.place == Place::text ? 0 : 1) << c.what;

        {
            auto processor = std::make_shared<ManagedTestProcessor>();
            NamedTestWrapper wrapper(processor);
            EXPECT_EQ(editing::properties::getLanguageCode(), "de") << c.what;
            EXPECT_EQ(processor->getProperty<int>(ManagedTestProcessor::latencyId, -1), 512) << c.what;
            EXPECT_TRUE(processor->getProperty<bool>(ManagedTestProcessor::lockId, false)) << c.what;
        }
        editing::properties::setLanguageFromCode("en");

        EXPECT_TRUE(properties.existsAsFile()) << c.what;
        EXPECT_EQ(countBackups(properties), c.place == Place::text ? 0 : 1) << c.what;
        EXPECT_TRUE(properties.loadFileAsString() == firstText) << c.what << ": a session rewrites the file unchanged";
        EXPECT_EQ(juce::PropertiesFile(properties, {}).getValue("UI-Language"), "de") << c.what;
        const SharedPropertiesFile reread(properties, -1);
        EXPECT_TRUE(reread.getValue("Foreign") == c.foreign) << c.what; // too long to print
        for (const auto& [key, value] : c.alsoKept)
            EXPECT_EQ(reread.getValue(key, "absent"), value) << c.what << ": only the largest values are left out";

        // What took the file's place is kept as it was.
        const auto backup = properties.getSiblingFile("TestReverb2.prop.bak");
        if (c.place == Place::fifo)
        {
            EXPECT_TRUE(isFifo(backup)) << c.what;
        }
        if (c.place == Place::linkToZero)
        {
            EXPECT_EQ(backup.getLinkedTarget(), juce::File("/dev/zero")) << c.what;
        }
    }
}
} // namespace

namespace
{
std::string bytesIn(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block.toString().toStdString();
}

int modeOf(const juce::File& file)
{
    struct stat status {};
    return stat(file.getFullPathName().toRawUTF8(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The files beside the properties file, the lock file aside: a save leaves nothing else behind.
juce::StringArray namesBeside(const juce::File& file)
{
    juce::StringArray names;
    for (const auto& entry : std::filesystem::directory_iterator(file.getParentDirectory().getFullPathName().toStdString()))
        if (const auto name = juce::String(entry.path().filename().string()); !name.endsWith(".lock"))
            names.add(name);
    names.sort(false);
    return names;
}

// A session's settings as a host keeps them: the language and a value of about five kilobytes.
juce::String settingsOfAbout5Kilobytes()
{
    return foreignFile("<VALUE name=\"UI-Language\" val=\"de\"/>"
                       + foreignValue(juce::String::repeatedString("x", 5600)));
}

// A save that cannot be written whole (the disk or the quota full, a limit of file size) keeps the file as it
// was, says so once, and the next session finds the settings it had.
TEST_F(SharedPropertiesFileTest, ASaveThatCannotBeWrittenWholeKeepsTheFile)
{
    write(settingsOfAbout5Kilobytes());
    const auto before = bytesIn(file());

    const auto run = runInChildProcess([this] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{ 4096, 4096 };
        setrlimit(RLIMIT_FSIZE, &limit);
        // A session: the value is saved when it ends.
        SharedPropertiesFile(file(), -1).setOwnValue("UI-Language", "en");
        return 0;
    });
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(bytesIn(file()) == before);
    EXPECT_EQ(namesBeside(file()), juce::StringArray{ "Shared.prop" });
    const auto log = juce::String(run.errorOutput);
    EXPECT_EQ(juce::StringArray::fromLines(log.trim()).size(), 1) << log;
    EXPECT_TRUE(log.contains("not saved") && log.contains("File too large")) << log;

    const SharedPropertiesFile reread(file(), -1);
    EXPECT_EQ(reread.getValue("UI-Language"), "de");
    EXPECT_EQ(reread.getBackupFile(), juce::File());
}

// A file that cannot be opened for a moment (no descriptor left) is the user's all the same: it is neither moved
// aside nor written over by the defaults the session starts from.
TEST_F(SharedPropertiesFileTest, AFileThatCannotBeOpenedNowIsLeftAsItIs)
{
    write(settingsOfAbout5Kilobytes());
    const auto before = bytesIn(file());

    const auto run = runInChildProcess([this] {
        const rlimit limit{ 64, 64 };
        setrlimit(RLIMIT_NOFILE, &limit);
        std::vector<int> taken;
        for (int descriptor; (descriptor = open("/dev/null", O_RDONLY)) >= 0;)
            taken.push_back(descriptor);

        int faults = 0;
        {
            SharedPropertiesFile properties(file(), -1);
            faults += properties.containsKey("UI-Language") ? 1 : 0;           // the defaults
            faults += properties.getBackupFile() != juce::File() ? 2 : 0;       // not moved aside
            properties.setOwnValue("UI-Language", "en");
            faults += properties.saveOwnChanges() ? 4 : 0;                      // nothing saved over it
            for (const auto descriptor : taken)
                close(descriptor);
            faults += properties.saveOwnChanges() ? 8 : 0; // not even once descriptors are free again
        }
        return faults;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(bytesIn(file()) == before);
    EXPECT_EQ(namesBeside(file()), juce::StringArray{ "Shared.prop" });
    // Only the lines that name the file: without a descriptor, the sanitizers' build cannot look at memory
    // and says so too.
    const auto log = juce::String(run.errorOutput);
    EXPECT_EQ(log.indexOf(file().getFullPathName()), log.lastIndexOf(file().getFullPathName())) << log;
    EXPECT_TRUE(log.contains(file().getFullPathName() + ": cannot be read now (Too many open files)")) << log;
}

// Only a file that is not there starts a session from nothing. One that cannot even be looked at (an error of the
// disk, a stale handle of a network home, no memory) is the user's all the same: its bytes and keys stay, also
// once it can be read again in the session, and the session says so once.
TEST_F(SharedPropertiesFileTest, AFileThatCannotBeLookedAtIsLeftAsItIs)
{
    const std::pair<int, const char*> cases[] = {
        { EIO, "Input/output error" }, { ESTALE, "Stale file handle" }, { ENOMEM, "Cannot allocate memory" } };
    const auto path = file().getFullPathName();
    for (const auto& [errorNumber, said] : cases)
    {
        write(settingsOfAbout5Kilobytes());
        const auto before = bytesIn(file());
        ::testing::internal::CaptureStderr();
        {
            auto failure = std::make_unique<StatFailure>(path.toStdString(), errorNumber);
            SharedPropertiesFile properties(file(), -1);
            failure.reset();
            EXPECT_FALSE(properties.containsKey("UI-Language")) << said;
            properties.setOwnValue("UI-Language", "en");
            EXPECT_FALSE(properties.saveOwnChanges()) << said;
        }
        const auto log = juce::String(::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(bytesIn(file()) == before) << said;
        EXPECT_EQ(log.indexOf(path), log.lastIndexOf(path)) << log;
        EXPECT_TRUE(log.contains(path + ": cannot be read now (" + said + ")")) << log;
    }

    // No such file: the session starts empty and saves, and its save keeps what the file holds by then.
    write(settingsOfAbout5Kilobytes());
    {
        auto failure = std::make_unique<StatFailure>(path.toStdString(), ENOENT);
        SharedPropertiesFile properties(file(), -1);
        failure.reset();
        EXPECT_FALSE(properties.containsKey("UI-Language"));
        properties.setOwnValue("Own", "1");
        EXPECT_TRUE(properties.saveOwnChanges());
    }
    const SharedPropertiesFile reread(file(), -1);
    EXPECT_EQ(reread.getValue("Own"), "1");
    EXPECT_EQ(reread.getValue("UI-Language"), "de");
}

// A save reads the file again under the lock; when that fails, writing only its own values would drop every other
// one: each such save writes nothing, says why, and keeps its values pending.
TEST_F(SharedPropertiesFileTest, ASaveThatCannotReadTheFileAgainWritesNothing)
{
    write(settingsOfAbout5Kilobytes());
    const auto before = bytesIn(file());
    const auto path = file().getFullPathName();
    SharedPropertiesFile properties(file(), -1);
    properties.setOwnValue("Own", "1");

    ::testing::internal::CaptureStderr();
    {
        const StatFailure failure(path.toStdString(), EIO);
        EXPECT_FALSE(properties.saveOwnChanges());
        EXPECT_FALSE(properties.saveOwnChanges());
    }
    const auto log = juce::String(::testing::internal::GetCapturedStderr());
    const auto lines = juce::StringArray::fromLines(log.trim());
    EXPECT_EQ(lines.size(), 2) << log;
    for (const auto& line : lines)
        EXPECT_EQ(line, path + ": the settings are not saved: it cannot be read now (Input/output error)");
    EXPECT_TRUE(bytesIn(file()) == before);

    EXPECT_TRUE(properties.saveOwnChanges());
    const SharedPropertiesFile reread(file(), -1);
    EXPECT_EQ(reread.getValue("Own"), "1");
    EXPECT_EQ(reread.getValue("UI-Language"), "de");
    EXPECT_EQ(reread.getValue("Foreign").length(), 5600);
}

// The lock file is never followed through a link (to a file that does not exist, maybe in another folder, or to
// someone's file) and nothing else in its place is taken for it: the save writes nothing and says why.
TEST_F(SharedPropertiesFileTest, ALockFileThatIsNotARegularFileStopsTheSave)
{
    const auto lock = file().getFullPathName() + ".lock";
    const auto elsewhere = folders.propertiesFile("Elsewhere").getSiblingFile("elsewhere");
    const auto linked = file().getSiblingFile("linked.txt");
    const std::pair<std::function<bool()>, const char*> cases[] = {
        { [&] { return elsewhere.getChildFile("x.lock").createSymbolicLink(juce::File(lock), false); },
          " is a symbolic link, which is not followed" },
        { [&] { return linked.createSymbolicLink(juce::File(lock), false); },
          " is a symbolic link, which is not followed" },
        { [&] { return mkfifo(lock.toRawUTF8(), 0600) == 0; }, " is not a regular file" },
    };
    for (const auto& [make, said] : cases)
    {
        write(settingsOfAbout5Kilobytes());
        const auto before = bytesIn(file());
        ASSERT_TRUE(elsewhere.createDirectory().wasOk());
        ASSERT_TRUE(linked.replaceWithText("kept"));
        ASSERT_TRUE(make()) << said;

        ::testing::internal::CaptureStderr();
        {
            SharedPropertiesFile properties(file(), -1);
            properties.setOwnValue("UI-Language", "en");
            EXPECT_FALSE(properties.saveOwnChanges()) << said;
        }
        const auto log = juce::String(::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(log.contains(file().getFullPathName() + ": the settings are not saved: the lock file " + lock + said))
            << log;
        EXPECT_TRUE(bytesIn(file()) == before) << said;
        EXPECT_EQ(elsewhere.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << said;
        EXPECT_EQ(linked.loadFileAsString(), "kept") << said;
        ASSERT_EQ(unlink(lock.toRawUTF8()), 0);
    }
}

// A session run as root with the user's folders (a host started with sudo -E) leaves a lock file of root's. The
// user's saves go on: through a lock on a descriptor for reading where the user may read it, and otherwise without
// taking turns, which the log says once; a properties file that is missing is made. As root, the test's child
// becomes another user, who owns the folder; otherwise the user's own lock file is made read-only or unreadable.
TEST_F(SharedPropertiesFileTest, ALockFileOfAnotherOwnerDoesNotStopTheSaves)
{
    const bool root = geteuid() == 0;
    const auto folder = file().getParentDirectory();
    const auto lock = file().getFullPathName() + ".lock";
    const struct
    {
        mode_t lockMode;
        bool fileExists;
        bool takesTurns;
    } cases[] = {
        { mode_t(root ? 0644 : 0444), true, true },
        { mode_t(root ? 0600 : 0000), true, false },
        { mode_t(root ? 0600 : 0000), false, false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(folder.deleteRecursively());
        if (c.fileExists)
            write(settingsOfAbout5Kilobytes());
        ASSERT_TRUE(folder.createDirectory().wasOk());
        ASSERT_TRUE(juce::File(lock).create().wasOk());
        ASSERT_EQ(chmod(lock.toRawUTF8(), c.lockMode), 0);
        if (root)
        {
            // The other user passes through the test's own folders, which are private, and nothing above them.
            const juce::File top(folders.temporary.path);
            for (auto above = folder.getParentDirectory(); above == top || above.isAChildOf(top);
                 above = above.getParentDirectory())
                ASSERT_EQ(chmod(above.getFullPathName().toRawUTF8(), 0755), 0);
            ASSERT_EQ(chown(folder.getFullPathName().toRawUTF8(), otherUser, otherGroup), 0);
            if (c.fileExists)
            {
                ASSERT_EQ(chown(file().getFullPathName().toRawUTF8(), otherUser, otherGroup), 0);
            }
        }

        const auto run = runInChildProcess([&] {
            if (root && !becomeOtherUser())
                return 2;
            SharedPropertiesFile properties(file(), -1);
            properties.setOwnValue("UI-Language", "fr");
            const bool first = properties.saveOwnChanges();
            properties.setOwnValue("Own", "1");
            return first && properties.saveOwnChanges() ? 0 : 1;
        });
        const auto what = "lock file 0" + juce::String(c.lockMode / 64) + juce::String(c.lockMode / 8 % 8)
                          + juce::String(c.lockMode % 8) + (c.fileExists ? "" : ", no file");
        EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.errorOutput;
        const auto log = juce::StringArray::fromLines(juce::String(run.errorOutput).trim());
        if (c.takesTurns)
        {
            EXPECT_TRUE(run.errorOutput.empty()) << what << "\n" << run.errorOutput;
        }
        else
        {
            EXPECT_EQ(log.size(), 1) << what << "\n" << run.errorOutput;
            EXPECT_EQ(log[0], file().getFullPathName() + ": cannot open the lock file " + lock
                                  + ": Permission denied; saves go on without taking turns with other instances");
        }

        const SharedPropertiesFile reread(file(), -1);
        EXPECT_EQ(reread.getValue("UI-Language"), "fr") << what;
        EXPECT_EQ(reread.getValue("Own"), "1") << what;
        EXPECT_EQ(reread.getValue("Foreign").length(), c.fileExists ? 5600 : 0) << what;
        EXPECT_EQ(modeOf(juce::File(lock)), int(c.lockMode)) << what;
    }
}

// A host closes its instances while another process holds the lock and is stopped: the first save waits for it
// and gives up, the others give up without waiting, and each says so. Once the lock is free, saves work again.
TEST_F(SharedPropertiesFileTest, ALockThatStaysHeldIsWaitedForOnce)
{
    write(settingsOfAbout5Kilobytes());
    const auto before = bytesIn(file());
    const auto path = file().getFullPathName(), lock = path + ".lock";
    StoppedLockHolder holder(lock.toStdString());
    ASSERT_TRUE(holder.holds());

    std::vector<std::unique_ptr<SharedPropertiesFile>> instances;
    for (int i = 0; i < 4; ++i)
    {
        instances.push_back(std::make_unique<SharedPropertiesFile>(file(), -1));
        instances.back()->setOwnValue("Instance" + juce::String(i), "1");
    }
    ::testing::internal::CaptureStderr();
    instances.clear(); // each saves as it goes
    const auto log = juce::StringArray::fromLines(juce::String(::testing::internal::GetCapturedStderr()).trim());
    ASSERT_EQ(log.size(), 4) << log.joinIntoString("\n");
    EXPECT_EQ(log[0], path + ": the settings are not saved: " + lock + " stayed locked for longer than 5000 ms");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(log[i], path + ": the settings are not saved: " + lock
                              + " is still locked by another process; it was not waited for again");
    EXPECT_TRUE(bytesIn(file()) == before);

    holder.resume();
    {
        SharedPropertiesFile properties(file(), -1);
        properties.setOwnValue("After", "1");
        EXPECT_TRUE(properties.saveOwnChanges());
    }
    EXPECT_EQ(SharedPropertiesFile(file(), -1).getValue("After"), "1");
}

// What a session writes is what earlier versions wrote, so that every version reads the others' files: the
// header, one value a line with an XML value on the line of its own, nothing else; a new file is made with the
// bits the file-creation mask leaves.
TEST_F(SharedPropertiesFileTest, ASessionWritesTheFileItAlwaysWrote)
{
    const auto mask = umask(022);
    {
        SharedPropertiesFile properties(file(), -1);
        properties.setOwnValue("UI-Language", juce::String(juce::CharPointer_UTF8("d\xc3\xa9")));
        juce::XmlElement xml("SETTINGS");
        xml.setAttribute("size", "0.5");
        properties.setOwnValue("Editor", xml);
        EXPECT_TRUE(properties.saveOwnChanges());
    }
    umask(mask);

    EXPECT_EQ(bytesIn(file()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                               "  <VALUE name=\"UI-Language\" val=\"d\xc3\xa9\"/>\n"
                               "  <VALUE name=\"Editor\"><SETTINGS size=\"0.5\"/></VALUE>\n"
                               "</PROPERTIES>\n");
    EXPECT_EQ(modeOf(file()), 0644);
    EXPECT_EQ(namesBeside(file()), juce::StringArray{ "Shared.prop" });
}

TEST_F(SharedPropertiesFileTest, ARewriteKeepsThePermissionBitsOfTheFile)
{
    for (const int mode : { 0600, 0400, 0444, 0640, 0664 })
    {
        write(settingsOfAbout5Kilobytes());
        ASSERT_EQ(chmod(file().getFullPathName().toRawUTF8(), mode_t(mode)), 0);
        {
            SharedPropertiesFile properties(file(), -1);
            properties.setOwnValue("UI-Language", "fr");
            EXPECT_TRUE(properties.saveOwnChanges()) << std::oct << mode;
        }
        EXPECT_EQ(modeOf(file()), mode) << std::oct << mode;
        EXPECT_EQ(SharedPropertiesFile(file(), -1).getValue("UI-Language"), "fr") << std::oct << mode;
        ASSERT_TRUE(file().deleteFile());
    }
}

// The user's own hidden files beside the properties file stay through saves, whether they are named as saves once
// named their temporary files or like the ones they make now.
TEST_F(SharedPropertiesFileTest, SavesLeaveTheUsersOwnHiddenFilesBesideIt)
{
    const auto folder = file().getParentDirectory();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto prefix = files::getTemporaryPrefix(folder.getFullPathName().toStdString(), "Shared.prop");
    juce::StringArray ownFiles { ".Shared.prop.original", ".Shared.prop.20261215", ".Shared.prop.previous",
                                 juce::String(prefix + "originalcopy") };
    for (const auto& name : ownFiles)
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText(name));
    auto expected = ownFiles;
    expected.add("Shared.prop");
    expected.sort(false);

    for (const char* language : { "fr", "de" }) // a new file, then a rewrite
    {
        SharedPropertiesFile properties(file(), -1);
        properties.setOwnValue("UI-Language", language);
        EXPECT_TRUE(properties.saveOwnChanges()) << language;
        EXPECT_EQ(namesBeside(file()), expected) << language;
    }
    for (const auto& name : ownFiles)
        EXPECT_EQ(folder.getChildFile(name).loadFileAsString(), name);
}

// A new properties file and its lock file take what any new file takes in their folder: its default ACL, here one
// that names a user and ignores the file-creation mask.
TEST_F(SharedPropertiesFileTest, ANewFileAndItsLockFileTakeTheBitsTheSystemGivesThem)
{
    const auto folder = file().getParentDirectory();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    ASSERT_TRUE(setDefaultAcl(folder.getFullPathName().toStdString(), defaultAclWithANamedUser()))
        << "the file system here keeps no ACL";
    const ScopedUmask mask(077);
    const auto touched = folder.getChildFile("touched").getFullPathName().toStdString();
    close(open(touched.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    ASSERT_EQ(modeOf(juce::File(touched)), 0660);

    SharedPropertiesFile properties(file(), -1);
    properties.setOwnValue("UI-Language", "fr");
    EXPECT_TRUE(properties.saveOwnChanges());
    for (const auto& written : { file(), file().withFileExtension("prop.lock") })
    {
        EXPECT_EQ(modeOf(written), 0660) << written.getFileName();
        EXPECT_EQ(aclOf(written.getFullPathName().toStdString()), aclOf(touched)) << written.getFileName();
    }
}

// Hosts that run plug-ins in processes of their own save the file at the same moments: each save takes what the
// others stored meanwhile, and none takes back a value it did not change.
TEST_F(SharedPropertiesFileTest, ProcessesThatSaveAtOnceKeepEachOthersValues)
{
    write(foreignFile("<VALUE name=\"UI-Language\" val=\"de\"/>"));
    constexpr int processes = 4, saves = 40;

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            close(start[1]);
            char go = 0;
            [[maybe_unused]] const auto ignored = read(start[0], &go, 1); // all begin together
            int failures = 0;
            SharedPropertiesFile properties(file(), -1);
            for (int s = 0; s < saves; ++s)
            {
                properties.setOwnValue("process" + juce::String(p) + "-" + juce::String(s), juce::String(s));
                failures += properties.saveOwnChanges() ? 0 : 1;
            }
            _exit(failures);
        }
        children.push_back(child);
    }
    close(start[0]);
    close(start[1]);

    for (const auto child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saves failed in a process";
    }
    const SharedPropertiesFile properties(file(), -1);
    int lost = 0;
    for (int p = 0; p < processes; ++p)
        for (int s = 0; s < saves; ++s)
            lost += properties.getValue("process" + juce::String(p) + "-" + juce::String(s)) == juce::String(s) ? 0 : 1;
    EXPECT_EQ(lost, 0) << "of " << processes * saves << " values";
    EXPECT_EQ(properties.getValue("UI-Language"), "de");
    EXPECT_EQ(properties.getBackupFile(), juce::File());
}
} // namespace
