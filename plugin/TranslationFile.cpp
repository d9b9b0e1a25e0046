#include "plugin/TranslationFile.h"

#include <string>
#include <unordered_map>

namespace zolt::translations
{
namespace
{
void appendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80)
        text += static_cast<char>(c);
    else if (c < 0x800)
    {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at i (no overlong form, no surrogate, nothing above
// U+10FFFF), or 0 when there is none.
std::size_t sequenceLength(std::string_view bytes, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80)
        return 1;

    std::size_t length = 0;
    unsigned char lowest = 0x80, highest = 0xBF; // of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        lowest = lead == 0xE0 ? 0xA0 : 0x80;
        highest = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;

    if (bytes.size() - i < length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < lowest || second > highest)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

bool isWellFormedUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string fromWindows1252(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        appendUtf8(text, static_cast<char32_t>(juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage(
                             static_cast<juce::uint8>(byte))));
    return text;
}

// The units after the byte-order mark; an odd last byte is left out.
std::string fromUtf16(std::string_view bytes, bool bigEndian)
{
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };

    std::string text;
    text.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 1; i < units; ++i)
    {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            const char32_t next = i + 1 < units ? unitAt(i + 1) : 0;
            if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
            else
                c = 0xFFFD;
        }
        appendUtf8(text, c);
    }
    return text;
}

std::string_view upToLastLineBreak(std::string_view text)
{
    const auto lastBreak = text.find_last_of("\r\n");
    return lastBreak == std::string_view::npos ? std::string_view() : text.substr(0, lastBreak + 1);
}

// The position of the first '"' from `from` on that does not follow a backslash, or npos. The character
// before `from` is not looked at: the framework's reader starts afresh there.
std::size_t findUnescapedQuote(std::string_view line, std::size_t from)
{
    for (std::size_t i = from; i < line.size(); ++i)
        if (line[i] == '"' && (i == from || line[i - 1] != '\\'))
            return i;
    return std::string_view::npos;
}

// The framework replaces \" \' \t \r and \n in turn, each all through the text. None of these replacements
// makes or breaks an escape for the ones after it (every escape is a backslash and a character that is not
// one), so a single pass gives the same text, in linear time.
std::string unescape(std::string_view escaped)
{
    std::string text;
    text.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i)
    {
        if (escaped[i] == '\\' && i + 1 < escaped.size())
        {
            const char* const from = "\"'trn";
            const char* const to = "\"'\t\r\n";
            if (const auto* found = std::char_traits<char>::find(from, 5, escaped[i + 1]))
            {
                text += to[found - from];
                ++i;
                continue;
            }
        }
        text += escaped[i];
    }
    return text;
}

juce::String toString(std::string_view utf8)
{
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

std::string_view toView(const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// A trimmed line that starts with '"': its key and translation when it holds a whole pair.
bool readEntry(std::string_view line, std::string& key, std::string& translation)
{
    const auto keyEnd = findUnescapedQuote(line, 1);
    if (keyEnd == std::string_view::npos || keyEnd == 1)
        return false;
    const auto opening = findUnescapedQuote(line, keyEnd + 1);
    if (opening == std::string_view::npos)
        return false;
    const auto closing = findUnescapedQuote(line, opening + 1);
    if (closing == std::string_view::npos || closing == opening + 1)
        return false;

    key = unescape(line.substr(1, keyEnd - 1));
    translation = unescape(line.substr(opening + 1, closing - opening - 1));
    return true;
}

// The codes of a "countries:" line as the framework gives them: split at blanks and tabs outside "...",
// each code trimmed, empty ones left out. (The framework trims and sifts all codes again after every such
// line; once per code gives the same codes in linear time.)
void addCountryCodes(std::string_view codes, juce::StringArray& countries)
{
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= codes.size(); ++i)
    {
        if (i == codes.size() || (!quoted && (codes[i] == ' ' || codes[i] == '\t')))
        {
            const auto token = codes.substr(start, i - start);
            start = i + 1;
            auto code = toString(token).trim();
            if (code.isNotEmpty())
                countries.add(std::move(code));
        }
        else if (codes[i] == '"')
            quoted = !quoted;
    }
}
} // namespace

juce::String decodeText(std::string_view bytes, bool cutAfterLastLine)
{
    const bool littleEndian = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    const bool bigEndian = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    std::string decoded;
    std::string_view text = bytes;
    if (littleEndian || bigEndian)
    {
        decoded = fromUtf16(bytes, bigEndian);
        text = decoded;
    }
    else if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    if (cutAfterLastLine)
        text = upToLastLineBreak(text);
    text = text.substr(0, text.find('\0'));
    if (!littleEndian && !bigEndian && !isWellFormedUtf8(text))
    {
        decoded = fromWindows1252(text);
        text = decoded;
    }
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

Translations parse(const juce::String& text)
{
    Translations translations;
    std::unordered_map<std::string, std::size_t> positions; // of the keys in translations.texts
    juce::StringArray lines;
    lines.addLines(text);
    for (const auto& untrimmed : lines)
    {
        const auto line = untrimmed.trim();
        if (line.startsWithChar('"'))
        {
            std::string key, translation;
            if (!readEntry(toView(line), key, translation))
                continue;
            // Like the framework, a repeated key keeps its place and takes the new translation.
            const auto [found, added] = positions.try_emplace(std::move(key), translations.texts.size());
            if (added)
                translations.texts.emplace_back(toString(found->first), toString(translation));
            else
                translations.texts[found->second].second = toString(translation);
        }
        else if (line.startsWithIgnoreCase("language:"))
            translations.language = line.substring(9).trim();
        else if (line.startsWithIgnoreCase("countries:"))
            addCountryCodes(toView(line.substring(10)), translations.countries);
    }
    return translations;
}

std::unique_ptr<juce::LocalisedStrings> makeMappings(Translations translations)
{
    // The language goes through the framework's reader, on a line of its own with nothing to unescape.
    auto mappings = std::make_unique<juce::LocalisedStrings>(
        translations.language.isEmpty() ? juce::String() : "language: " + translations.language, false);

    // The framework fills its codes and pairs only from a text it reads itself or one pair at a time, each a
    // search of the pairs before it (its addMap sorts the keys first, at a cost in their common beginnings).
    // The keys here are already unique: they are put in directly, through the references the getters give
    // to members of this object, which is not const.
    const_cast<juce::StringArray&>(mappings->getCountryCodes()) = std::move(translations.countries);
    auto& pairs = const_cast<juce::StringPairArray&>(mappings->getMappings());
    auto& keys = const_cast<juce::StringArray&>(pairs.getAllKeys());
    auto& values = const_cast<juce::StringArray&>(pairs.getAllValues());
    keys.ensureStorageAllocated(static_cast<int>(translations.texts.size()));
    values.ensureStorageAllocated(static_cast<int>(translations.texts.size()));
    for (auto& [key, translation] : translations.texts)
    {
        keys.add(std::move(key));
        values.add(std::move(translation));
    }
    return mappings;
}
} // namespace zolt::translations
