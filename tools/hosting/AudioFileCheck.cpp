#include "tools/hosting/AudioFileCheck.h"

#include "foundation/TextDecoding.h"
#include "processing/UntrustedXml.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zolt::hosting
{
namespace
{
using ChunkId = std::uint32_t;

// A chunk's name, its four bytes read as a little-endian number (as the readers compare them).
constexpr ChunkId code(const char (&name)[5])
{
    return ChunkId(std::uint8_t(name[0])) | ChunkId(std::uint8_t(name[1])) << 8 | ChunkId(std::uint8_t(name[2])) << 16
           | ChunkId(std::uint8_t(name[3])) << 24;
}

juce::String nameOf(ChunkId id)
{
    juce::String name;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const auto c = char((id >> shift) & 0xff);
        name += (c >= ' ' && c <= '~') ? c : '?';
    }
    return "'" + name + "'";
}

// The file's bytes as the readers' streams give them: what lies beyond the end reads as zero.
class Bytes
{
public:
    Bytes(const char* bytes, std::int64_t numBytes) : data(bytes), size(numBytes) {}

    std::int64_t getSize() const { return size; }
    std::uint32_t byte(std::int64_t at) const { return at >= 0 && at < size ? std::uint8_t(data[at]) : 0u; }
    std::uint32_t littleEndian16(std::int64_t at) const { return byte(at) | byte(at + 1) << 8; }
    std::uint32_t littleEndian32(std::int64_t at) const { return littleEndian16(at) | littleEndian16(at + 2) << 16; }
    std::uint64_t littleEndian64(std::int64_t at) const
    {
        return littleEndian32(at) | std::uint64_t(littleEndian32(at + 4)) << 32;
    }
    std::uint32_t bigEndian16(std::int64_t at) const { return byte(at) << 8 | byte(at + 1); }
    std::uint32_t bigEndian32(std::int64_t at) const { return bigEndian16(at) << 16 | bigEndian16(at + 2); }
    bool equals(std::int64_t at, const std::uint8_t* bytes, std::size_t length) const
    {
        return at >= 0 && at + std::int64_t(length) <= size && std::memcmp(data + at, bytes, length) == 0;
    }

    // The bytes of a text as the reader takes them: up to the first zero within the given length.
    std::string_view textAt(std::int64_t at, std::int64_t length) const
    {
        const auto* start = data + at;
        const auto* zero = static_cast<const char*>(std::memchr(start, 0, std::size_t(length)));
        return { start, std::size_t(zero != nullptr ? zero - start : length) };
    }

    enum class Text
    {
        read,
        notUtf8, // the framework's strings keep such bytes and step past their end over a sequence cut short
        tooLong  // longer than the check of untrusted XML takes
    };
    // The text of a chunk as the reader makes it, made into a string only once its bytes are well-formed UTF-8.
    Text getText(std::int64_t at, std::int64_t length, juce::String& text) const
    {
        const auto bytes = textAt(at, length);
        if (!zolt::text::isWellFormedUtf8(bytes))
            return Text::notUtf8;
        if (bytes.size() > std::size_t(maximumXmlBytes))
            return Text::tooLong;
        text = juce::String::fromUTF8(bytes.data(), int(bytes.size()));
        return Text::read;
    }

private:
    const char* data;
    std::int64_t size;
};

// What the walk over the chunks found; checked once the walk, which looks for damage, is done.
struct Contents
{
    std::int64_t formatAt = -1, dataAt = -1; // where the format and the sound data's chunks begin
    std::int64_t dataStart = 0, dataEnd = 0; // the sound data's bytes within the file
    std::int64_t markers = 0;
};

class Check
{
public:
    Check(const Bytes& bytes, const juce::String& fileName, juce::String& problemOut)
        : in(bytes), name(fileName), problem(problemOut)
    {
    }

    bool refuse(const juce::String& reason)
    {
        problem = name + " " + reason;
        return false;
    }
    bool damaged(const juce::String& what) { return refuse("is damaged: " + what); }
    bool beyondTheEnd(ChunkId id, std::int64_t position, std::int64_t length)
    {
        return damaged("its " + nameOf(id) + " chunk at byte " + juce::String(position) + " claims "
                       + juce::String(length) + " bytes, beyond the end of the file (" + juce::String(in.getSize())
                       + " bytes)");
    }

    // The sample format, common to both kinds of file.
    bool checkSamples(std::uint32_t channels, std::uint32_t bits, bool floatingPoint)
    {
        if (channels == 0)
            return damaged("its format has no channels");
        if (channels > 2)
            return refuse("is not mono or stereo: it has " + juce::String(channels) + " channels");
        const bool decoded = floatingPoint ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        if (!decoded)
            return refuse("holds " + juce::String(bits) + "-bit " + (floatingPoint ? "floating-point " : "")
                          + "samples; only 8, 16, 24 and 32-bit integer and 32-bit floating-point samples are read");
        return true;
    }

    bool notUtf8(ChunkId id)
    {
        return refuse("holds text in its " + nameOf(id) + " chunk that is not well-formed UTF-8");
    }

    bool checkMarkers(std::int64_t markers)
    {
        if (markers <= maximumMarkers)
            return true;
        return refuse("has " + juce::String(markers) + " markers, cue points, loops and labels; a file with more than "
                      + juce::String(maximumMarkers) + " is not read");
    }

    const Bytes& in;

private:
    const juce::String& name;
    juce::String& problem;
};

// WAVE ------------------------------------------------------------------------------------------------------------

// A chunk that counts its entries: the count's offset in the chunk, the size before the entries and the size
// of one entry.
struct CountedChunk
{
    ChunkId id;
    const char* entries;
    std::int64_t countOffset, headerSize, entrySize;
};

constexpr CountedChunk countedChunks[] = {
    { code("cue "), "cue points", 0, 4, 24 },
    { code("smpl"), "sample loops", 28, 36, 24 },
};

// The chunks the WAV reader reads; it stops at any other chunk that is empty.
constexpr ChunkId readWaveChunks[] = { code("fmt "), code("data"), code("bext"), code("smpl"),
                                       code("inst"), code("INST"), code("cue "), code("axml"),
                                       code("iXML"), code("LIST"), code("acid"), code("Trkn") };

// The sample formats of an extensible format chunk that the reader decodes, as their bytes lie in the file.
constexpr std::uint8_t pcmFormat[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
constexpr std::uint8_t floatFormat[] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
constexpr std::uint8_t ambisonicFormat[] = {
    1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0
};

// The entries of a list of labels, notes and regions: the reader takes each entry's text to be its size less
// that of the fields before it, and a size smaller than those fields for the rest of the file.
bool checkLabels(Check& check, std::int64_t position, std::int64_t length, Contents& contents)
{
    const auto& in = check.in;
    const std::int64_t body = position + 8, end = body + length;
    for (std::int64_t entry = body + 4; entry + 8 <= end;)
    {
        const auto id = in.littleEndian32(entry);
        const std::int64_t entryLength = in.littleEndian32(entry + 4);
        const std::int64_t fields = id == code("ltxt") ? 20 : (id == code("labl") || id == code("note")) ? 4 : 0;
        const auto damaged = [&](const char* why) {
            return check.damaged("its 'LIST' chunk at byte " + juce::String(position) + " holds a " + nameOf(id)
                                 + " entry of " + juce::String(entryLength) + " bytes at byte " + juce::String(entry)
                                 + why);
        };
        if (entryLength > end - entry - 8)
            return damaged(", beyond the end of the chunk");
        if (entryLength < fields)
            return damaged(", too few for its fields");
        contents.markers += fields > 0 ? 1 : 0;
        entry += 8 + entryLength + (entryLength & 1);
    }
    return true;
}

// The chunks of a RIFF or RF64 WAVE file, walked as the reader walks them.
bool walkWave(Check& check, bool rf64, Contents& contents)
{
    const auto& in = check.in;
    const std::int64_t size = in.getSize();
    std::uint64_t end = 8 + std::uint64_t(in.littleEndian32(4));
    std::int64_t position = 12;
    std::int64_t rf64DataLength = 0;
    if (rf64)
    {
        // The 32-bit sizes of an RF64 file say -1: the real ones are in the chunk that comes first.
        const std::int64_t length = in.littleEndian32(16);
        if (in.littleEndian32(12) != code("ds64") || length < 28)
            return check.damaged("its RF64 header has no 'ds64' chunk with its sizes");
        if (length > size - 20)
            return check.beyondTheEnd(code("ds64"), 12, length);
        end = in.littleEndian64(20) + 8; // as the reader computes it, also when it wraps around
        rf64DataLength = std::int64_t(in.littleEndian64(28));
        if (rf64DataLength < 0)
            return check.damaged("its 'ds64' chunk gives the 'data' chunk " + juce::String(rf64DataLength) + " bytes");
        position = 20 + length + (length & 1);
    }
    end = std::min(end, std::uint64_t(size));

    // The reader reads no chunk whose header the file does not hold whole.
    while (std::uint64_t(position) < end && position + 8 <= size)
    {
        const auto id = in.littleEndian32(position);
        std::int64_t length = in.littleEndian32(position + 4);
        const std::int64_t body = position + 8;
        if (id == code("data"))
        {
            if (contents.dataAt >= 0)
                return check.damaged("it has more than one 'data' chunk");
            if (rf64 && rf64DataLength > 0)
                length = rf64DataLength;
            contents.dataAt = position;
            contents.dataStart = body;
            contents.dataEnd = length > size - body ? size : body + length;
            if (length > size - body)
                break; // a file cut short: its samples are read as far as they go, and the reader stops here
        }
        else if (length > size - body)
            return check.beyondTheEnd(id, position, length);

        if (id == code("fmt "))
        {
            if (contents.formatAt >= 0)
                return check.damaged("it has more than one 'fmt ' chunk");
            contents.formatAt = position;
        }
        for (const auto& counted : countedChunks)
        {
            if (id != counted.id || length < counted.countOffset + 4)
                continue;
            const std::int64_t count = in.littleEndian32(body + counted.countOffset);
            if (counted.headerSize + count * counted.entrySize > length)
                return check.damaged("its " + nameOf(id) + " chunk counts " + juce::String(count) + " "
                                     + counted.entries + " in " + juce::String(length) + " bytes");
            contents.markers += count;
        }
        if (id == code("LIST") && length >= 4 && in.littleEndian32(body) == code("adtl")
            && !checkLabels(check, position, length, contents))
            return false;
        if (id == code("axml") || id == code("iXML"))
        {
            // The reader parses the XML of these chunks with no limits of its own.
            juce::String text;
            const auto read = in.getText(body, length, text);
            if (read == Bytes::Text::notUtf8)
                return check.notUtf8(id);
            if (read == Bytes::Text::tooLong || (text.isNotEmpty() && !isAcceptedXml(text)))
                return check.refuse("holds XML in its " + nameOf(id)
                                    + " chunk that is damaged, too large or nested too deeply to be read");
        }

        if (length == 0
            && std::find(std::begin(readWaveChunks), std::end(readWaveChunks), id) == std::end(readWaveChunks))
            break;
        position = body + length + (length & 1);
    }
    return true;
}

bool checkWave(Check& check, bool rf64, AudioFileLayout& layout)
{
    const auto& in = check.in;
    Contents contents;
    if (!walkWave(check, rf64, contents))
        return false;
    if (contents.formatAt < 0)
        return check.damaged("it has no 'fmt ' chunk");
    if (contents.dataAt < 0)
        return check.damaged("it has no 'data' chunk");
    if (contents.dataAt < contents.formatAt)
        return check.damaged("its 'data' chunk comes before its 'fmt ' chunk");

    const std::int64_t format = contents.formatAt + 8;
    const std::int64_t formatLength = in.littleEndian32(contents.formatAt + 4);
    if (formatLength < 16)
        return check.damaged("its 'fmt ' chunk holds " + juce::String(formatLength) + " bytes, too few for a format");
    const auto tag = in.littleEndian16(format);
    const auto channels = in.littleEndian16(format + 2);
    const auto rate = in.littleEndian32(format + 4);
    const auto bits = in.littleEndian16(format + 14);
    bool floatingPoint = tag == 3;
    if (tag == 0xfffe)
    {
        if (formatLength < 40)
            return check.damaged("its extensible 'fmt ' chunk holds " + juce::String(formatLength)
                                 + " bytes, too few for its sample format");
        floatingPoint = in.equals(format + 24, floatFormat, sizeof(floatFormat));
        if (!floatingPoint && !in.equals(format + 24, pcmFormat, sizeof(pcmFormat))
            && !in.equals(format + 24, ambisonicFormat, sizeof(ambisonicFormat)))
            return check.refuse("holds samples in an extensible format that is not read: only PCM and floating-point "
                                "samples are");
    }
    else if (tag != 1 && tag != 3)
        return check.refuse("holds samples in format 0x" + juce::String::toHexString(int(tag)).paddedLeft('0', 4)
                            + ", which is not read: only PCM and floating-point samples are");
    if (!check.checkSamples(channels, bits, floatingPoint))
        return false;
    // The reader takes the rate for a signed number.
    if (rate == 0 || rate > 0x7fffffffu)
        return check.damaged("its format gives a sample rate of " + juce::String(rate) + " Hz");
    if (!check.checkMarkers(contents.markers))
        return false;

    layout.format = AudioFileFormat::wave;
    layout.framesInFile = (contents.dataEnd - contents.dataStart) / (channels * bits / 8);
    return true;
}

// AIFF ------------------------------------------------------------------------------------------------------------

// Where the COMM chunk lies.
struct AiffFormat
{
    std::int64_t at = -1, length = 0;
};

// Markers and comments: a count, then entries of a few fields and a text each.
bool checkAiffEntries(Check& check, ChunkId id, std::int64_t position, std::int64_t length, Contents& contents)
{
    const auto& in = check.in;
    const std::int64_t body = position + 8, end = body + length;
    const std::int64_t count = length >= 2 ? in.bigEndian16(body) : 0;
    const bool markers = id == code("MARK");
    std::int64_t entry = body + 2;
    for (std::int64_t i = 0; i < count && entry <= end; ++i)
    {
        if (markers)
        {
            // An identifier, a position and a text of up to 255 bytes whose length comes first; the length
            // and the text take an even number of bytes.
            const std::int64_t text = in.byte(entry + 6);
            entry += 7 + text + ((text & 1) == 0 ? 1 : 0);
        }
        else
        {
            // A time, a marker, a text length and the text, padded to an even length.
            const std::int64_t text = in.bigEndian16(entry + 6);
            entry += 8 + text + (text & 1);
        }
    }
    if (entry > end)
        return check.damaged("its " + nameOf(id) + " chunk counts " + juce::String(count)
                             + (markers ? " markers in " : " comments in ") + juce::String(length) + " bytes");
    contents.markers += count;
    return true;
}

// The tags of a loop (Apple's 'cate' chunk): after four bytes, fields of 50 bytes each, 118 for a genre,
// which begin with their tag. The reader copies the chunk without those four bytes (and the rest of the file
// when the chunk is shorter than them) and walks the copy as below, testing the first bytes of a field for a
// tag without looking where the copy ends. It keeps each tag as a string of the bytes up to the end of the
// copy, which holds them as they are when they are not UTF-8.
constexpr std::string_view appleGenres[] = { "Rock/Blues",   "Electronic/Dance",  "Jazz",       "Urban",
                                             "World/Ethnic", "Cinematic/New Age", "Orchestral", "Country/Folk",
                                             "Experimental", "Other Genre" };

bool checkLoopTags(Check& check, std::int64_t position, std::int64_t length)
{
    const auto& in = check.in;
    const std::int64_t body = position + 8, end = body + length;
    if (length < 4)
        return check.damaged("its 'cate' chunk at byte " + juce::String(position) + " holds " + juce::String(length)
                             + " of the 4 bytes of its header");
    // A tag begins with an upper-case letter and two lower-case ones; the reader's test reads on only while
    // the bytes are those.
    const auto upper = [&](std::int64_t at) { return in.byte(at) >= 'A' && in.byte(at) <= 'Z'; };
    const auto lower = [&](std::int64_t at) { return in.byte(at) >= 'a' && in.byte(at) <= 'z'; };
    const auto isTag = [&](std::int64_t at) { return upper(at) && lower(at + 1) && lower(at + 2); };
    for (std::int64_t at = body + 4; at < end;)
    {
        const std::int64_t tested = !upper(at) ? 1 : !lower(at + 1) ? 2 : 3;
        if (at + tested > end)
            return check.damaged("its 'cate' chunk at byte " + juce::String(position) + " ends inside the tag at byte "
                                 + juce::String(at));
        bool genre = false;
        if (isTag(at))
        {
            const auto tag = in.textAt(at, end - at);
            if (!zolt::text::isWellFormedUtf8(tag))
                return check.notUtf8(code("cate"));
            genre = std::find(std::begin(appleGenres), std::end(appleGenres), tag) != std::end(appleGenres);
        }
        at += genre ? 118 : 50;
        // After a field that ends in zeros, the reader looks for the next tag 50, 118 or 168 bytes further on.
        if (at < end && in.byte(at) == 0)
        {
            if (at + 52 < end && isTag(at + 50))
                at += 50;
            else if (at + 120 < end && isTag(at + 118))
                at += 118;
            else if (at + 170 < end && isTag(at + 168))
                at += 168;
        }
    }
    return true;
}

// The chunks of an AIFF or AIFF-C file, walked as the reader walks them.
bool walkAiff(Check& check, Contents& contents, AiffFormat& format)
{
    const auto& in = check.in;
    const std::int64_t size = in.getSize();
    // The reader takes the length of the FORM chunk for a signed number.
    const std::int64_t end = std::min(size, 8 + std::int64_t(std::int32_t(in.bigEndian32(4))));
    for (std::int64_t position = 12; position < end && position + 8 <= size;)
    {
        const auto id = in.littleEndian32(position);
        const std::int64_t length = in.bigEndian32(position + 4);
        const std::int64_t body = position + 8;
        const bool beyondTheEnd = length > size - body;
        if (id == code("SSND"))
        {
            if (contents.dataAt >= 0)
                return check.damaged("it has more than one 'SSND' chunk");
            // The samples begin after an offset and a block size, and as many bytes as the offset says. The
            // reader takes the offset for a signed number.
            const std::int64_t offset = in.bigEndian32(body);
            if (length < 8 || offset > 0x7fffffff || offset > length - 8)
                return check.damaged("its 'SSND' chunk gives its samples an offset of " + juce::String(offset)
                                     + " bytes, beyond its " + juce::String(length) + " bytes");
            contents.dataAt = position;
            contents.dataStart = body + 8 + offset;
            contents.dataEnd = beyondTheEnd ? size : body + length;
            if (beyondTheEnd)
                break; // a file cut short: its samples are read as far as they go
        }
        else if (beyondTheEnd)
            return check.beyondTheEnd(id, position, length);

        if (id == code("COMM"))
        {
            if (format.at >= 0)
                return check.damaged("it has more than one 'COMM' chunk");
            format.at = position;
            format.length = length;
        }
        if ((id == code("MARK") || id == code("COMT")) && !checkAiffEntries(check, id, position, length, contents))
            return false;
        if (id == code("cate") && !checkLoopTags(check, position, length))
            return false;
        // The reader stops at a version of AIFF-C other than the first, before the chunks it needs.
        const auto version = in.bigEndian32(body);
        if (id == code("FVER") && version != 0 && version != 0xa2805140)
            return check.refuse("is of a version of AIFF-C that is not read (0x"
                                + juce::String::toHexString(std::int64_t(version)) + ")");

        // The reader keeps chunks at even positions.
        position = body + length;
        position += position & 1;
    }
    return true;
}

// The sample rate of a COMM chunk, an 80-bit floating-point number, as the reader decodes it: 0 for what it
// does not take.
std::int64_t aiffSampleRate(const Bytes& in, std::int64_t at)
{
    const auto exponent = in.bigEndian16(at);
    if (exponent < 0x4000 || exponent > 0x401c)
        return 0;
    const auto rate = std::int32_t(in.bigEndian32(at + 2) >> (16414 - exponent));
    return std::max(rate, 0);
}

bool checkAiff(Check& check, AudioFileLayout& layout)
{
    const auto& in = check.in;
    Contents contents;
    AiffFormat format;
    if (!walkAiff(check, contents, format))
        return false;
    if (format.at < 0)
        return check.damaged("it has no 'COMM' chunk");
    if (contents.dataAt < 0)
        return check.damaged("it has no 'SSND' chunk");

    // Channels, frames, bits and the rate take 18 bytes; the reader reads a compression type after them when
    // the chunk is longer.
    const std::int64_t body = format.at + 8;
    if (format.length < 18)
        return check.damaged("its 'COMM' chunk holds " + juce::String(format.length) + " bytes, too few for a format");
    const auto channels = in.bigEndian16(body);
    const auto frames = in.bigEndian32(body + 2);
    const auto bits = in.bigEndian16(body + 6);
    bool floatingPoint = false;
    if (format.length > 18)
    {
        const auto compression = in.littleEndian32(body + 18);
        floatingPoint = compression == code("fl32") || compression == code("FL32");
        if (!floatingPoint && compression != code("NONE") && compression != code("twos") && compression != code("sowt"))
            return check.refuse("holds samples compressed as " + nameOf(compression) + ", which are not read");
    }
    if (!check.checkSamples(channels, bits, floatingPoint))
        return false;
    // The reader takes the frame count for a signed number.
    if (frames > 0x7fffffffu)
        return check.damaged("its 'COMM' chunk claims " + juce::String(frames) + " sample frames");
    if (aiffSampleRate(in, body + 8) == 0)
        return check.damaged("its 'COMM' chunk gives no sample rate that can be read");
    if (!check.checkMarkers(contents.markers))
        return false;

    layout.format = AudioFileFormat::aiff;
    layout.framesInFile = std::max<std::int64_t>(contents.dataEnd - contents.dataStart, 0) / (channels * bits / 8);
    return true;
}
} // namespace

bool checkAudioFile(const char* bytes, std::size_t size, const juce::String& name, AudioFileLayout& layout,
                    juce::String& problem)
{
    const Bytes in(bytes, std::int64_t(size));
    Check check(in, name, problem);
    const auto kind = in.littleEndian32(8);
    if (size >= 12 && in.littleEndian32(0) == code("RIFF") && kind == code("WAVE"))
        return checkWave(check, false, layout);
    if (size >= 12 && in.littleEndian32(0) == code("RF64") && kind == code("WAVE"))
        return checkWave(check, true, layout);
    if (size >= 12 && in.littleEndian32(0) == code("FORM") && (kind == code("AIFF") || kind == code("AIFC")))
        return checkAiff(check, layout);
    return check.refuse("is no WAV or AIFF file");
}
} // namespace zolt::hosting
