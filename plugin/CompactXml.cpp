/*
 * Serialises an XmlElement tree on one line. toCompactXml streams into memory through
 * writeElement, which recurses over child elements. writeElement hands text elements to writeText
 * and attribute values to writeAttributeValue, and those two escape only a few characters.
 */
#include "plugin/CompactXml.h"

namespace zolt
{
namespace
{
void writeAttributeValue(juce::MemoryOutputStream& out, const juce::String& value)
{
    int doubleQuotes = 0;
    int singleQuotes = 0;
    for (auto p = value.getCharPointer(); !p.isEmpty(); ++p)
    {
        doubleQuotes += *p == '"' ? 1 : 0;
        singleQuotes += *p == '\'' ? 1 : 0;
    }
    // The value is delimited by the quote it holds fewer of, with the double quote used on a tie.
    // Example: say "hi" holds two double quotes and no single ones, so it is written in single
    // quotes and its double quotes stay unescaped.
    const juce::juce_wchar quote = doubleQuotes > singleQuotes ? '\'' : '"';

    out << (quote == '"' ? "\"" : "'");
    for (auto p = value.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '&')
            out << "&amp;";
        else if (c == '<')
            out << "&lt;";
        else if (c == quote)
            out << (quote == '"' ? "&quot;" : "&apos;");
        else
            out.appendUTF8Char(c);
    }
    out << (quote == '"' ? "\"" : "'");
}

void writeText(juce::MemoryOutputStream& out, const juce::String& text)
{
    juce::juce_wchar previous = 0;
    juce::juce_wchar beforePrevious = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '&')
            out << "&amp;";
        else if (c == '<')
            out << "&lt;";
        else if (c == '>' && previous == ']' && beforePrevious == ']')
            out << "&gt;";
        else if (c == '\r')
            out << "&#13;";
        else
            out.appendUTF8Char(c);
        // The two previous characters are tracked so that only a ">" ending "]]>" is escaped; a
        // lone ">" is written as it is.
        beforePrevious = previous;
        previous = c;
    }
}

void writeElement(juce::MemoryOutputStream& out, const juce::XmlElement& element)
{
    if (element.isTextElement())
    {
        writeText(out, element.getText());
        return;
    }

    out << "<" << element.getTagName();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        out << " " << element.getAttributeName(i) << "=";
        writeAttributeValue(out, element.getAttributeValue(i));
    }
    // An element with no child elements closes itself, as in <a x="1"/>.
    if (element.getFirstChildElement() == nullptr)
    {
        out << "/>";
        return;
    }
    out << ">";
    for (auto* child : element.getChildIterator())
        writeElement(out, *child);
    out << "</" << element.getTagName() << ">";
}
} // namespace

juce::String toCompactXml(const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    writeElement(out, element);
    return out.toUTF8();
}
} // namespace zolt
