/*
 * Checks the UUID type's text form, parsing and equality against a fixed sample whose fields are
 * 0x1234abcd, 0x0001, 0x00ab and the bytes 0 to 7.
 */
#include "foundation/UUID.h"

#include <gtest/gtest.h>

namespace
{
using zolt::UUID;

const UUID sample(0x1234abcd, 0x0001, 0x00ab, { 0, 1, 2, 3, 4, 5, 6, 7 });

TEST(UUID, TextFormIsLowerCaseHexadecimalInGroupsOf8_4_4_16)
{
    // The 8-byte last field is written as one unbroken group of 16 digits, not split into 4 and
    // 12.
    EXPECT_EQ(zolt::stock_uuids::emptyUUID.to_string(), "00000000-0000-0000-0000000000000000");
    EXPECT_EQ(sample.to_string(), "1234abcd-0001-00ab-0001020304050607");
    EXPECT_EQ(UUID(0xf7b6dc38, 0x01f9, 0x4cf9, { 0x90, 0xd4, 0x3e, 0x47, 0xb3, 0x91, 0x3e, 0x80 }).to_string(),
              "f7b6dc38-01f9-4cf9-90d43e47b3913e80");
}

TEST(UUID, ParsingIgnoresDashesAndCase)
{
    // Dashes may sit anywhere: doubled, leading, or inside the last group. Upper-case digits read
    // the same as lower-case ones.
    for (const char* text : { "1234abcd-0001-00ab-0001020304050607", "1234ABCD-0001-00AB-0001-020304050607",
                              "1234abcd000100ab0001020304050607", "--1234abcd0001-00ab00010203040506-07" })
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(UUID(text), sample);
    }

    const UUID roundTrip(0xf7b6dc38, 0x01f9, 0x4cf9, { 0x90, 0xd4, 0x3e, 0x47, 0xb3, 0x91, 0x3e, 0x80 });
    EXPECT_EQ(UUID(roundTrip.to_string()), roundTrip);
}

TEST(UUID, ParsingRejectsShortOrNonHexadecimalText)
{
    EXPECT_THROW(UUID("1234abcd000100ab000"), std::out_of_range); // 19 characters: byte 2 would start at 20
    EXPECT_THROW(UUID("1234abcd000100ab0001"), std::invalid_argument); // 20: byte 2 starts at the end
    EXPECT_THROW(UUID("g234abcd000100ab0001020304050607"), std::invalid_argument);
    // Empty text fails with invalid_argument rather than out_of_range, as does a non-hexadecimal
    // character in any group.
    EXPECT_THROW(UUID(""), std::invalid_argument);
    EXPECT_THROW(UUID("1234abcd-zz01-00ab-0001020304050607"), std::invalid_argument);
}

// Each UUID differs from the sample in exactly one field, down to the last byte, so a comparison
// that skipped any field would fail one check.
TEST(UUID, EqualityComparesEveryField)
{
    EXPECT_EQ(sample, UUID(0x1234abcd, 0x0001, 0x00ab, { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_NE(sample, UUID(0x1234abce, 0x0001, 0x00ab, { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_NE(sample, UUID(0x1234abcd, 0x0002, 0x00ab, { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_NE(sample, UUID(0x1234abcd, 0x0001, 0x01ab, { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_NE(sample, UUID(0x1234abcd, 0x0001, 0x00ab, { 0, 1, 2, 3, 4, 5, 6, 8 }));
}
} // namespace
