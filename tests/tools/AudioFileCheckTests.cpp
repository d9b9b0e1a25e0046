// The host program's input files: WAV, RF64, AIFF and AIFF-C files that JUCE's readers would mishandle are
// refused with a message before a reader sees them, and the files of every kind that the program reads
// render the samples that JUCE's reader gives for them. Each file is made here, from its fields.

#include "foundation/TestEnvironment.h"
#include "plugin/HostedPlugIn.h"
#include "tools/HostProgram.h"
#include "tools/hosting/AudioFileCheck.h"
#include "tools/hosting/Rendering.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

using namespace zolt::hosting;

namespace
{
using zolt::testing::runHost;

// A file's bytes, put together field by field.
class Bytes
{
public:
    Bytes() = default;
    Bytes(std::initializer_list<Bytes> parts)
    {
        for (const auto& part : parts)
            data += part.data;
    }
    explicit Bytes(const juce::MemoryBlock& block) : data(static_cast<const char*>(block.getData()), block.getSize()) {}

    Bytes& id(const char* name) { return text(std::string(name, 4)); }
    Bytes& text(const std::string& characters)
    {
        data += characters;
        return *this;
    }
    Bytes& zeros(std::size_t count) { return text(std::string(count, '\0')); }
    Bytes& repeat(const Bytes& part, int times)
    {
        for (int i = 0; i < times; ++i)
            data += part.data;
        return *this;
    }
    Bytes& le16(std::uint32_t value) { return put(value, 2, false); }
    Bytes& le32(std::uint64_t value) { return put(value, 4, false); }
    Bytes& le64(std::uint64_t value) { return put(value, 8, false); }
    Bytes& be16(std::uint32_t value) { return put(value, 2, true); }
    Bytes& be32(std::uint64_t value) { return put(value, 4, true); }

    std::uint32_t size() const { return static_cast<std::uint32_t>(data.size()); }

