// The host program and its parameter lookup, run on the bridge test bundle (a processor that passes its
// input through).

#include "foundation/TestEnvironment.h"
#include "foundation/TextDecoding.h"
#include "plugin/HostedPlugIn.h"
#include "tools/HostProgram.h"
#include "tools/StateFileBytes.h"
#include "tools/hosting/PlugInLoading.h"
#include "tools/hosting/Rendering.h"
#include "tools/hosting/StateFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

using namespace zolt::hosting;

namespace
{
using zolt::testing::bundleOfModule;
using zolt::testing::Limits;
using zolt::testing::memoryLimitApplies;
using zolt::testing::runHost;

juce::File bundle()
{
    return bundleOfModule(ZOLT_BRIDGE_TEST_MODULE);
}

class Vst3HostTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    zolt::testing::TemporaryFolder folder;
    juce::File file(const char* name) const { return folder.folder.getChildFile(name); }
};

// Writes the signal to a WAV file as JUCE writes one; false if it could not.
bool writeWav(const juce::File& target, const juce::AudioBuffer<float>& signal, double rate, int bits,
              const juce::StringPairArray& metadata = {})
{
    auto stream = std::make_unique<juce::FileOutputStream>(target);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, unsigned(signal.getNumChannels()), bits, metadata, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer(signal, 0, signal.getNumSamples());
}

TEST_F(Vst3HostTest, ParameterValuesByChoiceNameOrPlainValue)
{
    juce::String error;
    auto instance = loadPlugIn(bundle(), 48000.0, 512, error);
    ASSERT_NE(instance, nullptr) << error;

    const std::tuple<const char*, const char*, bool, float> cases[] = {
        { "program", "room", true, 1.0f / 3.0f }, { "Program", "Lush hall", true, 1.0f },
        { "Mix", "40", true, 0.4f },              { "Freeze", "On", true, 1.0f },
        { "Program", "Cathedral", false, 0.0f },  { "Mix", "loud", false, 0.0f },
    };
    for (const auto& [name, text, found, expected] : cases)
    {
        auto* parameter = findParameter(*instance, name);
        ASSERT_NE(parameter, nullptr) << name;
        float value = -1.0f;
        EXPECT_EQ(getValueForText(*parameter, text, value), found) << name << "=" << text;
        if (found)
        {
            EXPECT_NEAR(value, expected, 1.0e-6f) << name << "=" << text;
        }
    }
    EXPECT_EQ(findParameter(*instance, "Width"), nullptr);
    EXPECT_EQ(getOwnParameters(*instance).size(), 4u);
}

TEST_F(Vst3HostTest, ListsTheIdentityParametersAndPrograms)
{
    const auto run = runHost({ bundle().getFullPathName(), "--list" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : { "Plug-in:      Zolt Digital Bridge Test", "Vendor:       Zolt Digital",
                              "Audio Module Class 5653545A5453547A6F6C742064696769",
                              "Component Controller Class 5653455A5453547A6F6C742064696769",
                              "Buses:        Stereo in, Stereo out", "Latency:      0 samples",
                              "2  Program = Hall (default Hall; choices Plate, Room, Hall, Lush hall)",
                              "Programs:     0" })
        EXPECT_TRUE(run.output.contains(line)) << line << "\n" << run.output;
}

TEST_F(Vst3HostTest, RendersAGeneratedSignalAndKeepsTheStateForTheNextRun)
{
    const auto wav = file("out.wav");
    const auto state = file("state.bin");
    const auto run = runHost({ bundle().getFullPathName(), "--render", wav.getFullPathName(), "--signal", "impulse",
                               "--length", "0.5", "--tail", "0.25", "--rate", "44100", "--block", "100", "--set",
                               "Program=Room", "--set", "Mix=40", "--save-state", state.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("out.wav: 0.75 s at 44100 Hz, block 100")) << run.output;
    EXPECT_TRUE(run.output.contains("peak level   0.0 dBFS")) << run.output;
    EXPECT_TRUE(run.output.contains("tail length  0.00 s")) << run.output;
    EXPECT_TRUE(run.output.contains("ms per second of audio")) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(wav));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 44100.0);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->lengthInSamples, 33075); // 0.75 s
    EXPECT_TRUE(reader->usesFloatingPointData);

    const auto restored = runHost({ bundle().getFullPathName(), "--load-state", state.getFullPathName(), "--list" });
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_TRUE(restored.output.contains("0  Mix = 40.0 %")) << restored.output;
    EXPECT_TRUE(restored.output.contains("2  Program = Room")) << restored.output;
}

