#include "processing/UntrustedXml.h"

#include "foundation/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>

namespace zolt
{
namespace
{
juce::String nested(int depth)
{
    return juce::String::repeatedString("<e>", depth) + juce::String::repeatedString("</e>", depth);
}

TEST(UntrustedXmlTest, PresetDocumentsPassAndWhatTheParserCannotFinishIsRefused)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };
    const Case cases[] = {
        { "a preset file as written",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Preset>\n  <ParameterSettings processor-id=\"f7b6\">\n"
          "    <Parameter id=\"0\" unit=\"dB\" value=\"-6.5\" name=\"Dry Level\"/>\n  </ParameterSettings>\n"
          "  <CustomData/>\n</Preset>\n",
          true },
        { "comments and instructions around the root", "<?pi x?><!-- a --> <a/> <!-- b --><?pi?>\n", true },
        { "text, comments and CDATA inside", "<a>t<!-- c -->u<![CDATA[<?x?>&]]>v<b x='1' y=\"2\" /></a>", true },
        { "predefined entities and character references",
          "<a b=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x1F600;\">&amp;&#65;</a>", true },
        { "text outside ASCII", juce::String(juce::CharPointer_UTF8("<a w=\"\xc3\xa4\">Gr\xc3\xb6\xc3\x9f" "e</a>")), true },
        { "a document type that defines nothing", "<!DOCTYPE Preset SYSTEM \"x.dtd\"><Preset>&name;</Preset>", true },
        { "nesting 64 deep", nested(64), true },

        { "an instruction inside an element, text after it", "<a><?\?>u", false },
        { "the same with a close tag and a blank", "<a> <?x?>u</a>", false },
        { "an instruction inside an element", "<a><?x?></a>", false },
        { "entities defined in terms of themselves", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>", false },
        { "a document type with markup", "<!DOCTYPE a <!ENTITY e \"x\">><a>&e;</a>", false },
        { "nesting 65 deep", nested(65), false },
        { "nesting a million deep", nested(1000000), false },
        { "a reference without its semicolon", "<a b=\"&amp\"/>", false },
        { "a reference to character 0", "<a>&#0;</a>", false },
        { "a reference to a surrogate", "<a>&#xD800;</a>", false },
        { "a reference beyond Unicode", "<a>&#x110000;</a>", false },
        { "a reference without digits", "<a>&#;</a>", false },
        { "an ampersand before markup", "<a>&<b/>;</a>", false },
        { "a close tag of another element", "<a></b>", false },
        { "an element that is not closed", "<a><b></b>", false },
        { "a start tag that is not closed", "<a", false },
        { "an attribute without quotes", "<a b=1/>", false },
        { "attributes without a blank between them", "<a b='1'c='2'/>", false },
        { "an attribute value that does not end", "<a b='1/>", false },
        { "a comment that does not end", "<a><!-- c</a>", false },
        { "a CDATA section that does not end", "<a><![CDATA[x</a>", false },
        { "text before the root", "text<a/>", false },
        { "text after the root", "<a/>text", false },
        { "two roots", "<a/><b/>", false },
        { "no root", " <!-- only a comment --> ", false },
        { "nothing", "", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(isAcceptedXml(c.text), c.accepted) << c.what;
        // What passes, the parser reads to the end: it gives the root element.
        EXPECT_EQ(parseUntrustedXml(c.text) != nullptr, c.accepted) << c.what;
    }
}

// Text made from bytes that are not UTF-8 (as the framework makes the clipboard's text) keeps them as they are,
// and the framework steps over a sequence's announced length without looking. Such text is refused before it is
// walked, wherever the bytes are; well-formed text outside ASCII passes.
TEST(UntrustedXmlTest, TextThatIsNotWellFormedUtf8IsRefusedWithoutReadingPastIt)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        { "two, three and four-byte sequences in a value, a comment, CDATA and text",
          "<a n=\"\xE2\x82\xAC\"><!-- \xF0\x9F\x98\x80 --><![CDATA[\xC3\xA4]]>\xF4\x8F\xBF\xBF</a>", true },

        { "a lead byte ending an attribute value", "<a b=\"\xFF", false },
        { "a four-byte lead ending the text", "<a>\xF0", false },
        { "a sequence cut short at the end", "<a>\xF4\x8F\xBF", false },
        { "a lead byte ending a name", "<a\xF8", false },
        { "a lead byte ending a comment", "<a><!-- \xFC", false },
        { "a lead byte ending a CDATA section", "<a><![CDATA[\xF5", false },
        { "a lead byte ending an instruction", "<?x \xFE", false },
        { "a lead byte ending a document type", "<!DOCTYPE a \xF7", false },
        { "a lead byte after the root", "<a/>\xF0", false },

        { "in an attribute value", "<a b=\"\xFF\"/>", false },
        { "in text", "<a>x\xFEy</a>", false },
        { "in a name", "<a\xC3/>", false },
        { "in a comment", "<a><!-- \xF8 --></a>", false },
        { "in a CDATA section", "<a><![CDATA[\xF5]]></a>", false },
        { "in an instruction", "<?x \xFF?><a/>", false },
        { "in a document type", "<!DOCTYPE a \xF0><a/>", false },
        { "a lone continuation byte", "<a>\x80</a>", false },
        { "a continuation byte too many", "<a>\xC3\xA4\xA4</a>", false },
        { "an overlong '/'", "<a>\xC0\xAF</a>", false },
        { "an overlong three-byte form", "<a>\xE0\x80\xAF</a>", false },
        { "a surrogate", "<a>\xED\xA0\x80</a>", false },
        { "beyond U+10FFFF", "<a>\xF4\x90\x80\x80</a>", false },
    };
    // Blanks before the root shift the text's end across the rounding of the string's allocation to four
    // bytes: in one of the four, a read past the end leaves the allocation.
    for (int blanks = 0; blanks < 4; ++blanks)
        for (const auto& c : cases)
        {
            const auto bytes = std::string(size_t(blanks), ' ') + c.bytes;
            const auto text = juce::String::fromUTF8(bytes.data(), int(bytes.size()));
            EXPECT_EQ(isAcceptedXml(text), c.accepted) << c.what << ", " << blanks << " blanks";
            EXPECT_EQ(parseUntrustedXml(text) != nullptr, c.accepted) << c.what << ", " << blanks << " blanks";
        }
}

