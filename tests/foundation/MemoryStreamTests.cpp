/*
 * Checks MemoryStream as a little-endian byte buffer used through both its OutputStream and
 * InputStream bases. Writes append at the end or overwrite inside it, reads stop at the length,
 * and a seek past the end is accepted and filled with zeros by the next write. readString takes an
 * int32 count followed by that many bytes. Each test fills a stream with writes or through
 * streamOf, then compares its raw bytes through contents.
 */
#include "foundation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using zolt::files::MemoryStream;
using Bytes = std::vector<std::uint8_t>;

// Copies only the first getLength bytes from getDataPtr, so capacity past the length never takes
// part in a comparison.
Bytes contents(const MemoryStream& stream)
{
    return Bytes(stream.getDataPtr(), stream.getDataPtr() + stream.getLength());
}

// Writes the bytes and then rewinds to 0, so every test reads from the first byte; the count is
// passed as int, the type write takes.
std::shared_ptr<MemoryStream> streamOf(const Bytes& bytes)
{
    auto stream = std::make_shared<MemoryStream>(1024);
    stream->write(bytes.data(), static_cast<int>(bytes.size()));
    stream->setPosition(0);
    return stream;
}

TEST(MemoryStream, ValuesAreWrittenAsRawLittleEndianBytes)
{
    auto stream = std::make_shared<MemoryStream>(1024);
    // The same object is written through its OutputStream base, so these writes go through that
    // interface rather than MemoryStream's own.
    std::shared_ptr<zolt::files::OutputStream> out = stream;

    const std::int32_t count = 0x01020304;
    const float gain = -48.0f;
    const std::int64_t time = 0x0102030405060708;
    // The UTF-8 literal is 7 bytes, because ü and ß take two each, so the length prefix written is
    // 7, not 5.
    const std::string name = "Grüße";
    const auto nameLength = static_cast<std::int32_t>(name.size());
    EXPECT_EQ(out->write(&count, sizeof(count)), 4);
    out->write(&gain, sizeof(gain));
    out->write(&time, sizeof(time));
    out->write(&nameLength, sizeof(nameLength));
    out->write(name.data(), nameLength);

    // 4 for the int32, 4 for the float, 8 for the int64, 4 for the length prefix and 7 for the
    // name make 27 bytes.
    EXPECT_EQ(stream->getLength(), 4 + 4 + 8 + 4 + 7);
    EXPECT_EQ(stream->getPosition(), stream->getLength());
    // Each value appears lowest byte first: 0x01020304 becomes 04 03 02 01, and -48.0f, whose IEEE
    // 754 pattern is 0xc2400000, becomes 00 00 40 c2.
    EXPECT_EQ(contents(*stream), (Bytes { 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x40, 0xc2, 0x08, 0x07, 0x06,
                                          0x05, 0x04, 0x03, 0x02, 0x01, 0x07, 0x00, 0x00, 0x00, 'G',  'r',
                                          0xc3, 0xbc, 0xc3, 0x9f, 'e' }));

    std::shared_ptr<zolt::files::InputStream> in = stream;
    ASSERT_TRUE(in->setPosition(0));
    std::int32_t countBack = 0;
    float gainBack = 0;
    std::int64_t timeBack = 0;
    in->read(&countBack, sizeof(countBack));
    in->read(&gainBack, sizeof(gainBack));
    in->read(&timeBack, sizeof(timeBack));
    EXPECT_EQ(countBack, count);
    EXPECT_EQ(gainBack, gain);
    EXPECT_EQ(timeBack, time);
    // readString consumes the int32 prefix and then the 7 name bytes, which leaves the position
    // exactly at the length.
    EXPECT_EQ(in->readString(), name);
    EXPECT_EQ(in->getPosition(), in->getLength());
}

