/*
 * Checks toCompactXml, which writes a juce::XmlElement or XmlDocument as a single line of XML with
 * little escaping. Each case is written, read back through parseUntrustedXml, and compared on its
 * attribute and text. The parsed element is then written again, and the result must be the same
 * text.
 */
#include "plugin/CompactXml.h"

#include "processing/UntrustedXml.h"

#include <gtest/gtest.h>

using namespace zolt;

namespace
{
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// What the framework's parser reads back is what was written, and writing that again gives the same text.
TEST(CompactXmlTest, WritesWhatTheParserReadsBackUnchangedWithoutInflatingIt)
{
    // A long run of non-ASCII UTF-8 characters, which must come out as the same bytes rather than
    // as character references.
    const juce::String nonAscii = juce::String::repeatedString(utf8("\xc3\xa9\xe6\xb7\xb7"), 700);
    // In these cases ampersand and less-than are escaped, greater-than only after ]] in text, and
    // the attribute takes single quotes when it holds more double quotes than single ones,
    // escaping the single ones as &apos;.
    const struct
    {
        const char* what;
        juce::String attribute; // the value of attribute "a"
        juce::String text;      // the element's text
        // The exact expected output; a carriage return in text becomes &#13;, while tabs, line
        // feeds and attribute line breaks stay raw.
        juce::String written;
    } cases[] = {
        { "plain", "1", "t", "<e a=\"1\">t</e>" },
        { "what XML needs escaped", "&<>", "&<>", "<e a=\"&amp;&lt;>\">&amp;&lt;></e>" },
        { "the end of a CDATA section in text", "]]>", "]]>", "<e a=\"]]>\">]]&gt;</e>" },
        { "double quotes", "\"x\"", "\"", "<e a='\"x\"'>\"</e>" },
        { "single quotes", "'x'", "'", "<e a=\"'x'\">'</e>" },
        { "both, more double ones", "\"\"'", "", "<e a='\"\"&apos;'/>" },
        { "tabs and line breaks as they are", "\t\n\r", "a\t\nb", "<e a=\"\t\n\r\">a\t\nb</e>" },
        { "a carriage return in text", "", "a\rb\r\n", "<e a=\"\">a&#13;b&#13;\n</e>" },
        { "characters outside ASCII as they are", nonAscii, nonAscii,
          "<e a=\"" + nonAscii + "\">" + nonAscii + "</e>" },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement element("e");
        element.setAttribute("a", c.attribute);
        // Empty text adds no text element, so that case is written as a self-closing tag.
        if (c.text.isNotEmpty())
            element.addTextElement(c.text);

        const auto written = toCompactXml(element);
        EXPECT_EQ(written, c.written) << c.what;
        const auto read = parseUntrustedXml(written);
        ASSERT_NE(read, nullptr) << c.what;
        EXPECT_EQ(read->getStringAttribute("a"), c.attribute) << c.what;
        EXPECT_EQ(read->getAllSubText(), c.text) << c.what;
        // Writing the parsed element again must give identical text.
        EXPECT_EQ(toCompactXml(*read), written) << c.what;
    }
}

TEST(CompactXmlTest, NestedElementsKeepTheirOrderOnOneLine)
{
    const auto document = juce::XmlDocument::parse("<?xml version=\"1.0\"?>\n<a x='1'>\n  <b/>\n  <!-- c -->\n  "
                                                   "<c y=\"2\" z=\"3\">t<![CDATA[<u>]]></c>\n</a>\n");
    ASSERT_NE(document, nullptr);
    // The declaration, the comment and the whitespace-only text are dropped, the CDATA content
    // joins the text and is escaped, and x is requoted with double quotes.
    EXPECT_EQ(toCompactXml(*document), "<a x=\"1\"><b/><c y=\"2\" z=\"3\">t&lt;u></c></a>");
}
} // namespace
