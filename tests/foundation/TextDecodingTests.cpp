#include "foundation/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using zolt::text::decodeText;
using zolt::text::getBytes;
using zolt::text::isWellFormedUtf8;

// Text from outside is UTF-8 only when every sequence in it is whole and well formed; anything else is read
// as Windows-1252, all of it, so that the same bytes give the same text on every path.
TEST(TextDecoding, BytesThatAreNotWellFormedUtf8AreReadAsWindows1252)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool wellFormed;
        const char* text; // UTF-8
    } cases[] = {
        { "ASCII", "<a b=\"c\"/>", true, "<a b=\"c\"/>" },
        { "two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", true,
          "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5" },
        { "the last one of Unicode", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF" },
        { "a lead byte at the end", "<a b=\"\xFF", false, "<a b=\"\xC3\xBF" },
        { "a four-byte sequence cut short", "x\xF0\x9F\x8E", false, "x\xC3\xB0\xC5\xB8\xC5\xBD" },
        { "a lone continuation byte", "\x80x", false, "\xE2\x82\xACx" },
        { "an overlong form", "\xC0\xAF", false, "\xC3\x80\xC2\xAF" },
        { "a surrogate", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC" },
        { "beyond Unicode", "\xF5\x80\x80\x80", false, "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC" },
        { "a byte-order mark", "\xEF\xBB\xBF<a/>", true, "<a/>" },
        { "a NUL byte ends the text", std::string("ab\0\xFF", 4), false, "ab" },
        { "UTF-16 after its byte-order mark", std::string("\xFF\xFEh\0\xE9\0", 6), false, "h\xC3\xA9" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(isWellFormedUtf8(c.bytes), c.wellFormed) << c.what;
        const auto text = decodeText(c.bytes);
        EXPECT_EQ(std::string(getBytes(text)), c.text) << c.what;
        EXPECT_TRUE(isWellFormedUtf8(getBytes(text))) << c.what;
    }
}

TEST(TextDecoding, TheBytesOfAStringAreReadWithoutDecodingThem)
{
    // What the framework makes of bytes from outside (the clipboard, for one) holds them as they came.
    const auto raw = juce::String::fromUTF8("<a b=\"\xFF", 7);
    EXPECT_EQ(std::string(getBytes(raw)), "<a b=\"\xFF");
    EXPECT_EQ(std::string(getBytes(decodeText(getBytes(raw)))), "<a b=\"\xC3\xBF");
}
} // namespace