    std::string data;

private:
    Bytes& put(std::uint64_t value, int count, bool bigEndian)
    {
        for (int i = 0; i < count; ++i)
            data += char((value >> (8 * (bigEndian ? count - 1 - i : i))) & 0xff);
        return *this;
    }
};

// A chunk with the size its header claims (by default its body's), the body and a pad byte after an odd body.
Bytes chunk(const char* name, const Bytes& body, std::optional<std::uint32_t> claimed = {}, bool bigEndian = false)
{
    Bytes bytes;
    bytes.id(name);
    bigEndian ? bytes.be32(claimed.value_or(body.size())) : bytes.le32(claimed.value_or(body.size()));
    return Bytes { bytes, body, Bytes().zeros(body.size() & 1) };
}

Bytes aiffChunk(const char* name, const Bytes& body, std::optional<std::uint32_t> claimed = {})
{
    return chunk(name, body, claimed, true);
}

Bytes wave(std::initializer_list<Bytes> chunks)
{
    const Bytes all(chunks);
    return Bytes { Bytes().id("RIFF").le32(4 + all.size()).id("WAVE"), all };
}

// An RF64 file: its 32-bit sizes say -1, the ds64 chunk that comes first holds the real ones.
Bytes rf64(std::int64_t dataSize, std::initializer_list<Bytes> chunks)
{
    const Bytes all(chunks);
    const auto sizes = Bytes().le64(4 + 36 + all.size()).le64(std::uint64_t(dataSize)).le64(0).le32(0);
    return Bytes { Bytes().id("RF64").le32(0xffffffff).id("WAVE"), chunk("ds64", sizes), all };
}

Bytes aiff(const char* kind, std::initializer_list<Bytes> chunks)
{
    const Bytes all(chunks);
    return Bytes { Bytes().id("FORM").be32(4 + all.size()).id(kind), all };
}

// A format chunk: PCM, floating point (format 3) or another format.
Bytes format(int channels, int bits, int tag = 1, std::uint32_t rate = 48000)
{
    return chunk("fmt ", Bytes()
                             .le16(tag)
                             .le16(channels)
                             .le32(rate)
                             .le32(std::uint32_t(rate * channels * bits / 8))
                             .le16(channels * bits / 8)
                             .le16(bits));
}

// An extensible format chunk of PCM samples.
Bytes extensibleFormat(int channels, int bits, std::uint32_t channelMask)
{
    const auto pcm = Bytes().le32(1).le16(0).le16(0x10).be32(0x800000aa).be32(0x00389b71);
    return chunk("fmt ", Bytes()
                             .le16(0xfffe)
                             .le16(channels)
                             .le32(48000)
                             .le32(48000 * channels * bits / 8)
                             .le16(channels * bits / 8)
                             .le16(bits)
                             .le16(22)
                             .le16(bits)
                             .le32(channelMask)
                             .text(pcm.data));
}

// The format of an AIFF file at 48 kHz (an 80-bit floating-point number), with a compression type for AIFF-C.
Bytes comm(int channels, std::uint32_t frames, int bits, const char* compression = nullptr)
{
    auto body = Bytes().be16(channels).be32(frames).be16(bits).be16(0x400e).be32(0xbb800000).be32(0);
    if (compression != nullptr)
        body.id(compression).zeros(2); // and an empty name, padded
    return aiffChunk("COMM", body);
}

Bytes ssnd(const Bytes& samples, std::uint32_t offset = 0)
{
    return aiffChunk("SSND", Bytes { Bytes().be32(offset).be32(0), samples });
}

// Markers without names, which take eight bytes each.
Bytes markers(int count)
{
    return aiffChunk("MARK", Bytes().be16(std::uint32_t(count)).repeat(Bytes().be16(1).be32(0).zeros(2), count));
}

// Four 16-bit samples of a little-endian (WAV) or big-endian (AIFF) file.
Bytes samples16(bool bigEndian = false)
{
    Bytes bytes;
    for (const std::uint32_t value : { 0x1000u, 0xe000u, 0x3000u, 0xc000u })
        bigEndian ? bytes.be16(value) : bytes.le16(value);
    return bytes;
}

// A text in a field of the given size, padded with zeros.
Bytes field(const std::string& text, std::size_t size)
{
    return Bytes().text(text).zeros(size - text.size());
}

// The loop tags of an AIFF file: four bytes, then the fields of the tags.
Bytes loopTags(const Bytes& fields)
{
    return aiffChunk("cate", Bytes { Bytes().zeros(4), fields });
}

std::uint32_t floatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class AudioFileCheckTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    zolt::testing::TemporaryFolder folder;

    juce::File file(const char* name) const { return folder.folder.getChildFile(name); }
    juce::File write(const char* name, const Bytes& bytes) const
    {
        const auto target = file(name);
        target.replaceWithData(bytes.data.data(), bytes.data.size());
        return target;
    }
    // Renders the file through the bridge test bundle (which passes its input through), under a limit of
    // memory so that a file believed that claims gigabytes fails at once.
    zolt::testing::Run render(const juce::File& input) const
    {
        const auto bundle = zolt::testing::bundleOfModule(ZOLT_BRIDGE_TEST_MODULE);
        return runHost({ bundle.getFullPathName(), "--input", input.getFullPathName(), "--render",
                         file("out.wav").getFullPathName(), "--tail", "0" },
                       4096);
    }
};

