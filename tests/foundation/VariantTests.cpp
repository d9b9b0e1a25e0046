/*
 * Tests a type-erased Variant whose impl converts the held value to and from text and raw bytes,
 * and whose get<T> returns the value only when T is exactly the held type. Copies share one impl,
 * so a change made through any copy is seen by all. The helpers wrap fromString; expectRejected
 * also checks that a failed parse leaves the value unchanged.
 */
#include "foundation/Variant.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace
{
using Bytes = std::vector<unsigned char>;
using zolt::editing::UILanguage;

// One table row: a label for failure messages, the Variant, and its expected text and binary
// forms.
struct FormCase
{
    const char* name;
    Variant value;
    std::string text;
    Bytes bytes;
};

TEST(Variant, TextAndBinaryFormsOfEveryType)
{
    // Floating values print with six decimals, so the tiny float prints as zero while its four
    // bytes still hold it. Enums are stored as four-byte integers. A juce::String gives empty text
    // and no bytes.
    const FormCase cases[] = {
        { "bool true", Variant(true), "1", { 0x01 } },
        { "bool false", Variant(false), "0", { 0x00 } },
        { "int 1", Variant(1), "1", { 0x01, 0x00, 0x00, 0x00 } },
        { "int -2", Variant(-2), "-2", { 0xfe, 0xff, 0xff, 0xff } },
        { "unsigned max", Variant(4294967295u), "4294967295", { 0xff, 0xff, 0xff, 0xff } },
        { "float 0.1", Variant(0.1f), "0.100000", { 0xcd, 0xcc, 0xcc, 0x3d } },
        { "float -48", Variant(-48.0f), "-48.000000", { 0x00, 0x00, 0x40, 0xc2 } },
        { "float tiny", Variant(0.0000001f), "0.000000", { 0x95, 0xbf, 0xd6, 0x33 } },
        { "double 0.5", Variant(0.5), "0.500000", { 0, 0, 0, 0, 0, 0, 0xe0, 0x3f } },
        { "std::string", Variant(std::string("abc")), "abc", { 0x61, 0x62, 0x63 } },
        { "juce::String", Variant(juce::String("abc")), "", {} },
        { "UILanguage", Variant(zolt::editing::TraditionalChinese), "6", { 0x06, 0x00, 0x00, 0x00 } },
        { "LevelMeterMode", Variant(LevelMeterModes::kSystem12), "3", { 0x03, 0x00, 0x00, 0x00 } },
        { "MeasurementMode", Variant(LevelMeterModes::truePeak), "1", { 0x01, 0x00, 0x00, 0x00 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.impl->toString(), c.text);
        EXPECT_EQ(c.value.impl->toBinary(), c.bytes);
    }
}

// Applies text to a Variant holding initial and returns what it then holds.
template <typename T>
T parsed(T initial, const std::string& text)
{
    Variant value(initial);
    value.impl->fromString(text);
    return value.get<T>();
}

// Expects text to be rejected with E and the held value to stay as it was.
template <typename E, typename T>
void expectRejected(T initial, const std::string& text)
{
    SCOPED_TRACE("text \"" + text + "\"");
    Variant value(initial);
    EXPECT_THROW(value.impl->fromString(text), E);
    EXPECT_EQ(value.get<T>(), initial);
}

TEST(Variant, FromStringReadsIntegralTypesLikeTheStandardConversions)
{
    // A bool is read as an integer, so "2" gives true. Leading spaces and trailing non-digits are
    // tolerated, as " 1x" and "42abc" show.
    EXPECT_TRUE(parsed(false, "2"));
    EXPECT_FALSE(parsed(true, "0"));
    EXPECT_TRUE(parsed(false, " 1x"));
    EXPECT_EQ(parsed(0, "42abc"), 42);
    EXPECT_EQ(parsed(0, "-2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ(parsed(0u, "4294967295"), 4294967295u);
    // "-1" wraps to the largest unsigned value, while the rejected cases below show that a
    // magnitude beyond 32 bits throws out_of_range.
    EXPECT_EQ(parsed(0u, "-1"), 4294967295u);
    EXPECT_EQ(parsed(0u, " +17"), 17u);
    EXPECT_EQ(parsed(zolt::editing::English, "7"), zolt::editing::Japanese);
    EXPECT_EQ(static_cast<int>(parsed(LevelMeterModes::digitalFullScale, "99")), 99); // no range check
    EXPECT_EQ(parsed(LevelMeterModes::samplePeak, "1"), LevelMeterModes::truePeak);

    expectRejected<std::invalid_argument>(true, "abc");
    expectRejected<std::invalid_argument>(5, "");
    expectRejected<std::out_of_range>(5, "2147483648");
    expectRejected<std::out_of_range>(5, "-2147483649");
    // Bool and enum text passes the same int range check, so 2147483648 fails for them just as it
    // does for an int.
    expectRejected<std::out_of_range>(true, "2147483648");
    expectRejected<std::out_of_range>(zolt::editing::German, "2147483648");
    expectRejected<std::invalid_argument>(3u, "x1");
    expectRejected<std::out_of_range>(3u, "4294967296");
    expectRejected<std::out_of_range>(3u, "-4294967296");
    expectRejected<std::out_of_range>(3u, "18446744073709551615");
}

TEST(Variant, FromStringReadsFloatingTypesAsDoubles)
{
    // Floats are parsed as double and then narrowed, so exponents, "inf" and "nan" are accepted,
    // while 1e400 overflows the double and throws.
    EXPECT_EQ(parsed(1.0f, "0.000000"), 0.0f);
    EXPECT_EQ(parsed(1.0f, "-48.000000"), -48.0f);
    EXPECT_EQ(parsed(1.0f, "1e3"), 1000.0f);
    EXPECT_EQ(parsed(1.0, "0.1"), 0.1); // a double keeps every digit it is given
    EXPECT_EQ(parsed(1.0f, "inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(parsed(1.0, "nan")));

    expectRejected<std::invalid_argument>(2.5f, "abc");
    expectRejected<std::out_of_range>(2.5, "1e400");

    // The text form has six decimals, so a tiny value reads back as zero.
    Variant tiny(0.0000001f);
    tiny.impl->fromString(tiny.impl->toString());
    EXPECT_EQ(tiny.get<float>(), 0.0f);
}

TEST(Variant, FromStringOfStrings)
{
    // A std::string takes the text verbatim, spaces included; a juce::String ignores fromString
    // and keeps its value.
    EXPECT_EQ(parsed(std::string("old"), " new text "), " new text ");

    Variant framework(juce::String("kept"));
    framework.impl->fromString("ignored");
    EXPECT_EQ(framework.get<juce::String>(), juce::String("kept"));
}

TEST(Variant, FromBinaryCopiesAtMostTheValueSize)
{
    Variant number(0x11223344);
    number.impl->fromBinary({ 0xaa, 0xbb });
    EXPECT_EQ(number.get<int>(), 0x1122bbaa); // low half replaced, high half kept

    number.impl->fromBinary({ 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 });
    EXPECT_EQ(number.get<int>(), 0x04030201);

    Variant wide(0.0);
    wide.impl->fromBinary({ 0, 0, 0, 0, 0, 0, 0xe0, 0x3f, 0x99 });
    EXPECT_EQ(wide.get<double>(), 0.5);

    Variant flag(false);
    flag.impl->fromBinary({ 0x02 });
    EXPECT_TRUE(flag.get<bool>());
    // An empty byte list copies nothing, so the earlier true survives.
    flag.impl->fromBinary({});
    EXPECT_TRUE(flag.get<bool>());

    Variant text(std::string("x"));
    // A string takes every byte, so its size becomes 3 with a NUL in the middle.
    text.impl->fromBinary({ 0x61, 0x00, 0x62 });
    EXPECT_EQ(text.get<std::string>(), std::string("a\0b", 3));

    Variant language(zolt::editing::English);
    language.impl->fromBinary({ 0x05, 0x00, 0x00, 0x00 });
    // An enum's bytes set its underlying integer directly: 5 gives SimplifiedChinese.
    EXPECT_EQ(language.get<UILanguage>(), zolt::editing::SimplifiedChinese);
}

TEST(Variant, GetOfAnotherTypeOrOfAnEmptyVariantThrows)
{
    // Runs read and requires a std::runtime_error with exactly this message.
    const auto expectInvalidType = [](auto read) {
        try
        {
            read();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Variant::get: Invalid type exception.");
        }
    };

    // No conversion is made between unsigned and int, enum and int, float and double, bool and
    // int, or the two string types; an empty Variant throws for every T.
    expectInvalidType([] { Variant(5u).get<int>(); });
    expectInvalidType([] { Variant(LevelMeterModes::kSystem20).get<int>(); });
    expectInvalidType([] { Variant(1.0f).get<int>(); });
    expectInvalidType([] { Variant(1.0f).get<double>(); });
    expectInvalidType([] { Variant(true).get<int>(); });
    expectInvalidType([] { Variant(std::string("a")).get<juce::String>(); });
    expectInvalidType([] { Variant().get<int>(); });
    expectInvalidType([] { Variant().get<std::string>(); });

    EXPECT_EQ(Variant(juce::String("text")).get<juce::String>(), juce::String("text"));
}

TEST(Variant, CopiesShareTheHeldValue)
{
    Variant original(1);
    Variant copy = original;
    // copy shares original's impl, so parsing "7" through copy changes original; assignment shares
    // the impl the same way.
    copy.impl->fromString("7");
    EXPECT_EQ(original.get<int>(), 7);

    Variant assigned;
    assigned = original;
    assigned.impl->fromBinary({ 0x09 });
    EXPECT_EQ(original.get<int>(), 9);

    // The held type can be told without reading the value.
    EXPECT_NE((dynamic_cast<Variant::VariantImpl<int, void>*>(original.impl.get())), nullptr);
    // A dynamic_cast of impl succeeds only for the implementation of the held type.
    EXPECT_EQ(dynamic_cast<Variant::VariantImpl<unsigned int>*>(original.impl.get()), nullptr);
}
} // namespace
