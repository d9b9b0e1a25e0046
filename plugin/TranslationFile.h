#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The framework's translation-file format (juce::LocalisedStrings), read by code of our own. The framework's
// reader runs past the end of a line that opens a quote but holds no whole "key" = "value" pair, and takes
// time quadratic in the escapes of an entry, in the number of entries and in that of country codes; its
// decoding of a file's bytes reads one byte past a file that holds only a UTF-8 byte-order mark (the bytes are
// decoded by text::decodeText instead).
namespace zolt::translations
{
// What a translation file gives.
struct Translations
{
    juce::String language;       // of the last "language:" line
    juce::StringArray countries; // the codes of every "countries:" line, in file order
    // Key and translation, each key once where it first appears, with the translation it was given last.
    std::vector<std::pair<juce::String, juce::String>> texts;
};

// The framework's format: of each line, trimmed, one starting with '"' holds an entry: the key up to the
// next '"' that does not follow a backslash, the translation between the two such quotes after it, each
// with \" \' \t \r and \n unescaped; an empty key or translation adds nothing, and so does a line without
// all four quotes. A line starting with "language:" or "countries:" (in any case) gives the language or
// adds blank-separated country codes ("..." keeps blanks inside a code); every other line is a comment.
// Linear in the length of the text.
Translations parse(const juce::String& text);

// The framework's mappings of exactly these translations, keys case-sensitive.
std::unique_ptr<juce::LocalisedStrings> makeMappings(Translations translations);
} // namespace zolt::translations