// The samples that JUCE's reader gives for a file read from the disk, as the program read its input before.
juce::AudioBuffer<float> readWithJuce(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> samples(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

// A file as JUCE's writer writes it: 10 ms of a sine.
Bytes written(juce::AudioFormat& format, int channels, int bits)
{
    juce::MemoryBlock block;
    auto stream = std::make_unique<juce::MemoryOutputStream>(block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), 48000.0, unsigned(channels), bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    writer->writeFromAudioSampleBuffer(makeTestSignal(TestSignal::sine, channels, 480, 48000.0), 0, 480);
    writer.reset();
    return Bytes(block);
}

TEST_F(AudioFileCheckTest, FilesThatTheReadersWouldMishandleAreRefused)
{
    const auto data = chunk("data", Bytes().zeros(8));
    const struct
    {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        // The reader walked on past the data, which the chunk walk did not, and believed the cue chunk.
        { "an RF64 file whose cue chunk after the data claims 512 MB",
          rf64(8, { format(1, 16), chunk("data", Bytes().zeros(8), 0xffffffff),
                    chunk("cue ", Bytes().le32(0x01000000).zeros(24), 0x20000000) }),
          "is damaged: its 'cue ' chunk at byte 88 claims 536870912 bytes, beyond the end of the file (124 bytes)" },
        { "an RF64 file whose data size is -1",
          rf64(-1, { format(1, 16), chunk("data", Bytes().zeros(8), 0xffffffff) }),
          "is damaged: its 'ds64' chunk gives the 'data' chunk -1 bytes" },
        { "an RF64 file without its sizes",
          Bytes { Bytes().id("RF64").le32(0xffffffff).id("WAVE"), format(1, 16), data },
          "is damaged: its RF64 header has no 'ds64' chunk with its sizes" },
        // A division by zero when the reader's position in samples was asked for.
        { "an AIFF file of 0-bit samples without sound data", aiff("AIFF", { comm(1, 4, 0) }),
          "is damaged: it has no 'SSND' chunk" },
        { "an AIFF file of 0-bit samples", aiff("AIFF", { comm(1, 4, 0), ssnd(Bytes().zeros(8)) }),
          "holds 0-bit samples; only 8, 16, 24 and 32-bit integer and 32-bit floating-point samples are read" },
        // The reader took the count for a negative number, which a buffer's size cannot be.
        { "an AIFF file that claims 2^31 frames without sound data", aiff("AIFF", { comm(1, 0x80000000, 16) }),
          "is damaged: it has no 'SSND' chunk" },
        { "an AIFF file that claims 2^31 frames", aiff("AIFF", { comm(1, 0x80000000, 16), ssnd(Bytes().zeros(8)) }),
          "is damaged: its 'COMM' chunk claims 2147483648 sample frames" },
        // The reader makes a discrete channel type for each channel the mask does not name, beyond its enum.
        { "a WAV file of 200 channels whose mask names one",
          wave({ extensibleFormat(200, 16, 0x100), chunk("data", Bytes().zeros(400)) }),
          "is not mono or stereo: it has 200 channels" },
        { "an AIFF file with 32,513 markers", aiff("AIFF", { comm(1, 4, 16), markers(32513), ssnd(samples16(true)) }),
          "has 32513 markers, cue points, loops and labels; a file with more than 4096 is not read" },
        { "a WAV file with 5,000 cue points",
          wave({ format(1, 16), data, chunk("cue ", Bytes().le32(5000).zeros(5000 * 24)) }),
          "has 5000 markers, cue points, loops and labels" },
        { "an AIFF file whose markers run beyond their chunk",
          aiff("AIFF",
               { comm(1, 4, 16), aiffChunk("MARK", Bytes().be16(3).be16(1).be32(0).zeros(2)), ssnd(samples16(true)) }),
          "is damaged: its 'MARK' chunk counts 3 markers in 10 bytes" },
        // The reader copied the rest of the file for each label that is shorter than its identifier.
        { "a WAV file whose labels are shorter than their fields",
          wave({ format(1, 16), data, chunk("LIST", Bytes().id("adtl").repeat(Bytes().id("labl").le32(0), 1000)) }),
          "is damaged: its 'LIST' chunk at byte 52 holds a 'labl' entry of 0 bytes at byte 64, too few for its "
          "fields" },
        // Nesting this deep overflowed the XML parser's stack.
        { "a WAV file with deeply nested XML",
          wave({ format(1, 16), data, chunk("iXML", Bytes().repeat(Bytes().text("<a>"), 100000)) }),
          "holds XML in its 'iXML' chunk that is damaged, too large or nested too deeply to be read" },
        // The plug-in, prepared at that rate, took gigabytes.
        { "a WAV file at 2 GHz", wave({ format(2, 16, 1, 2000000000), data }),
          "is at 2000000000 Hz; the rates rendered are 1 to 768000 Hz" },
        { "a WAV file of 12-bit samples", wave({ format(1, 12), data }), "holds 12-bit samples" },
        { "a WAV file of compressed samples", wave({ format(1, 4, 2), data }),
          "holds samples in format 0x0002, which is not read: only PCM and floating-point samples are" },
        { "a WAV file whose data comes before its format", wave({ data, format(1, 16) }),
          "is damaged: its 'data' chunk comes before its 'fmt ' chunk" },
        // The reader stopped before the sound data and read samples from where its position was left.
        { "an AIFF-C file of a later version",
          aiff("AIFC", { aiffChunk("FVER", Bytes().be32(1)), comm(1, 4, 16, "NONE"), ssnd(samples16(true)) }),
          "is of a version of AIFF-C that is not read (0x1)" },
        { "an AIFF-C file of compressed samples", aiff("AIFC", { comm(1, 4, 16, "ima4"), ssnd(samples16(true)) }),
          "holds samples compressed as 'ima4', which are not read" },
        { "an AIFF file whose samples begin beyond their chunk",
          aiff("AIFF", { comm(1, 4, 16), ssnd(samples16(true), 100) }),
          "is damaged: its 'SSND' chunk gives its samples an offset of 100 bytes, beyond its 16 bytes" },
        { "an AIFF file whose chunk after the sound data claims 256 MB",
          aiff("AIFF", { comm(1, 4, 16), ssnd(samples16(true)), aiffChunk("COMT", Bytes().be16(0), 0x10000000) }),
          "is damaged: its 'COMT' chunk at byte 62 claims 268435456 bytes, beyond the end of the file (72 bytes)" },
        // The AIFF reader read the rest of the file as tags, and tested for a tag beyond its copy of the chunk.
        { "an AIFF file whose loop tags hold no bytes",
          aiff("AIFF", { comm(1, 4, 16), aiffChunk("cate", Bytes()), ssnd(samples16(true)) }),
          "is damaged: its 'cate' chunk at byte 38 holds 0 of the 4 bytes of its header" },
        { "an AIFF file whose loop tags hold 1 byte",
          aiff("AIFF", { comm(1, 4, 16), aiffChunk("cate", Bytes().text("A")), ssnd(samples16(true)) }),
          "is damaged: its 'cate' chunk at byte 38 holds 1 of the 4 bytes of its header" },
        { "an AIFF file whose loop tags hold 2 bytes",
          aiff("AIFF", { comm(1, 4, 16), aiffChunk("cate", Bytes().text("Ab")), ssnd(samples16(true)) }),
          "is damaged: its 'cate' chunk at byte 38 holds 2 of the 4 bytes of its header" },
        { "an AIFF file whose loop tags hold 3 bytes",
          aiff("AIFF", { comm(1, 4, 16), aiffChunk("cate", Bytes().text("Abc")), ssnd(samples16(true)) }),
          "is damaged: its 'cate' chunk at byte 38 holds 3 of the 4 bytes of its header" },
        { "an AIFF file whose loop tags end inside a tag",
          aiff("AIFF",
               { comm(1, 4, 16), loopTags(Bytes { field("Drums", 50), Bytes().text("Ab") }), ssnd(samples16(true)) }),
          "is damaged: its 'cate' chunk at byte 38 ends inside the tag at byte 100" },
        { "an AIFF file whose loop tags end inside a tag after a genre",
          aiff("AIFF",
               { comm(1, 4, 16), loopTags(Bytes { field("Jazz", 118), Bytes().text("A") }), ssnd(samples16(true)) }),
          "is damaged: its 'cate' chunk at byte 38 ends inside the tag at byte 168" },
        // The reader kept a tag whose last sequence runs past the end of its string.
        { "an AIFF file whose last loop tag ends in a sequence cut short",
          aiff("AIFF", { comm(1, 4, 16), loopTags(Bytes { field("Drums", 50), Bytes().text("Caf\xc3") }),
                         ssnd(samples16(true)) }),
          "holds text in its 'cate' chunk that is not well-formed UTF-8" },
        // The XML parser (and the check before it) stepped over a sequence past the end of the text.
        { "a WAV file whose iXML ends in 0xff",
          wave({ format(1, 16), data, chunk("iXML", Bytes().text("<a b=\"\xff")) }),
          "holds text in its 'iXML' chunk that is not well-formed UTF-8" },
        { "a WAV file whose iXML text ends in 0xff",
          wave({ format(1, 16), data, chunk("iXML", Bytes().text("<a>x\xff")) }),
          "holds text in its 'iXML' chunk that is not well-formed UTF-8" },
        { "a WAV file whose axml ends in a lead byte",
          wave({ format(1, 16), data, chunk("axml", Bytes().text("<a b=\"\xf0")) }),
          "holds text in its 'axml' chunk that is not well-formed UTF-8" },
        { "a WAV file whose iXML holds a sequence cut short",
          wave({ format(1, 16), data, chunk("iXML", Bytes().text("<a>\xf0\x9f\x8e</a>")) }),
          "holds text in its 'iXML' chunk that is not well-formed UTF-8" },
        { "a WAV file whose axml holds an overlong sequence",
          wave({ format(1, 16), data, chunk("axml", Bytes().text("<a>\xc0\xbc/a></a>")) }),
          "holds text in its 'axml' chunk that is not well-formed UTF-8" },
        { "a WAV file whose iXML holds a surrogate",
          wave({ format(1, 16), data, chunk("iXML", Bytes().text("<a>\xed\xa0\x80</a>")) }),
          "holds text in its 'iXML' chunk that is not well-formed UTF-8" },
        { "a text file", Bytes().text("RIFF, WAVE and FORM"), "is no WAV or AIFF file" },
    };
    for (const auto& c : cases)
    {
        const auto run = render(write("input.snd", c.bytes));
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_TRUE(run.output.contains("zolt_vst3_host: input.snd " + juce::String(c.message))) << c.what << "\n"
                                                                                                 << run.output;
    }
}

TEST_F(AudioFileCheckTest, FilesOfEveryKindReadRenderTheSamplesTheReaderGives)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiffFormat;
    const auto fver = aiffChunk("FVER", Bytes().be32(0xa2805140));
    Bytes floats;
    for (const float value : { 0.25f, -0.5f, 0.75f, -1.0f })
        floats.be32(floatBits(value));
    Bytes integers;
    for (const std::uint32_t value : { 0x10000000u, 0xe0000000u, 0x30000000u, 0xc0000000u })
        integers.le32(value);
    const auto cue = Bytes().le32(1).le32(1).le32(2).id("data").le32(0).le32(0).le32(2);
    const auto label = chunk("LIST", Bytes { Bytes().id("adtl"), chunk("labl", Bytes().le32(1).text("cue")) });

    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        { "8-bit.wav", written(wav, 1, 8) },
        { "16-bit.wav", written(wav, 2, 16) },
        { "24-bit.wav", written(wav, 2, 24) }, // extensible, with a channel mask
        { "float.wav", written(wav, 2, 32) },
        { "32-bit.wav", wave({ format(1, 32), chunk("data", integers) }) },
        { "16-bit.aif", written(aiffFormat, 2, 16) },
        { "24-bit.aif", written(aiffFormat, 1, 24) },
        { "little-endian AIFF-C.aif", aiff("AIFC", { fver, comm(1, 4, 16, "sowt"), ssnd(samples16()) }) },
        { "float AIFF-C.aif", aiff("AIFC", { fver, comm(1, 4, 32, "fl32"), ssnd(floats) }) },
        { "rf64.wav", rf64(8, { format(1, 16), chunk("data", samples16(), 0xffffffff) }) },
        { "mask.wav", wave({ extensibleFormat(1, 16, 0x100), chunk("data", samples16()) }) },
        { "chunks after data.wav",
          wave({ format(1, 16), chunk("data", samples16()),
                 chunk("LIST", Bytes { Bytes().id("INFO"), chunk("INAM", Bytes().text("Name")) }), chunk("cue ", cue),
                 label, chunk("JUNK", Bytes().zeros(3)) }) },
        // Tags as loops carry them, a genre in its longer field among them.
        { "loop tags.aif",
          aiff("AIFF", { comm(1, 4, 16),
                         loopTags(Bytes { field("Drums", 50), field("Rock/Blues", 118), field("Caf\xc3\xa9", 50) }),
                         ssnd(samples16(true)) }) },
        // Metadata text in UTF-8 beyond ASCII; what follows a zero is no part of the text.
        { "metadata text.wav",
          wave({ format(1, 16), chunk("data", samples16()),
                 chunk("iXML",
                       Bytes().text("<BWFXML><NOTE>Gr\xc3\xbc\xc3\x9f \xe2\x80\x93 \xf0\x9d\x84\x9e</NOTE></BWFXML>")),
                 chunk("axml", Bytes().text("<a/>").zeros(1).text("\xff")) }) },
        { "markers and comments.aif",
          aiff("AIFF", { comm(1, 4, 16), markers(2),
                         aiffChunk("COMT", Bytes().be16(1).be32(0).be16(1).be16(5).text("note").zeros(2)),
                         ssnd(samples16(true)) }) },
    };
    for (const auto& c : cases)
    {
        const auto input = write(c.name, c.bytes);
        const auto expected = readWithJuce(input);
        ASSERT_GT(expected.getNumSamples(), 0) << c.name;

        const auto run = render(input);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        EXPECT_FALSE(run.output.contains("warning")) << c.name << "\n" << run.output;
        const auto output = readWithJuce(file("out.wav"));
        ASSERT_EQ(output.getNumSamples(), expected.getNumSamples()) << c.name;
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ(output.getSample(channel, i), expected.getSample(channel % expected.getNumChannels(), i))
                    << c.name << ", channel " << channel << ", sample " << i;
    }

    // A file cut short in its sound data is read as far as it goes.
    auto cut = aiff("AIFF", { comm(1, 4, 16), ssnd(samples16(true)) });
    cut.data.resize(cut.data.size() - 4);
    const auto run = render(write("cut.aif", cut));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("cut.aif ends after 2 of its 4 samples; only those are processed")) << run.output;
}

