#include "plugin/ManagedTestProcessor.h"

#include "foundation/EditingCore.h"
#include "processing/UntrustedXml.h"

#include <gtest/gtest.h>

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
} // namespace
