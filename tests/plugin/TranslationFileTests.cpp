/*
 * Tests how the wrapper reads translation files: installTranslations reads a file and makes the
 * result the framework's current mappings, and readTranslations returns the text it read.
 * Well-formed files must give what the framework's own parser gives for the same text. Damaged,
 * huge and non-UTF-8 files are checked against fixed pairs and country-code counts. One test
 * checks the byte limit, and another checks that FIFOs, devices and links to them yield nothing.
 * Each test writes into its own temporary folder.
 */
#include "plugin/ProcessorWrapper.h"

#include "foundation/Localization.h"
#include "foundation/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace zolt;
using namespace zolt::testing;

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens the mappings into pairs in the order the string map holds them; a null pointer, which
// getCurrentMappings returns when nothing is installed, gives an empty list.
Pairs pairsOf(const juce::LocalisedStrings* mappings)
{
    Pairs pairs;
    if (mappings == nullptr)
        return pairs;
    const auto& keys = mappings->getMappings().getAllKeys();
    // Keys and values are parallel arrays of the same map, so index i pairs them.
    const auto& values = mappings->getMappings().getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        pairs.emplace_back(keys[i].toStdString(), values[i].toStdString());
    return pairs;
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps every byte, so CR, NUL and non-UTF-8 bytes reach the file unchanged; the
    // temporary stream flushes and closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string repeated(const std::string& text, int count)
{
    std::string result;
    // Reserving the final size avoids repeated regrowth in the 200,000- and 340,000-repeat cases.
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

std::string utf16(const std::u16string& text, bool bigEndian)
{
    // After the byte-order mark for the chosen order, each 16-bit unit becomes two bytes: unit
    // 0x0048 is written 00 48 big-endian and 48 00 little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text)
    {
        // Units are written one at a time, so a surrogate pair stays a pair and a lone surrogate
        // stays lone.
        const auto high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

class TranslationFileTest : public ::testing::Test
{
protected:
    // A destructor runs even when an ASSERT ends a test early, so every test finishes by
    // installing from an empty File instead of leaving its own file current.
    ~TranslationFileTest() override { ProcessorWrapper::installTranslations(juce::File()); }

    TemporaryFolder temporary;
};

// Files the framework's own reader reads without fault: ours gives the same language, codes and pairs, in
// the same order.
TEST_F(TranslationFileTest, WellFormedFilesGiveWhatTheFrameworkGives)
{
    const char* const texts[] = {
        "language: German\ncountries: de at ch\n\"Show tooltips\" = \"Tooltips anzeigen\"\n\"Mix\" = \"Mischung\"\n",
        "// a comment\n  \t\"Indented\" = \"Eingerückt\"   \r\n\"Windows\" = \"CR LF\"\r\n\"Mac\" = \"CR\"\r",
        "\"Quote \\\"inside\\\"\" = \"Zitat \\\"innen\\\"\"\n\"it\\'s\" = \"tab\\there\\r\\nnew line\"\n",
        "\"a\\\\\"b\" = \"backslash \\\\n then n\"\n\"\\\\\\\"\" = \"\\\\'\\\\t\"\n\"unknown \\q\" = \"stays\"\n",
        "\"Twice\" = \"first\"\n\"Other\" = \"x\"\n\"Twice\" = \"second\"\n",
        "\"\" = \"empty key\"\n\"empty translation\" = \"\"\n\"kept\"=\"yes\" trailing words \"and quotes\"\n",
        "\"no equals sign\" \"needed\"\n\"key\" junk \"value\" more\n",
        "LANGUAGE:  Français  \nCountries: fr \"be lu\"  ch\t mc\ncountries:\ncountries: ca\n\"Room\" = \"Pièce\"\n",
        "language: Japanese\n\"Plate\" = \"プレート\"\n\"Hall\" = \"ホール 🎵\"\n",
    };
    // One path is reused, and each write replaces the previous text before it is installed.
    const auto path = temporary.path + "/Test_de.loc";
    for (const char* text : texts)
    {
        writeBytes(path, text);
        ProcessorWrapper::installTranslations(juce::File(path));
        const auto* ours = juce::LocalisedStrings::getCurrentMappings();
        ASSERT_NE(ours, nullptr);
        // The framework parses the same text decoded as UTF-8; false keeps key matching
        // case-sensitive.
        const juce::LocalisedStrings framework(juce::String::fromUTF8(text), false);
        EXPECT_EQ(pairsOf(ours), pairsOf(&framework)) << text;
        EXPECT_EQ(ours->getLanguageName(), framework.getLanguageName()) << text;
        EXPECT_EQ(ours->getCountryCodes(), framework.getCountryCodes()) << text;
    }
    // The Japanese text is the last one installed, so the project's translate function must find
    // its entry.
    EXPECT_EQ(localization::translate("Plate"), "プレート"); // what the hook looks up
}

// Files that made the framework read out of bounds or take seconds, and texts that are not UTF-8: each is
// read through the wrapper, within its bytes (the sanitizer run checks that) and in time linear in them.
TEST_F(TranslationFileTest, DamagedAndHostileFilesGiveOnlyTheirWholeEntries)
{
    // Builds 4,096 entries whose keys share their first 240 characters and differ only in a
    // numeric suffix from 0 to 4095; the expected pairs keep file order.
    std::string sharedPrefix;
    Pairs sharedPrefixPairs;
    for (int i = 0; i < 4096; ++i)
    {
        sharedPrefixPairs.emplace_back(std::string(240, 'p') + std::to_string(i), "v");
        sharedPrefix += "\"" + sharedPrefixPairs.back().first + "\" = \"v\"\n";
    }

    const struct
    {
        const char* name;
        std::string bytes;
        Pairs expected;
        // Codes expected after reading, duplicates included: 80,000 lines of "countries: a" must
        // give 80,000.
        int countries = 0;
    } cases[] = {
        { "a quoted text alone", "\"Level Meter\"", {} },
        { "a quoted text and a line break", "\"a\"\n", {} },
        { "a key and an unclosed translation", "\"a\" = \"b\n\"c\" = \"d\"\n", { { "c", "d" } } },
        { "an unclosed key", "\"a\n\"\n\"", {} },
        { "a key with no translation", "\"a\" = \n", {} },
        { "an escaped closing quote", "\"a\" = \"b\\\"\n", {} },
        { "only a byte-order mark", "\xEF\xBB\xBF", {} },
        { "a byte-order mark before the entries", "\xEF\xBB\xBF\"a\" = \"b\"\n", { { "a", "b" } } },
        { "UTF-16, little-endian",
          utf16(u"\"Hall\" = \"Salle\"\r\n\"Note\" = \"\U0001F3B5\"", false),
          { { "Hall", "Salle" }, { "Note", "\U0001F3B5" } } },
        { "UTF-16, big-endian, odd length", utf16(u"\"Hall\" = \"Halle\"\n", true) + "\"", { { "Hall", "Halle" } } },
        { "UTF-16 with a lone surrogate", utf16(u"\"x\" = \"\xD800y\"\n", false), { { "x", "\uFFFDy" } } },
        { "UTF-16, only its byte-order mark", "\xFF\xFE", {} },
        { "Windows-1252", "\"Gr\xFC\xDF\x65\" = \"\x80 5\"\n", { { "Grüße", "€ 5" } } },
        { "an overlong form of a quote", "\"a\xC0\xA2\" = \"b\"\n", { { "aÀ¢", "b" } } },
        { "a UTF-8 sequence cut short at the end", "\"a\" = \"b\"\n\"\xE2\x82", { { "a", "b" } } },
        { "a NUL character", std::string("\"a\" = \"b\"\n\0\"c\" = \"d\"\n", 20), { { "a", "b" } } },
        { "200,000 escaped quotes in one key",
          "\"" + repeated("\\\"", 200000) + "\" = \"x\"\n",
          { { std::string(200000, '"'), "x" } } },
        { "4,096 keys sharing 240 characters", sharedPrefix, sharedPrefixPairs },
        { "80,000 lines of country codes", repeated("countries: a\n", 80000), {}, 80000 },
        { "340,000 codes on one line", "countries: " + repeated("a  ", 340000) + "\n", {}, 340000 },
    };
    const auto path = temporary.path + "/Test_de.loc";
    for (const auto& c : cases)
    {
        writeBytes(path, c.bytes);
        ProcessorWrapper::installTranslations(juce::File(path));
        const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
        ASSERT_NE(mappings, nullptr) << c.name;
        EXPECT_EQ(pairsOf(mappings), c.expected) << c.name;
        // Any failure message names the case, since every case uses the same path.
        EXPECT_EQ(mappings->getCountryCodes().size(), c.countries) << c.name;
    }
}

// A file over the byte limit is cut after its last whole line, even when the limit falls inside a character:
// the text read is still taken for UTF-8.
TEST_F(TranslationFileTest, AFileCutInsideACharacterStaysUtf8)
{
    const auto limit = static_cast<std::size_t>(ProcessorWrapper::maximumTranslationBytes);
    std::string entries;
    // Entries are added until the text is 1,000 bytes past the limit, so the cut always falls
    // inside them.
    for (int i = 0; entries.size() < limit + 1000; ++i)
        entries += "\"Grüße " + std::to_string(i) + "\" = \"" + repeated("ü", 50) + "\"\n";
    std::size_t padding = 2; // a comment line before the entries puts the first byte of a "ü" last
    // The padding line adds exactly padding bytes ahead of the entries, so entry byte
    // limit-1-padding lands at file offset limit-1, the last byte the limit allows.
    while (entries[limit - 1 - padding] != '\xC3')
        ++padding;
    const auto path = temporary.path + "/Test_de.loc";
    writeBytes(path, std::string(padding - 1, '#') + "\n" + entries);

    ProcessorWrapper::installTranslations(juce::File(path));
    const auto pairs = pairsOf(juce::LocalisedStrings::getCurrentMappings());
    ASSERT_FALSE(pairs.empty());
    // The first entry must come through whole.
    EXPECT_EQ(pairs.front(), std::make_pair(std::string("Grüße 0"), repeated("ü", 50)));
    EXPECT_EQ(pairs.back().second, repeated("ü", 50)); // the last whole line
    const auto read = ProcessorWrapper::readTranslations(juce::File(path));
    // Once trailing whitespace is trimmed, the read text must end on a closing quote and stay
    // within the limit in UTF-8 bytes.
    EXPECT_TRUE(read.trimEnd().endsWith("\""));
    EXPECT_LE(read.getNumBytesAsUTF8(), limit);
}

// Only a regular file is read, also behind a symbolic link: a FIFO would hang the host, a device would feed it
// without end. Neither gives translations.
TEST_F(TranslationFileTest, OnlyRegularFilesAreRead)
{
    const auto root = temporary.path;
    writeBytes(root + "/regular.loc", "\"Mix\" = \"Mischung\"\n");
    // mkfifo returns 0 on success; if it fails, the test stops before any link to the FIFO is
    // made.
    ASSERT_EQ(mkfifo((root + "/fifo.loc").c_str(), 0600), 0);
    std::filesystem::create_symlink(root + "/regular.loc", root + "/link-to-regular.loc");
    std::filesystem::create_symlink(root + "/fifo.loc", root + "/link-to-fifo.loc");
    // The links to devices check that the target's type is what counts, not the type of the link
    // itself.
    std::filesystem::create_symlink("/dev/zero", root + "/link-to-zero.loc");
    std::filesystem::create_symlink("/dev/urandom", root + "/link-to-urandom.loc");

    const struct
    {
        std::string path;
        Pairs expected;
    } cases[] = {
        { root + "/link-to-regular.loc", { { "Mix", "Mischung" } } },
        { root + "/fifo.loc", {} },
        { root + "/link-to-fifo.loc", {} },
        { "/dev/zero", {} },
        { root + "/link-to-zero.loc", {} },
        { root + "/link-to-urandom.loc", {} },
    };
    for (const auto& c : cases)
    {
        ProcessorWrapper::installTranslations(juce::File(c.path));
        EXPECT_EQ(pairsOf(juce::LocalisedStrings::getCurrentMappings()), c.expected) << c.path;
        // readTranslations must return empty text exactly where no pairs are expected, so nothing
        // is read from a FIFO or a device at all.
        EXPECT_EQ(ProcessorWrapper::readTranslations(juce::File(c.path)).isEmpty(), c.expected.empty()) << c.path;
    }
}
} // namespace