TEST(MemoryStream, AReadCutShortAtTheEndDeliversWhatIsLeft)
{
    auto stream = streamOf({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    stream->setPosition(2);

    std::uint8_t destination[20];
    std::memset(destination, 0xee, sizeof(destination));
    // From position 2 only 8 of the 10 bytes remain, so 8 is returned and the ninth destination
    // byte keeps its 0xee fill.
    EXPECT_EQ(stream->read(destination, 20), 8);
    EXPECT_EQ(Bytes(destination, destination + 9), (Bytes { 2, 3, 4, 5, 6, 7, 8, 9, 0xee }));
    EXPECT_EQ(stream->getPosition(), 10);

    // At the end a read returns 0 and the position stays at 10.
    EXPECT_EQ(stream->read(destination, 4), 0);
    EXPECT_EQ(stream->getPosition(), 10);
}

TEST(MemoryStream, SeekingBeyondTheEndLeavesAZeroGapForTheNextWrite)
{
    MemoryStream stream(1024);
    const std::uint8_t head[] = { 1, 2, 3, 4 };
    stream.write(head, 4);
    // The seek past the length succeeds without growing the stream; only a write changes the
    // length.
    ASSERT_TRUE(stream.setPosition(100));
    EXPECT_EQ(stream.getLength(), 4);

    const std::uint8_t tail = 0x55;
    stream.write(&tail, 1);
    // One byte written at position 100 makes the length 101, with bytes 4 through 99 set to zero.
    EXPECT_EQ(stream.getLength(), 101);
    Bytes expected(101, 0);
    std::copy(head, head + 4, expected.begin());
    expected[100] = 0x55;
    EXPECT_EQ(contents(stream), expected);

    // Seeking beyond the end of an empty stream reads nothing.
    MemoryStream empty(1024);
    ASSERT_TRUE(empty.setPosition(50));
    EXPECT_EQ(empty.getLength(), 0);
    std::int32_t untouched = 7;
    EXPECT_EQ(empty.read(&untouched, 4), 0);
    EXPECT_EQ(untouched, 7);
}

TEST(MemoryStream, OverwritingInsideKeepsTheLengthAndANegativePositionIsRefused)
{
    auto stream = streamOf({ 1, 2, 3, 4, 5, 6 });
    stream->setPosition(1);
    const std::uint8_t patch[] = { 9, 9 };
    // Overwriting inside the stream replaces bytes 1 and 2 and keeps the length at 6.
    stream->write(patch, 2);
    EXPECT_EQ(contents(*stream), (Bytes { 1, 9, 9, 4, 5, 6 }));

    // The refused seek leaves the position at 3, where the two-byte patch written from 1 ended.
    EXPECT_FALSE(stream->setPosition(-8));
    EXPECT_EQ(stream->getPosition(), 3);
    // A negative count returns 0 for both write and read and changes none of the stored bytes.
    EXPECT_EQ(stream->write(patch, -1), 0);
    std::uint8_t destination[2] = {};
    EXPECT_EQ(stream->read(destination, -1), 0);
    EXPECT_EQ(contents(*stream), (Bytes { 1, 9, 9, 4, 5, 6 }));
}

TEST(MemoryStream, ReadStringTakesAnInt32CountAndThatManyBytes)
{
    // Count 3 with abc, count 0 with nothing, then count 2 with d and a zero byte; the zero stays
    // in the string, so the count decides the length, not a terminator.
    auto stream = streamOf({ 0x03, 0, 0, 0, 'a', 'b', 'c', 0x00, 0, 0, 0, 0x02, 0, 0, 0, 'd', 0x00 });
    EXPECT_EQ(stream->readString(), "abc");
    EXPECT_EQ(stream->readString(), "");
    EXPECT_EQ(stream->readString(), std::string("d\0", 2));
    EXPECT_EQ(stream->getPosition(), stream->getLength());

    // The stream ends inside the count: an empty string.
    EXPECT_EQ(streamOf({ 0x05, 0x00 })->readString(), "");
}

TEST(MemoryStream, ReadStringRejectsALengthThatIsNegativeOrBeyondTheBytesLeft)
{
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        { "minus one", { 0xff, 0xff, 0xff, 0xff } },
        { "most negative", { 0x00, 0x00, 0x00, 0x80 } },
        { "two bytes short", { 0x05, 0, 0, 0, 'a', 'b', 'c' } },
        { "one byte short", { 0x04, 0, 0, 0, 'a', 'b', 'c' } },
        { "2 GiB", { 0xff, 0xff, 0xff, 0x7f, 'a' } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stream = streamOf(c.bytes);
        EXPECT_THROW(stream->readString(), std::length_error);
        // The string bytes are never consumed on rejection; in the 2 GiB case 0x7fffffff is the
        // largest int32, far beyond the single byte left.
        EXPECT_EQ(stream->getPosition(), 4); // just past the count
    }
}
} // namespace
