#include "plugin/TranslationFile.h"

#include <string>
#include <unordered_map>

namespace zolt::translations
{
namespace
{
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