TEST_F(Vst3HostTest, RendersAWavFileAtItsOwnRate)
{
    const auto input = file("in.wav");
    ASSERT_TRUE(writeWav(input, makeTestSignal(TestSignal::sine, 1, 2205, 22050.0), 22050.0, 24));

    const auto output = file("out.wav");
    const auto run = runHost({ bundle().getFullPathName(), "--input", input.getFullPathName(), "--render",
                               output.getFullPathName(), "--tail", "0" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("out.wav: 0.10 s at 22050 Hz")) << run.output;
    EXPECT_TRUE(run.output.contains("peak level   -12.0 dBFS")) << run.output;
}

// The host renders as an offline host does, so a reverb with random parts renders the same every run.
TEST_F(Vst3HostTest, RendersTheSameOutputEveryRun)
{
    std::vector<juce::MemoryBlock> renders;
    for (const char* name : { "first.wav", "second.wav" })
    {
        const auto run = runHost({ bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE).getFullPathName(), "--render",
                                   file(name).getFullPathName(), "--signal", "noise", "--length", "0.5", "--tail",
                                   "1", "--set", "Program=Plate" });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        renders.emplace_back();
        ASSERT_TRUE(file(name).loadFileAsData(renders.back()));
    }
    EXPECT_GT(renders[0].getSize(), 100000u);
    EXPECT_TRUE(renders[0] == renders[1]);
}

