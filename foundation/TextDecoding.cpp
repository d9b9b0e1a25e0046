/*
 * Decodes file bytes to a juce::String. A UTF-16 byte-order mark selects conversion to UTF-8, and
 * a UTF-8 mark is dropped. The text may be cut after its last line break and is cut at its first
 * zero byte. Bytes that are not well-formed UTF-8 are read as Windows-1252. getBytes gives a view
 * of a string's UTF-8 bytes.
 */
#include "foundation/TextDecoding.h"

#include <cstring>
#include <string>

namespace zolt::text
{
namespace
{
// Encodes one code point in one to four UTF-8 bytes; U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
// 0x29).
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
    // Second-byte ranges reject bad forms: after E0 only A0 and up (overlong), after ED only up to
    // 9F (surrogates), after F0 only 90 and up, after F4 only up to 8F (above U+10FFFF).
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

    // A sequence cut short by the end of the bytes is malformed; this is checked before any byte
    // past i is read.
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
    // Unit 0 is the byte-order mark, so decoding starts at 1.
    for (std::size_t i = 1; i < units; ++i)
    {
        char32_t c = unitAt(i);
        // Surrogates are valid only as high-low pairs; any other surrogate becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            const char32_t next = i + 1 < units ? unitAt(i + 1) : 0;
            if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
            {
                // A high and a low surrogate form one code point: D83D DE00 gives 0x10000 + (0x3D
                // << 10) + 0x200 = U+1F600.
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
    // The break itself is kept, and text without any break gives an empty view.
    return lastBreak == std::string_view::npos ? std::string_view() : text.substr(0, lastBreak + 1);
}

} // namespace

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
    // find gives npos when there is no zero byte, which keeps the whole text.
    text = text.substr(0, text.find('\0'));
    // UTF-16 input is already UTF-8 by now. Other input is checked after the cuts, so bytes they
    // dropped do not decide the encoding.
    if (!littleEndian && !bigEndian && !isWellFormedUtf8(text))
    {
        decoded = fromWindows1252(text);
        text = decoded;
    }
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

std::string_view getBytes(const juce::String& text)
{
    // The view points into the string's own buffer and is valid only while the string lives
    // unchanged.
    const char* bytes = text.toRawUTF8();
    return { bytes, std::strlen(bytes) };
}
} // namespace zolt::text
