#include "processing/UntrustedXml.h"

#include "foundation/TextDecoding.h"

#include <cstdint>
#include <cstring>

namespace zolt
{
namespace
{
// A recursive-descent reader of the accepted subset. It walks the text with the same character pointer
// as the framework's parser, which steps over a sequence's announced length without looking: given
// well-formed UTF-8 only, it never reads past the terminating zero.
class XmlChecker
{
public:
    explicit XmlChecker(const juce::String& text) : p(text.getCharPointer()) {}

    bool checkDocument()
    {
        skipMisc();
        if (startsWith("<!DOCTYPE"))
        {
            // Only a document type without an internal subset: the parser takes entity definitions from
            // the subset alone (it reads no files when it parses text), and ends the declaration at the
            // first '>' whatever quotes there are.
            for (p += 9; *p != '>'; ++p)
                if (*p == 0 || *p == '<' || *p == '[' || *p == ']')
                    return false;
            ++p;
            skipMisc();
        }
        if (*p != '<' || !isNameCharacter(p[1]))
            return false;
        if (!checkElement(1))
            return false;
        skipMisc();
        return *p == 0;
    }

private:
    static bool isSpace(juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // What the framework's parser takes for a character of a name.
    static bool isNameCharacter(juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith(const char* text) const
    {
        return juce::CharacterFunctions::compareUpTo(p, juce::CharPointer_ASCII(text), (int)std::strlen(text)) == 0;
    }

    void skipSpace()
    {
        while (isSpace(*p))
            ++p;
    }

    // At an opening, moves past the next occurrence of its terminator; false when the text is not at
    // the opening or ends before the terminator.
    bool skipMarkup(const char* opening, const char* terminator)
    {
        if (!startsWith(opening))
            return false;
        p += (int)std::strlen(opening);
        return skipPast(terminator);
    }

    // Moves past the next occurrence of the terminator; false when the text ends first.
    bool skipPast(const char* terminator)
    {
        const auto index = p.indexOf(juce::CharPointer_ASCII(terminator));
        if (index < 0)
            return false;
        p += index + (int)std::strlen(terminator);
        return true;
    }

    // White space, comments and processing instructions (the XML declaration among them) around the root
    // element. Stops at anything else, also at a comment or instruction that does not end.
    void skipMisc()
    {
        for (;;)
        {
            skipSpace();
            const auto start = p;
            if (startsWith("<!--") ? skipMarkup("<!--", "-->") : skipMarkup("<?", "?>"))
                continue;
            p = start;
            return;
        }
    }

    bool readName(juce::CharPointer_UTF8& start, int& length)
    {
        start = p;
        length = 0;
        while (isNameCharacter(*p))
        {
            ++p;
            ++length;
        }
        return length > 0;
    }

    // &name; or &#decimal; or &#xhex; naming a Unicode scalar value. With no entity defined (a document
    // type with a subset is refused), the parser turns a name other than the five predefined ones into
    // the name itself.
    bool checkReference()
    {
        ++p; // '&'
        if (*p != '#')
        {
            juce::CharPointer_UTF8 name = p;
            int length = 0;
            if (!readName(name, length) || *p != ';')
                return false;
            ++p;
            return true;
        }
        ++p;
        const bool hex = *p == 'x';
        if (hex)
            ++p;
        std::uint32_t code = 0;
        int digits = 0;
        for (; *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue(*p)
                                  : (*p >= '0' && *p <= '9' ? int(*p - '0') : -1);
            if (digit < 0 || digits >= 8)
                return false;
            code = code * (hex ? 16u : 10u) + std::uint32_t(digit);
        }
        ++p; // ';'
        return digits > 0 && code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
    }

    bool checkAttributeValue()
    {
        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        for (int references = 0;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '&')
            {
                if (++references > maximumReferencesInAttribute || !checkReference())
                    return false;
                continue;
            }
            ++p;
        }
    }

    // An element from its '<' on, with everything inside it.
    bool checkElement(int depth)
    {
        if (depth > maximumXmlDepth)
            return false;

        ++p; // '<'
        juce::CharPointer_UTF8 name = p;
        int nameLength = 0;
        if (!readName(name, nameLength))
            return false;

        for (;;)
        {
            const bool spaced = isSpace(*p);
            skipSpace();
            if (startsWith("/>"))
            {
                p += 2;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                break;
            }
            juce::CharPointer_UTF8 attribute = p;
            int attributeLength = 0;
            if (!spaced || !readName(attribute, attributeLength) || ++attributes > maximumXmlAttributes)
                return false;
            skipSpace();
            if (*p != '=')
                return false;
            ++p;
            skipSpace();
            if (!checkAttributeValue())
                return false;
        }

        // Content up to the matching close tag.
        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            if (c == '&')
            {
                if (!checkReference())
                    return false;
                continue;
            }
            if (c != '<')
            {
                ++p;
                continue;
            }
            if (startsWith("<!--"))
            {
                if (!skipMarkup("<!--", "-->"))
                    return false;
                continue;
            }
            if (startsWith("<![CDATA["))
            {
                if (!skipMarkup("<![CDATA[", "]]>"))
                    return false;
                continue;
            }
            if (startsWith("</"))
            {
                p += 2;
                juce::CharPointer_UTF8 closeName = p;
                int closeLength = 0;
                if (!readName(closeName, closeLength) || closeLength != nameLength
                    || juce::CharacterFunctions::compareUpTo(closeName, name, nameLength) != 0)
                    return false;
                skipSpace();
                if (*p != '>')
                    return false;
                ++p;
                return true;
            }
            if (!isNameCharacter(p[1]) || !checkElement(depth + 1))
                return false;
        }
    }

    juce::CharPointer_UTF8 p;
    int attributes = 0;
};
} // namespace

bool isAcceptedXml(const juce::String& text)
{
    // The bytes as the string holds them: a string made from bytes that are not UTF-8 keeps them.
    const auto bytes = text::getBytes(text);
    return bytes.size() <= size_t(maximumXmlBytes) && text::isWellFormedUtf8(bytes)
           && XmlChecker(text).checkDocument();
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml(const juce::String& text)
{
    if (!isAcceptedXml(text))
        return nullptr;
    return juce::XmlDocument::parse(text);
}

juce::String readUntrustedXmlText(const juce::File& file, files::FileRead& result)
{
    std::string bytes;
    result = files::readRegularFile(file.getFullPathName().toStdString(), std::size_t(maximumXmlBytes), bytes);
    if (result != files::FileRead::complete)
        return {};
    return text::decodeText(bytes);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml(const juce::File& file)
{
    files::FileRead result;
    const auto text = readUntrustedXmlText(file, result);
    return result == files::FileRead::complete ? parseUntrustedXml(text) : nullptr;
}
} // namespace zolt