// A damaged state or input file is said to be so; rates and values are taken as far as they can be.
TEST_F(Vst3HostTest, SaysWhatItRefusedOrChanged)
{
    const auto path = bundle().getFullPathName();
    const auto state = file("state.bin");
    ASSERT_EQ(runHost({ path, "--save-state", state.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock good;
    ASSERT_TRUE(state.loadFileAsData(good));

    const auto damaged = file("damaged.bin");
    juce::MemoryBlock corrupted(good);
    for (size_t i = 0; i < 8; ++i)
        static_cast<char*>(corrupted.getData())[i] ^= 0x5a;
    for (const juce::MemoryBlock& bytes : { juce::MemoryBlock(), juce::MemoryBlock(good.getData(), good.getSize() / 2), corrupted })
    {
        // An empty block would delete the file rather than leave it empty.
        ASSERT_TRUE(bytes.isEmpty() ? damaged.deleteFile() && damaged.create().wasOk()
                                    : damaged.replaceWithData(bytes.getData(), bytes.getSize()));
        const auto run = runHost({ path, "--load-state", damaged.getFullPathName(), "--list" });
        EXPECT_EQ(run.exitCode, 1) << bytes.getSize() << " bytes";
        EXPECT_TRUE(run.output.contains("was refused")) << run.output;
    }

    for (const char* rate : { "96000", "192000" })
    {
        const auto run = runHost({ path, "--render", file("out.wav").getFullPathName(), "--length", "0.1", "--tail",
                                   "0", "--rate", rate });
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.output.contains(juce::String(" s at ") + rate + " Hz")) << run.output;
    }

    const auto clamped = runHost({ path, "--set", "Mix=150", "--list" });
    EXPECT_EQ(clamped.exitCode, 0) << clamped.output;
    EXPECT_TRUE(clamped.output.contains("Mix 150 lies outside the parameter's range; the plug-in took 100.0 %"))
        << clamped.output;
    EXPECT_TRUE(clamped.output.contains("Mix = 100.0 %")) << clamped.output;

    // A WAV file cut short, and one whose data chunk claims 2.27 GB in 45 bytes.
    const auto input = file("in.wav");
    ASSERT_TRUE(writeWav(input, makeTestSignal(TestSignal::sine, 1, 4800, 48000.0), 48000.0, 16));
    juce::MemoryBlock wavBytes;
    ASSERT_TRUE(input.loadFileAsData(wavBytes));
    const auto header = wavBytes.getSize() - 4800 * 2;
    ASSERT_TRUE(input.replaceWithData(wavBytes.getData(), header + 2400 * 2));
    const auto cut = runHost({ path, "--input", input.getFullPathName(), "--render", file("out.wav").getFullPathName(),
                               "--tail", "0" });
    EXPECT_EQ(cut.exitCode, 0) << cut.output;
    EXPECT_TRUE(cut.output.contains("in.wav ends after 2400 of its 4800 samples")) << cut.output;
    EXPECT_TRUE(cut.output.contains("out.wav: 0.05 s")) << cut.output;

    juce::MemoryBlock claim(wavBytes.getData(), header + 1);
    const std::uint32_t huge = 2270000000u;
    claim.copyFrom(&huge, static_cast<int>(header) - 4, 4);
    ASSERT_TRUE(input.replaceWithData(claim.getData(), claim.getSize()));
    const auto lie = runHost({ path, "--input", input.getFullPathName(), "--render", file("out.wav").getFullPathName(),
                               "--tail", "0" });
    EXPECT_TRUE(lie.output.contains("in.wav ends after 0 of its")) << lie.output;
}

TEST_F(Vst3HostTest, RefusesWhatItCannotDo)
{
    const auto path = bundle().getFullPathName();
    const std::pair<juce::StringArray, const char*> cases[] = {
        { { path, "--set", "Width=3" }, "no parameter named Width" },
        { { path, "--set", "Program=Cathedral" }, "parameter Program has no value Cathedral" },
        { { path, "--set", "Program" }, "--set wants <name>=<value>" },
        { { path, "--block", "0" }, "--block wants 1 to 65536 samples" },
        { { path, "--signal", "pink" }, "unknown signal pink" },
        { { path, "--render" }, "--render needs a value" },
        { { path, "--colour", "red" }, "unknown option --colour" },
        { { "/nowhere/Missing.vst3" }, "no VST 3 plug-in found" },
        { { path, "--screenshot" }, "--screenshot needs a value" },
        { { path, "--screenshot", file("bridge.png").getFullPathName() }, "the plug-in has no editor" },
        { { path, "--render", file("out.wav").getFullPathName(), "--length", "86400", "--rate", "768000" },
          "--length 86400 at 768000 Hz makes 66355200000 samples, more than the 2147483647 a render can hold" },
        { { path, "--render", file("out.wav").getFullPathName(), "--tail", "86400", "--rate", "768000" },
          "the input with --tail 86400 at 768000 Hz makes 66355968000 samples, more than the 2147483647" },
    };
    for (const auto& [arguments, message] : cases)
    {
        const auto run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.joinIntoString(" ");
        EXPECT_TRUE(run.output.contains(message)) << run.output;
    }
}

// Little-endian bytes of the given 32-bit words, as a WAV file's chunks hold them, and of a whole file.
juce::MemoryBlock wavBytes(std::initializer_list<const char*> words)
{
    juce::MemoryBlock bytes;
    for (const char* word : words)
    {
        juce::MemoryBlock part;
        part.loadFromHexString(word);
        bytes.append(part.getData(), part.getSize());
    }
    return bytes;
}

// WAV files whose chunks claim more than the file holds are refused before JUCE's reader believes them.
TEST_F(Vst3HostTest, WavFilesWhoseChunksClaimMoreThanTheyHoldAreRefused)
{
    // A 16-bit stereo format chunk, then data: four frames.
    const char* const format = "666d7420 10000000 01000200 80bb0000 00ee0200 04001000";
    const char* const data = "64617461 10000000 00000000 00000000 00000000 00000000";
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* message;
    } cases[] = {
        // 81 bytes whose cue chunk claims half a gigabyte (JUCE's reader took minutes and gigabytes on it).
        { "a cue chunk beyond the end",
          wavBytes({ "52494646 44004000 57415645 666d7420 10000000 00ac0044 00000000 00000000 3b44ac00",
                     "63756520 00020022 56000044 ac000002 00080064 63c3e3bb 01000200 22560000 44ac0000",
                     "02000800 6463c3e3 bb" }),
          "its 'cue ' chunk at byte 36 claims 570425856 bytes, beyond the end of the file (81 bytes)" },
        { "more cue points than the chunk holds",
          wavBytes({ "52494646 4c000000 57415645", format, "63756520 1c000000 00001000 01000000 00000000",
                     "64617461 00000000 00000000 00000000", data }),
          "its 'cue ' chunk counts 1048576 cue points in 28 bytes" },
        { "more sample loops than the chunk holds",
          wavBytes({ "52494646 54000000 57415645", format, "736d706c 24000000 00000000 00000000 00000000",
                     "3c000000 00000000 00000000 00000000 ffffffff 00000000", data }),
          "its 'smpl' chunk counts 4294967295 sample loops in 36 bytes" },
        { "a list chunk beyond the end",
          wavBytes({ "52494646 ffffff7f 57415645", format, data, "4c495354 00000010 6164746c" }),
          "its 'LIST' chunk at byte 60 claims 268435456 bytes, beyond the end of the file (72 bytes)" },
    };
    for (const auto& c : cases)
    {
        const auto input = file("damaged.wav");
        ASSERT_TRUE(input.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        const auto run = runHost({ bundle().getFullPathName(), "--input", input.getFullPathName(), "--render",
                                   file("out.wav").getFullPathName() });
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.output.contains("damaged.wav is damaged: " + juce::String(c.message))) << c.what << "\n"
                                                                                               << run.output;
    }

    // Cue points and sample loops that fit, as JUCE writes them, are read.
    const auto input = file("cues.wav");
    juce::StringPairArray metadata;
    for (const auto& [key, value] : { std::pair<const char*, const char*>{ "NumCuePoints", "2" },
                                      { "Cue0Identifier", "1" }, { "Cue0Offset", "100" },
                                      { "Cue1Identifier", "2" }, { "Cue1Offset", "900" },
                                      { "NumSampleLoops", "1" }, { "Loop0Start", "10" }, { "Loop0End", "500" },
                                      { "MidiUnityNote", "60" } })
        metadata.set(key, value);
    ASSERT_TRUE(writeWav(input, makeTestSignal(TestSignal::sine, 2, 4800, 48000.0), 48000.0, 24, metadata));
    const auto run = runHost({ bundle().getFullPathName(), "--input", input.getFullPathName(), "--render",
                               file("out.wav").getFullPathName(), "--tail", "0" });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("peak level   -12.0 dBFS")) << run.output;
}