// Whatever passes parses in well under a second: the text, the references in one attribute value and the
// attributes are bounded. A text at a bound passes, one past it does not.
TEST(UntrustedXmlTest, TheTextItsReferencesAndItsAttributesAreBounded)
{
    const auto attributeWith = [](int references) {
        return "<a b=\"" + juce::String::repeatedString("&amp;", references) + "\"/>";
    };
    const auto attributes = [](int count) {
        juce::MemoryOutputStream text;
        text << "<a";
        for (int i = 0; i < count; ++i)
            text << " a" << juce::String::toHexString(i) << "=''";
        text << "/>";
        return text.toString();
    };
    const auto bytes = [](int count) { // a whole document of that many UTF-8 bytes
        return "<a>" + juce::String::repeatedString("x", count - 7) + "</a>";
    };
    const auto translatedPreset = [] { // 93 parameters whose names the writer stored as character references
        juce::MemoryOutputStream text;
        text << "<Preset><ParameterSettings preset-name=\"" << juce::String::repeatedString("&#x6df7;", 200) << "\">";
        for (int id = 0; id < 93; ++id)
            text << "<Parameter id=\"" << id << "\" unit=\"&#x79d2;\" value=\"1\" name=\""
                 << juce::String::repeatedString("&#x6df7;&#x97ff;", 6) << "\"/>";
        text << "</ParameterSettings><CustomData/></Preset>";
        return text.toString();
    };

    const struct
    {
        const char* what;
        juce::String text;
        bool accepted;
    } cases[] = {
        { "a preset of 93 translated parameter names", translatedPreset(), true },
        { "1024 references in one attribute", attributeWith(maximumReferencesInAttribute), true },
        { "1025 references in one attribute", attributeWith(maximumReferencesInAttribute + 1), false },
        { "320,000 references in one attribute", attributeWith(320000), false },
        { "the same in text, within the size", "<a>" + juce::String::repeatedString("&amp;", 200000) + "</a>", true },
        { "5 MB of references in text", "<a>" + juce::String::repeatedString("&amp;", 1000000) + "</a>", false },
        { "4096 attributes", attributes(maximumXmlAttributes), true },
        { "4097 attributes", attributes(maximumXmlAttributes + 1), false },
        { "a text of the largest size", bytes(maximumXmlBytes), true },
        { "a text one byte larger", bytes(maximumXmlBytes + 1), false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(isAcceptedXml(c.text), c.accepted) << c.what;
        EXPECT_EQ(parseUntrustedXml(c.text) != nullptr, c.accepted) << c.what;
    }

    // A file larger than the bound is refused; no more than one byte beyond the bound is read.
    juce::TemporaryFile file;
    ASSERT_TRUE(file.getFile().replaceWithText(bytes(maximumXmlBytes)));
    EXPECT_NE(parseUntrustedXml(file.getFile()), nullptr);
    ASSERT_TRUE(file.getFile().replaceWithText(bytes(maximumXmlBytes + 1)));
    EXPECT_EQ(parseUntrustedXml(file.getFile()), nullptr);
    EXPECT_EQ(parseUntrustedXml(juce::File("/nowhere/missing.xml")), nullptr);
}

// A file is read only when it is a regular file, and never beyond the limit, whatever size it claims: a FIFO
// would block a plain read for good, a device would feed it without end.
TEST(UntrustedXmlTest, OnlyTheWholeOfARegularFileIsParsed)
{
    testing::TemporaryFolder temporary;
    const auto& root = temporary.path;
    temporary.write("preset.xml", "<Preset/>");
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(root + "/preset.xml", root + "/link-to-preset");
    std::filesystem::create_symlink(root + "/fifo", root + "/link-to-fifo");
    std::filesystem::create_symlink("/dev/zero", root + "/link-to-zero");
    std::filesystem::create_symlink("/dev/urandom", root + "/link-to-urandom");

    using files::FileRead;
    const struct
    {
        std::string path;
        FileRead result;
        bool parsed;
    } cases[] = {
        { root + "/preset.xml", FileRead::complete, true },
        { root + "/link-to-preset", FileRead::complete, true },
        { root + "/fifo", FileRead::notRegularFile, false },
        { root + "/link-to-fifo", FileRead::notRegularFile, false },
        { "/dev/zero", FileRead::notRegularFile, false },
        { "/dev/urandom", FileRead::notRegularFile, false },
        { root + "/link-to-zero", FileRead::notRegularFile, false },
        { root + "/link-to-urandom", FileRead::notRegularFile, false },
        { root, FileRead::notRegularFile, false },
        { root + "/missing.xml", FileRead::missing, false },
        { "/proc/self/status", FileRead::complete, false }, // claims 0 bytes and has more, which is no XML
    };
    for (const auto& c : cases)
    {
        const juce::File file(c.path);
        auto result = FileRead::unreadable;
        const auto text = readUntrustedXmlText(file, result);
        EXPECT_EQ(result, c.result) << c.path;
        EXPECT_EQ(text.isNotEmpty(), c.result == FileRead::complete) << c.path;
        EXPECT_EQ(parseUntrustedXml(file) != nullptr, c.parsed) << c.path;
    }

    // Nothing but a UTF-8 byte-order mark: empty text, and nothing read past the file's bytes.
    std::ofstream(root + "/mark.xml", std::ios::binary) << "\xEF\xBB\xBF";
    auto result = FileRead::unreadable;
    EXPECT_TRUE(readUntrustedXmlText(juce::File(root + "/mark.xml"), result).isEmpty());
    EXPECT_EQ(result, FileRead::complete);
}

TEST(UntrustedXmlTest, MutatedPresetsAreRefusedOrParsedToTheEnd)
{
    // A preset with everything the check has to follow, damaged again and again with the pieces of markup
    // that lead the parser astray. Each text is either refused, or the parser gives its root element; a
    // text that made the parser loop would never let this test finish.
    const juce::String preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n<Preset>\n"
                                "  <ParameterSettings processor-id=\"f7b6dc38-01f9-4cf9-90d43e47b3913e80\" "
                                "preset-name=\"Warm &amp; wide\">\n"
                                "    <Parameter id=\"0\" unit=\"dB\" value=\"-6.5\" name=\"Dry Level\"/>\n"
                                "    <Parameter id=\"1\" unit=\"\" value=\"1.0\" name='Dry Mute'/>\n"
                                "  </ParameterSettings>\n  <CustomData><curve binaryData=\"AQID\"/>"
                                "<![CDATA[x]]></CustomData>\n</Preset>\n";
    ASSERT_TRUE(isAcceptedXml(preset));

    const char* const pieces[] = { "<?",  "?>",   "<!--", "-->",     "<![CDATA[", "]]>", "<",  ">",
                                   "</",  "/>",   "&",    ";",       "&#",        "\"",  "'",  "=",
                                   "<a>", "</a>", "<?x?>u", "&e;", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]>", " " };
    std::mt19937 random(23);
    const auto below = [&random](int n) { return int(random() % unsigned(n)); };

    int accepted = 0;
    for (int i = 0; i < 5000; ++i)
    {
        auto text = preset;
        for (int n = 1 + below(3); n > 0; --n)
        {
            const int at = below(text.length() + 1);
            switch (below(4))
            {
                case 0: text = text.substring(0, at) + pieces[below(int(std::size(pieces)))] + text.substring(at); break;
                case 1: text = text.substring(0, at) + text.substring(at + 1 + below(8)); break;
                case 2: text = text.substring(0, at) + text.substring(below(text.length())); break;
                default: text = text.substring(0, at) + juce::String::charToString(juce::juce_wchar(1 + below(127))) + text.substring(at); break;
            }
        }
        if (!isAcceptedXml(text))
            continue;
        ++accepted;
        EXPECT_NE(parseUntrustedXml(text), nullptr) << text;
    }
    EXPECT_GT(accepted, 200);
}
} // namespace
} // namespace zolt