// The AIFF reader tests the fields of loop tags at 50-byte steps for a tag (an upper-case letter and two
// lower-case ones), reading on only while the bytes look like one. Loop tags that end in the first bytes of
// a tag are refused where that test reads past them, and only there; whatever is accepted, the reader reads
// (which the sanitizer build watches).
TEST_F(AudioFileCheckTest, LoopTagsAreRefusedOnlyWhereTheReaderWouldReadPastThem)
{
    const struct
    {
        const char* end;
        bool readOn; // whether the test for a tag reads beyond these bytes
    } ends[] = { { "A", true }, { "Ab", true }, { "Abc", false }, { "A1", false }, { "x", false } };
    for (const auto& e : ends)
        for (std::size_t gap = 0; gap <= 120; ++gap)
        {
            const auto bytes = aiff("AIFF", { comm(1, 4, 16), loopTags(Bytes().zeros(gap).text(e.end)),
                                              ssnd(samples16(true)) });
            const bool tested = gap % 50 == 0; // the fields the reader looks at
            AudioFileLayout layout;
            juce::String problem;
            const bool accepted = checkAudioFile(bytes.data.data(), bytes.data.size(), "tags.aif", layout, problem);
            ASSERT_EQ(accepted, !(tested && e.readOn)) << e.end << " after " << gap << " bytes: " << problem;
            if (!accepted)
            {
                EXPECT_TRUE(problem.contains("ends inside the tag")) << problem;
                continue;
            }
            juce::AiffAudioFormat format;
            const std::unique_ptr<juce::AudioFormatReader> reader(
                format.createReaderFor(new juce::MemoryInputStream(bytes.data.data(), bytes.data.size(), false), true));
            ASSERT_NE(reader, nullptr) << e.end << " after " << gap << " bytes";
            EXPECT_EQ(reader->lengthInSamples, 4);
            EXPECT_EQ(reader->metadataValues["apple tag"], tested && juce::String(e.end) == "Abc" ? "Abc" : "")
                << e.end << " after " << gap << " bytes";
        }
}
} // namespace