juce::MemoryBlock stateFileOf(const juce::String& text)
{
    return zolt::testing::stateFileOf(zolt::text::getBytes(text));
}

// A state file goes through the check the plug-in gives text from outside, and a state of another plug-in is
// not handed over.
TEST_F(Vst3HostTest, StateFilesAreCheckedAndMustBeThisPlugInsOwn)
{
    const auto state = file("state.bin");
    const juce::MemoryBlock damaged[] = {
        stateFileOf("<VST3PluginState>" + juce::String::repeatedString("<a>", 100000) + juce::String::repeatedString("</a>", 100000)
                    + "<IComponent>AAAA</IComponent></VST3PluginState>"),
        stateFileOf("<VST3PluginState><IComponent>AAAA</IComponent><a><?x?>u</a></VST3PluginState>"),
        stateFileOf("<VST3PluginState><IComponent>AAAA</IComponent><a><?x?>u"),
    };
    for (const auto& bytes : damaged)
    {
        ASSERT_TRUE(state.replaceWithData(bytes.getData(), bytes.getSize()));
        const auto run = runHost({ bundle().getFullPathName(), "--load-state", state.getFullPathName(), "--list" });
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains("was refused")) << run.output;
    }

    // Saved by the product, restored into the bridge: refused with the name of the plug-in that saved it.
    const auto product = bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE).getFullPathName();
    ASSERT_EQ(runHost({ product, "--set", "Program=Room", "--save-state", state.getFullPathName() }).exitCode, 0);
    const auto foreign = runHost({ bundle().getFullPathName(), "--load-state", state.getFullPathName(), "--list" });
    EXPECT_EQ(foreign.exitCode, 1) << foreign.output;
    EXPECT_TRUE(foreign.output.contains("is not this plug-in's: it was saved from Zolt Digital Tamberlyn Basic 2"))
        << foreign.output;
    const auto own = runHost({ product, "--load-state", state.getFullPathName(), "--list" });
    EXPECT_EQ(own.exitCode, 0) << own.output;
    EXPECT_TRUE(own.output.contains("0  Program = Room")) << own.output;

    // A state saved before the plug-in's name was stored is taken as before.
    juce::MemoryBlock named;
    ASSERT_TRUE(state.loadFileAsData(named));
    const auto document = juce::AudioProcessor::getXmlFromBinary(named.getData(), static_cast<int>(named.getSize()));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getStringAttribute("plugInName"), "Zolt Digital Tamberlyn Basic 2");
    document->removeAttribute("plugInName");
    document->removeAttribute("plugInId");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary(*document, older);
    ASSERT_TRUE(state.replaceWithData(older.getData(), older.getSize()));
    const auto taken = runHost({ product, "--load-state", state.getFullPathName(), "--list" });
    EXPECT_EQ(taken.exitCode, 0) << taken.output;
    EXPECT_TRUE(taken.output.contains("0  Program = Room")) << taken.output;
}

// The framework allocates the size that a state claims before it decodes the state's text: a claim that the
// text cannot hold is refused before the state is handed over.
TEST_F(Vst3HostTest, StatesThatClaimMoreThanTheirTextHoldsAreRefused)
{
    const auto state = file("state.bin");
    ASSERT_EQ(runHost({ bundle().getFullPathName(), "--save-state", state.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock saved;
    ASSERT_TRUE(state.loadFileAsData(saved));
    const auto document = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->getChildByName("IComponent"), nullptr);

    const struct
    {
        const char* element;
        const char* text;
        const char* message; // none: taken
    } cases[] = {
        { "IComponent", "-1.", "its IComponent state claims -1 bytes, and its 0 characters hold 0" },
        { "IComponent", "4294967295.AAAA", "its IComponent state claims -1 bytes, and its 4 characters hold 3" },
        { "IEditController", "2000000000.AAAA",
          "its IEditController state claims 2000000000 bytes, and its 4 characters hold 3" },
        { "IEditController", "4.AAAA", "its IEditController state claims 4 bytes, and its 4 characters hold 3" },
        { "IEditController", "3.AAAA", nullptr },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement changed(*document);
        auto* element = changed.getChildByName(c.element);
        if (element == nullptr)
            element = changed.createNewChildElement(c.element);
        element->deleteAllChildElements();
        element->addTextElement(c.text);
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary(changed, bytes);
        ASSERT_TRUE(state.replaceWithData(bytes.getData(), bytes.getSize()));

        // Under a limit of memory, so that a claim of gigabytes believed fails at once.
        const auto run = runHost({ bundle().getFullPathName(), "--load-state", state.getFullPathName(), "--list" },
                                 4096);
        if (c.message == nullptr)
        {
            EXPECT_EQ(run.exitCode, 0) << c.text << "\n" << run.output;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << c.text;
        EXPECT_TRUE(run.output.contains("the state in " + state.getFullPathName() + " was refused: " + c.message))
            << c.text << "\n"
            << run.output;
    }
}

// Only regular files are read: a FIFO in a file's place would never be opened, a device never end.
TEST_F(Vst3HostTest, ReadsOnlyRegularFiles)
{
    const auto fifo = file("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = file("random.wav");
    ASSERT_TRUE(juce::File("/dev/urandom").createSymbolicLink(link, true));

    for (const auto& path : { fifo.getFullPathName(), juce::String("/dev/zero"), link.getFullPathName() })
        for (const char* option : { "--input", "--load-state" })
        {
            const auto run = runHost(
                { bundle().getFullPathName(), option, path, "--render", file("out.wav").getFullPathName() }, 4096);
            EXPECT_EQ(run.exitCode, 1) << option << " " << path;
            EXPECT_TRUE(run.output.contains("cannot read " + path + ": it is not a regular file")) << run.output;
        }
}

// What a render needs in all is checked against the memory that the process may take, its limits included.
TEST_F(Vst3HostTest, RefusesARenderThatNeedsMoreMemoryThanTheProcessMayTake)
{
    const auto path = bundle().getFullPathName();
    const auto output = file("out.wav").getFullPathName();
    const auto large = runHost({ path, "--render", output, "--length", "44000", "--tail", "0" }, 4096);
    EXPECT_EQ(large.exitCode, 1);
    EXPECT_TRUE(
        large.output.contains("--length 44000 at 48000 Hz with --tail 0 needs 31.5 GB of memory, more than the"))
        << large.output;
    EXPECT_TRUE(large.output.contains("available to the process")) << large.output;

    const auto small = runHost({ path, "--render", output, "--length", "1", "--tail", "1" }, 4096);
    EXPECT_EQ(small.exitCode, 0) << small.output;

    if (!memoryLimitApplies)
        GTEST_SKIP() << "what follows is refused only under the limit, which this build cannot run under";

    // Within the machine's memory, beyond the limit: 1.3 GB of input and 3.9 GB of output.
    const auto limited = runHost({ path, "--render", output, "--length", "3600", "--tail", "7200" }, 4096);
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_TRUE(limited.output.contains("--length 3600 at 48000 Hz with --tail 7200 needs 5.1 GB of memory"))
        << limited.output;

    // An input file larger than that memory is not read (this one holds nothing but its size).
    const auto input = file("large.wav");
    ASSERT_TRUE(input.create().wasOk());
    std::filesystem::resize_file(input.getFullPathName().toStdString(), std::uintmax_t(5) << 30);
    const auto sparse = runHost({ path, "--input", input.getFullPathName(), "--render", output }, 4096);
    EXPECT_EQ(sparse.exitCode, 1);
    EXPECT_TRUE(sparse.output.contains("large.wav holds more than the")) << sparse.output;
    EXPECT_TRUE(sparse.output.contains("of memory available to the process")) << sparse.output;
}

// An output that is not finite is not passed off as silence.
TEST_F(Vst3HostTest, SaysWhenTheOutputIsNotFinite)
{
    const auto input = file("nan.wav");
    auto signal = makeTestSignal(TestSignal::sine, 2, 4800, 48000.0);
    signal.setSample(0, 100, std::numeric_limits<float>::quiet_NaN());
    signal.setSample(1, 200, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(writeWav(input, signal, 48000.0, 32));
    // The bridge test plug-in passes its input through.
    const auto output = file("out.wav");
    const auto run = runHost({ bundle().getFullPathName(), "--input", input.getFullPathName(), "--render",
                               output.getFullPathName(), "--tail", "0" });
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.output.contains("peak level   not finite: 2 of the output's 9600 samples are NaN or infinite"))
        << run.output;
    EXPECT_TRUE(run.output.contains("the plug-in's output is not finite")) << run.output;
    EXPECT_FALSE(run.output.contains("dBFS")) << run.output;
    EXPECT_TRUE(output.existsAsFile());
}

TEST_F(Vst3HostTest, ScreenshotsShowTheEditorAfterTheSettingsAndASecondOfAudio)
{
    const auto bundle = bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE);
    const auto png = file("plate.png");
    const auto run = runHost({ bundle.getFullPathName(), "--set", "Program=Plate", "--signal", "noise", "--screenshot",
                               png.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("plate.png: 512 x 456 picture of the editor")) << run.output;

    const auto picture = juce::ImageFileFormat::loadFrom(png);
    ASSERT_EQ(picture.getBounds(), juce::Rectangle<int>(0, 0, 512, 456));
    // The Plate button, leftmost in the program bar, is lit in the theme's amber; the Hall button is not.
    const auto plate = picture.getPixelAt(28, 64);
    const auto hall = picture.getPixelAt(268, 64);
    EXPECT_GT(plate.getRed(), plate.getBlue() + 110) << plate.toDisplayString(false);
    EXPECT_LT(std::abs(hall.getRed() - hall.getBlue()), 40) << hall.toDisplayString(false);
    // The output meter shows the noise: green in its bars (the left one at x 57 to 69).
    const auto meter = picture.getPixelAt(63, 400);
    EXPECT_GT(meter.getGreen(), meter.getRed() + 80) << meter.toDisplayString(false);

    // Without a display there is no editor to show.
    zolt::testing::ScopedEnvironment environment;
    environment.unset("DISPLAY");
    const auto headless = runHost({ bundle.getFullPathName(), "--screenshot", png.getFullPathName() });
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_TRUE(headless.output.contains("--screenshot needs an X display")) << headless.output;
}

// What is at a path, without following links: its kind and, for a link, where it leads; for a regular file, a hash
// of its bytes; for a folder, what each of its entries is. Equal before and after a run that changed nothing there.
std::string describePath(const juce::File& path)
{
    const auto name = path.getFullPathName().toStdString();
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0)
        return "nothing";
    if (S_ISLNK(status.st_mode))
    {
        char target[4096];
        const auto length = readlink(name.c_str(), target, sizeof(target));
        return "a link to " + std::string(target, size_t(std::max<ssize_t>(length, 0)));
    }
    if (S_ISFIFO(status.st_mode))
        return "a FIFO";
    if (S_ISDIR(status.st_mode))
    {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(name))
            entries.push_back(entry.path().filename().string() + ": " + describePath(juce::File(entry.path().string()))
                              + "\n");
        std::sort(entries.begin(), entries.end());
        std::string text = "a folder of\n";
        for (const auto& entry : entries)
            text += entry;
        return text;
    }
    if (S_ISREG(status.st_mode))
    {
        juce::MemoryBlock bytes;
        path.loadFileAsData(bytes);
        const std::string_view text(static_cast<const char*>(bytes.getData()), bytes.getSize());
        return "a file of " + std::to_string(text.size()) + " bytes, hash "
               + std::to_string(std::hash<std::string_view>{}(text));
    }
    return "something else";
}

// A file that cannot be written whole (a limit of file size cuts the write short, as a full disk does) is not
// written at all: the program says why and ends with 1, the file at the path keeps its bytes, and nothing is left
// beside it.
TEST_F(Vst3HostTest, AnOutputThatCannotBeWrittenWholeLeavesTheOldFileAsItWas)
{
    const auto path = bundle().getFullPathName();
    const auto state = file("state.bin").getFullPathName();
    const auto wav = file("out.wav").getFullPathName();
    const auto input = file("in.wav");
    ASSERT_EQ(runHost({ path, "--render", wav, "--length", "0.1", "--tail", "0", "--save-state", state }).exitCode, 0);
    ASSERT_TRUE(writeWav(input, makeTestSignal(TestSignal::sine, 1, 4800, 48000.0), 48000.0, 16));

    const struct
    {
        juce::StringArray arguments;
        int fileSizeBlocks;
        juce::String output;
    } cases[] = {
        // The state takes some hundred bytes: none of them can be written.
        { { path, "--set", "Mix=20", "--save-state", state }, 0, state },
        // 32 KB (64 KB in bash) of the render's 192 KB.
        { { path, "--render", wav, "--length", "0.5", "--tail", "0" }, 64, wav },
        // A render over its own input, 9.6 KB: the input stays whole.
        { { path, "--input", input.getFullPathName(), "--render", input.getFullPathName(), "--tail", "1" },
          64,
          input.getFullPathName() },
    };
    for (const auto& c : cases)
    {
        const auto before = describePath(folder.folder);
        Limits limits;
        limits.fileSizeBlocks = c.fileSizeBlocks;
        const auto run = runHost(c.arguments, limits);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.joinIntoString(" ");
        EXPECT_TRUE(run.output.contains("cannot write " + c.output + ": cannot write it: File too large"))
            << run.output;
        EXPECT_EQ(describePath(folder.folder), before) << c.arguments.joinIntoString(" ");
    }
}

// An output path that holds something other than a regular file is refused before any work, and what is there stays
// as it was: a FIFO is not written into, a folder not removed, a device not replaced (the device here is /dev/null
// behind a link, so that no test can touch a real one).
TEST_F(Vst3HostTest, OutputsThatAreNotRegularFilesAreRefusedAndLeftAsTheyAre)
{
    const std::pair<const char*, std::function<bool(const juce::File&)>> places[] = {
        { "a FIFO", [](const juce::File& at) { return mkfifo(at.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "an empty folder", [](const juce::File& at) { return at.createDirectory().wasOk(); } },
        { "a folder with a file",
          [](const juce::File& at) {
              return at.createDirectory().wasOk() && at.getChildFile("kept.txt").replaceWithText("kept");
          } },
        { "a link to a device",
          [](const juce::File& at) { return juce::File("/dev/null").createSymbolicLink(at, false); } },
    };
    const juce::StringArray outputs[] = {
        { "--render", "--length", "0.1", "--tail", "0" },
        { "--save-state" },
        { "--screenshot" },
    };
    int number = 0;
    for (const auto& [what, make] : places)
        for (const auto& output : outputs)
        {
            const auto caseFolder = file("case").getNonexistentSibling();
            ASSERT_TRUE(caseFolder.createDirectory().wasOk());
            const auto place = caseFolder.getChildFile("out" + juce::String(++number));
            ASSERT_TRUE(make(place)) << what;
            const auto before = describePath(caseFolder);

            juce::StringArray arguments{ bundle().getFullPathName(), output[0], place.getFullPathName() };
            arguments.addArray(output, 1);
            const auto run = runHost(arguments);
            EXPECT_EQ(run.exitCode, 1) << what << " " << output[0];
            EXPECT_TRUE(run.output.startsWith("zolt_vst3_host: cannot write " + place.getFullPathName() + ": it is "))
                << run.output;
            EXPECT_TRUE(run.output.contains("not a regular file")) << run.output;
            EXPECT_EQ(describePath(caseFolder), before) << what << " " << output[0];
        }
    EXPECT_EQ(describePath(juce::File("/dev/null")), "something else");
}

// The render comes out as JUCE's WAV writer writes its samples to a file, the state as the plug-in gives it; a link
// to a regular file stays a link, and the file it leads to is replaced.
TEST_F(Vst3HostTest, OutputsAreWrittenWholeAndLinksToThemStayLinks)
{
    const auto runWith = [&](const juce::File& wav, const juce::File& state) {
        return runHost({ bundle().getFullPathName(), "--render", wav.getFullPathName(), "--signal", "noise", "--length",
                         "0.3", "--tail", "0.1", "--set", "Mix=40", "--save-state", state.getFullPathName() });
    };
    const auto wav = file("plain.wav"), state = file("plain.state");
    const auto run = runWith(wav, state);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(wav));
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> samples(int(reader->numChannels), int(reader->lengthInSamples));
    ASSERT_TRUE(reader->read(&samples, 0, samples.getNumSamples(), 0, true, true));
    const auto juceWav = file("juce.wav");
    ASSERT_TRUE(writeWav(juceWav, samples, reader->sampleRate, 32));
    EXPECT_EQ(describePath(wav), describePath(juceWav));

    juce::String error;
    auto instance = loadPlugIn(bundle(), 48000.0, 512, error);
    ASSERT_NE(instance, nullptr) << error;
    float mix = 0.0f;
    ASSERT_TRUE(getValueForText(*findParameter(*instance, "Mix"), "40", mix));
    findParameter(*instance, "Mix")->setValueNotifyingHost(mix);
    const auto expectedState = makeStateFile(*instance);
    juce::MemoryBlock savedState;
    ASSERT_TRUE(state.loadFileAsData(savedState));
    EXPECT_TRUE(savedState == expectedState) << savedState.toString();

    const auto targets = file("targets");
    ASSERT_TRUE(targets.createDirectory().wasOk());
    const auto wavTarget = targets.getChildFile("render.wav"), stateTarget = targets.getChildFile("saved.state");
    ASSERT_TRUE(wavTarget.replaceWithText("an older render"));
    ASSERT_TRUE(stateTarget.replaceWithText("an older state"));
    const auto wavLink = file("link.wav"), stateLink = file("link.state");
    ASSERT_TRUE(wavTarget.createSymbolicLink(wavLink, false));
    ASSERT_TRUE(stateTarget.createSymbolicLink(stateLink, false));
    const auto linked = runWith(wavLink, stateLink);
    ASSERT_EQ(linked.exitCode, 0) << linked.output;
    EXPECT_EQ(describePath(wavLink), "a link to " + wavTarget.getFullPathName().toStdString());
    EXPECT_EQ(describePath(stateLink), "a link to " + stateTarget.getFullPathName().toStdString());
    EXPECT_EQ(describePath(wavTarget), describePath(wav));
    EXPECT_EQ(describePath(stateTarget), describePath(state));
}

// A file of the kernel's that gives 0 bytes for its size and never ends (/proc/self/pagemap) is refused once it
// holds more than that, not read until the memory runs out; so is a small one.
TEST_F(Vst3HostTest, InputsThatHoldMoreThanTheirSizeSaysAreRefused)
{
    const auto output = file("out.wav");
    for (const char* path : { "/proc/self/pagemap", "/proc/self/status" })
    {
        if (!juce::File(path).existsAsFile())
            continue;
        // Under a limit of memory, so that a read without end fails soon.
        const auto run = runHost({ bundle().getFullPathName(), "--input", path, "--render", output.getFullPathName() },
                                 4096);
        EXPECT_EQ(run.exitCode, 1) << path << "\n" << run.output;
        EXPECT_TRUE(run.output.contains(juce::File(path).getFileName() + " holds more than the 0 bytes its size says"))
            << run.output;
        EXPECT_FALSE(output.exists());
    }
}
} // namespace
