/*
 * Tests ProcessorWrapper as an audio plug-in driven by TestHost, which prepares it and runs blocks
 * of generated input. The tests cover mapping channel sets to speaker ids, setting formats and
 * resetting during preparation, and reporting latency as output delay plus latency. They also
 * check that the output lags by the extra delay over random block sizes, and that a mismatched
 * input or a throwing processor gives a silent block. Errors are written only later, from
 * reportProcessingErrors on the message thread. The floating-point control word around processing,
 * which bus layouts each host accepts, the fixed answers, and tail-length restarts through a VST 3
 * component handler are covered as well.
 */
#include "plugin/TestHost.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <xmmintrin.h>

#include <limits>
#include <random>
#include <stdexcept>

using namespace zolt;
using namespace zolt::testing;
using audio::SpeakerId;
using Channel = juce::AudioChannelSet::ChannelType;

namespace
{
float ramp(int channel, int index, int offset = 0)
{
    // The value is never zero and the sign tells the channels apart, so any zero in an output
    // marks silence or delay. For example, ramp(1, 4, 64) is −69, and offset lets consecutive
    // blocks continue one stream.
    return (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(offset + index + 1);
}

bool isSilent(const juce::AudioBuffer<float>& buffer)
{
    // True only if every sample of every channel is exactly 0.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample(c, i) != 0.0f)
                return false;
    return true;
}
} // namespace

TEST(ProcessorWrapperTest, ChannelSetsBecomeSpeakerIds)
{
    struct Case
    {
        juce::AudioChannelSet set;
        std::vector<SpeakerId> ids;
    };
    using S = SpeakerId;
    // A channel set keeps its channels in the order of their types.
    const Case cases[] = {
        { juce::AudioChannelSet::create5point1(), { S::L, S::R, S::C, S::LFE, S::LS, S::RS } },
        { juce::AudioChannelSet::channelSetWithChannels({ Channel::left, Channel::wideLeft, Channel::wideRight }),
          { S::L, S::Undefined, S::Undefined } },
        { juce::AudioChannelSet::channelSetWithChannels({ Channel::centreSurround, Channel::LFE2,
                                                           Channel::leftSurroundRear, Channel::rightSurroundRear,
                                                           Channel::topSideLeft, Channel::topSideRight }),
          { S::S, S::Undefined, S::LS, S::RS, S::TSL, S::TSR } },
        { juce::AudioChannelSet::channelSetWithChannels(
              { Channel::leftCentre, Channel::rightCentre, Channel::leftSurroundSide, Channel::rightSurroundSide,
                Channel::topMiddle, Channel::topFrontLeft, Channel::topFrontCentre, Channel::topFrontRight,
                Channel::topRearLeft, Channel::topRearCentre, Channel::topRearRight }),
          { S::LC, S::RC, S::SL, S::SR, S::TM, S::TFL, S::TFC, S::TFR, S::TRL, S::TRC, S::TRR } },
        { juce::AudioChannelSet::mono(), { S::C } },
        { juce::AudioChannelSet::discreteChannels(2), { S::Undefined, S::Undefined } },
        { juce::AudioChannelSet::disabled(), {} },
    };

    // Channel types with no speaker id, such as the wide pair, LFE2 and discrete channels, become
    // Undefined. Mono maps to C, and a disabled set gives no ids.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set.getDescription());
        const auto format = ProcessorWrapper::getFormatFromChannelSet(c.set, 44100.0);
        EXPECT_EQ(format.speakerIds, c.ids);
        EXPECT_EQ(format.sampleRate, 44100.0);
        // One description per speaker, in the same order, each carrying its speaker's id.
        ASSERT_EQ(format.speakerDescriptions.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(format.speakerDescriptions[i]->id, c.ids[i]);
    }
}

TEST(ProcessorWrapperTest, PreparationSetsFormatsOnlyWhenTheyChangeAndAlwaysResets)
{
    TestHost host;
    // Preparing twice with the same rate and size sets the formats once but resets both times.
    host.prepare(48000.0, 512);
    host.prepare(48000.0, 512);

    EXPECT_EQ(host.processor->setFormatCalls, 1);
    EXPECT_EQ(host.processor->resetCalls, 2);
    EXPECT_EQ(host.processor->estimatedBlockSize, 512);
    EXPECT_EQ(host.processor->inputFormat.speakerIds, (std::vector<SpeakerId>{ SpeakerId::L, SpeakerId::R }));
    EXPECT_EQ(host.processor->outputFormat.sampleRate, 48000.0);

    // A new sample rate sets the formats again and passes the new block size.
    host.prepare(96000.0, 256);
    EXPECT_EQ(host.processor->setFormatCalls, 2);
    EXPECT_EQ(host.processor->resetCalls, 3);
    EXPECT_EQ(host.processor->inputFormat.sampleRate, 96000.0);
    EXPECT_EQ(host.processor->estimatedBlockSize, 256);
}

TEST(ProcessorWrapperTest, ASideWithoutSpeakersGivesMonoAndDoesNotStartTheProcessor)
{
    // Only an output bus, so the input side has no speakers.
    TestHost host(
        ProcessorWrapper::BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true));
    host.processor->outputDelay = 100;
    host.prepare(44100.0, 128);

    // The side without speakers makes both formats a single M speaker, even though the output bus
    // is stereo.
    EXPECT_EQ(host.processor->inputFormat.speakerIds, std::vector<SpeakerId>{ SpeakerId::M });
    EXPECT_EQ(host.processor->outputFormat.speakerIds, std::vector<SpeakerId>{ SpeakerId::M });
    ASSERT_EQ(host.processor->outputFormat.speakerDescriptions.size(), 1u);
    EXPECT_EQ(host.processor->outputFormat.speakerDescriptions[0]->id, SpeakerId::M);
    EXPECT_EQ(host.processor->inputFormat.sampleRate, 44100.0);
    // The processor is not started: no reset, and latency 0 despite an output delay of 100.
    EXPECT_EQ(host.processor->resetCalls, 0);
    EXPECT_EQ(host.wrapper.getLatencySamples(), 0);

    // No input bus to read from: every block comes out silent without reaching the processor.
    EXPECT_TRUE(isSilent(host.process(64, [](int c, int i) { return ramp(c, i); })));
    // Without an input bus the processor is never called and every block is silent.
    EXPECT_EQ(host.processor->processCalls, 0);
}

TEST(ProcessorWrapperTest, ReportsOutputDelayPlusLatencyAndFollowsChanges)
{
    TestHost host;
    host.processor->outputDelay = 64;
    host.processor->latency = 36;
    host.prepare();
    // 64 output delay plus 36 latency gives 100.
    EXPECT_EQ(host.wrapper.getLatencySamples(), 100);

    // A latency change is only re-reported; an output delay change also restarts the processor.
    host.processor->latency = 10;
    const int resetsBefore = host.processor->resetCalls;
    // The first block reports 64 + 10 = 74 and also resets once, because that is when the wrapper
    // reads the output delay.
    host.process(32, [](int c, int i) { return ramp(c, i); });
    EXPECT_EQ(host.wrapper.getLatencySamples(), 74);
    EXPECT_EQ(host.processor->resetCalls, resetsBefore + 1) << "the first block learns the output delay";

    // With nothing changed, a further block does not reset.
    host.process(32, [](int c, int i) { return ramp(c, i); });
    EXPECT_EQ(host.processor->resetCalls, resetsBefore + 1);

    host.processor->outputDelay = 16;
    // The new delay of 16 resets again and reports 16 + 10 = 26.
    host.process(32, [](int c, int i) { return ramp(c, i); });
    EXPECT_EQ(host.processor->resetCalls, resetsBefore + 2);
    EXPECT_EQ(host.wrapper.getLatencySamples(), 26);
}

// The output lags the input by exactly the output delay, whatever the block sizes, whether the delay is known
// when the host prepares or only at the first block, and again after a change of the delay.
TEST(ProcessorWrapperTest, ExtraDelayKeepsTheOutputAlignedOverRandomBlockSizes)
{
    // The delay is either learnt from the first block alone or, after a one-sample block, known
    // when the host prepares again.
    for (const bool knownAtPreparation : { false, true })
    {
        SCOPED_TRACE(knownAtPreparation ? "known at preparation" : "learnt at the first block");
        TestHost host;
        host.processor->outputDelay = 512;
        host.prepare();
        if (knownAtPreparation)
        {
            host.process(1, [](int, int) { return 0.0f; }); // lets the wrapper learn the delay
            host.prepare();
        }

        for (const int delay : { 512, 300 })
        {
            SCOPED_TRACE(delay);
            // A delay change follows the same sequence: prepare, one zero sample so the wrapper
            // learns it, then prepare again.
            if (delay != host.processor->outputDelay)
            {
                host.processor->outputDelay = delay;
                host.prepare();
                host.process(1, [](int, int) { return 0.0f; });
                host.prepare();
            }

            // Seeding with the delay gives a fixed but different sequence of block sizes for 512
            // and 300.
            std::mt19937 random(static_cast<unsigned>(delay));
            std::uniform_int_distribution<int> blockSize(1, 1024);
            int position = 0;
            bool aligned = true;
            // The loop stops at the first misaligned sample so a fault gives one failure, not
            // thousands.
            while (position < 20000 && aligned)
            {
                const int n = blockSize(random);
                const auto output = host.process(n, [&](int c, int i) { return ramp(c, i, position); });
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n && aligned; ++i)
                    {
                        const int t = position + i;
                        // Sample t of the output is input sample t − delay: with delay 300, t =
                        // 305 expects ramp(c, 5), that is 6 on channel 0.
                        const float expected = t < delay ? 0.0f : ramp(c, t - delay);
                        aligned = output.getSample(c, i) == expected;
                        EXPECT_EQ(output.getSample(c, i), expected) << "channel " << c << ", sample " << t;
                    }
                position += n;
            }
        }
    }
}

TEST(ProcessorWrapperTest, AShortResultWithoutExtraDelayEndsInZeros)
{
    TestHost host;
    host.prepare();
    // The processor yields only 100 of 128 samples, and with no extra delay the last 28 must be
    // zeros.
    host.processor->resultLength = 100;
    const auto output = host.process(128, [](int c, int i) { return ramp(c, i); });

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            EXPECT_EQ(output.getSample(c, i), i < 100 ? ramp(c, i) : 0.0f) << c << ", " << i;
}

TEST(ProcessorWrapperTest, AnInputThatDoesNotMatchThePreparedFormatGivesSilence)
{
    TestHost host;
    // Allows a different channel count, so the mono input layout below is accepted.
    host.processor->channelCountChange = true;
    host.prepare();

    auto layout = host.wrapper.getBusesLayout();
    layout.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
    // The layout changes without a new prepare, so the block no longer matches the prepared stereo
    // format.
    ASSERT_TRUE(host.wrapper.setBusesLayout(layout));

    EXPECT_TRUE(isSilent(host.process(64, [](int c, int i) { return ramp(c, i); })));
    EXPECT_EQ(host.processor->processCalls, 0);
}

TEST(ProcessorWrapperTest, AnEmptyBlockChangesNothing)
{
    TestHost host;
    host.prepare();
    host.processor->outputDelay = 32;
    host.processor->latency = 5;

    juce::AudioBuffer<float> buffer(2, 0);
    juce::MidiBuffer midi;
    // A block of zero samples.
    host.wrapper.processBlock(buffer, midi);

    // Only the reset from prepare. The empty block neither reads the new delay and latency nor
    // calls the processor, so the reported latency stays 0.
    EXPECT_EQ(host.processor->resetCalls, 1);
    EXPECT_EQ(host.processor->processCalls, 0);
    EXPECT_EQ(host.wrapper.getLatencySamples(), 0);
}

TEST(ProcessorWrapperTest, AnExceptionFromTheProcessorGivesOneSilentBlockAndItsMessage)
{
    for (const int delay : { 0, 48 })
    {
        SCOPED_TRACE(delay);
        TestHost host;
        host.processor->outputDelay = delay;
        host.prepare();

        int block = 0;
        // Only the second block throws.
        host.processor->onProcess = [&block]
        {
            if (block == 1)
                throw std::runtime_error("Processing failed");
        };

        // The first block fills the delay with input samples 0–63.
        host.process(64, [](int c, int i) { return ramp(c, i); });

        // The text reaches the console from the message thread, not from the processing call.
        ++block;
        ::testing::internal::CaptureStderr();
        // Nothing is written to stderr from inside the processing call.
        const auto failed = host.process(64, [](int c, int i) { return ramp(c, i, 64); });
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(isSilent(failed));
        ::testing::internal::CaptureStderr();
        // The message is written once: the second report finds nothing queued.
        host.wrapper.reportProcessingErrors();
        host.wrapper.reportProcessingErrors();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Processing failed");

        // The next block goes on from the queue as if the failed block had not been there.
        ++block;
        const auto next = host.process(64, [](int c, int i) { return ramp(c, i, 128); });
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
            {
                // With delay 48, i = 47 expects ramp(c, 63) from the first block, and i = 48
                // expects ramp(c, 0, 128), the first sample of this block. The failed block's
                // input never enters the delay.
                const float expected = i < delay ? ramp(c, i + 64 - delay) : ramp(c, i - delay, 128);
                EXPECT_EQ(next.getSample(c, i), expected) << c << ", " << i;
            }
        // Three calls, the throwing one included.
        EXPECT_EQ(host.processor->processCalls, 3);
    }
}

TEST(ProcessorWrapperTest, AnythingElseThrownAlsoGivesASilentBlock)
{
    TestHost host;
    host.prepare();
    host.processor->onProcess = [] { throw 42; };

    ::testing::internal::CaptureStderr();
    // A thrown int also silences the block, but report writes no text for it.
    EXPECT_TRUE(isSilent(host.process(64, [](int c, int i) { return ramp(c, i); })));
    host.wrapper.reportProcessingErrors();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(ProcessorWrapperTest, ErrorsThatComeFasterThanTheyAreWrittenAreCounted)
{
    TestHost host;
    host.prepare();
    int calls = 0;
    // Each block throws a new numbered message.
    host.processor->onProcess = [&calls] { throw std::runtime_error("Failure " + std::to_string(++calls)); };
    for (int b = 0; b < 3; ++b)
        host.process(16, [](int c, int i) { return ramp(c, i); });

    ::testing::internal::CaptureStderr();
    host.wrapper.reportProcessingErrors();
    // Only the first message is kept, and the two later failures are reported as a count.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failure 1\n2 more processing errors\n");
}

TEST(ProcessorWrapperTest, ProcessingRunsWithFlushToZeroAndRestoresTheControlWord)
{
    // The mask bits are cleared before the test, so the check can tell that processing set them.
    constexpr unsigned int denormalBits = 0x8040;
    const unsigned int original = _mm_getcsr();
    _mm_setcsr(original & ~denormalBits);

    TestHost host;
    host.prepare();
    unsigned int seen = 0;
    bool throwNow = false;
    host.processor->onProcess = [&]
    {
        // Records which of the mask bits are set while the processor runs.
        seen = _mm_getcsr() & denormalBits;
        if (throwNow)
            throw std::runtime_error("");
    };

    host.process(16, [](int c, int i) { return ramp(c, i); });
    EXPECT_EQ(seen, denormalBits);
    // After the block the bits are back as they were, cleared.
    EXPECT_EQ(_mm_getcsr() & denormalBits, 0u);

    throwNow = true;
    seen = 0;
    // The control word is also restored when the processor throws.
    host.process(16, [](int c, int i) { return ramp(c, i); });
    EXPECT_EQ(seen, denormalBits);
    EXPECT_EQ(_mm_getcsr() & denormalBits, 0u);

    // Puts back the caller's control word so later tests are unaffected.
    _mm_setcsr(original);
}

TEST(ProcessorWrapperTest, BypassedBlocksAreProcessedWithTheFlagSet)
{
    TestHost host;
    host.prepare();
    // The processor is still called, with the bypass flag, and the last sample of channel 1 equals
    // its input.
    const auto output = host.process(
        8, [](int c, int i) { return ramp(c, i); }, true);
    EXPECT_TRUE(host.processor->lastBypassed);
    EXPECT_EQ(output.getSample(1, 7), ramp(1, 7));
}

TEST(ProcessorWrapperTest, SeveralInputBusesGoThroughTheBusForm)
{
    // Two input buses, main and sidechain.
    TestHost host(ProcessorWrapper::BusesProperties()
                      .withInput("Input", juce::AudioChannelSet::stereo(), true)
                      .withInput("Sidechain", juce::AudioChannelSet::mono(), true)
                      .withOutput("Output", juce::AudioChannelSet::stereo(), true));
    host.processor->numInputs = 2;
    host.prepare();

    // The sidechain channel is filled with 99, which must not reach the output. The output equals
    // the main input.
    const auto output = host.process(32, [](int c, int i) { return c == 2 ? 99.0f : ramp(c, i); });
    // With more than one input bus the single-signal processing form is not called.
    EXPECT_EQ(host.processor->processCalls, 0) << "the single-signal form is not used";
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(output.getSample(c, i), ramp(c, i));
}

TEST(ProcessorWrapperTest, BusLayoutAcceptance)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto lcr = juce::AudioChannelSet::createLCR();
    const auto surround = juce::AudioChannelSet::create5point1();
    // The host is identified by its executable path, and some rules apply only to particular
    // hosts.
    const juce::File ardour("/usr/bin/ardour7");
    const juce::File live("/opt/Ableton/Ableton Live 11 Suite");
    const juce::File edius("/opt/Grass/EDIUS.exe");
    const juce::File oldPremiere("/opt/Adobe/Adobe Premiere Pro CS6/Adobe Premiere Pro.exe");
    const juce::File newPremiere("/opt/Adobe/Adobe Premiere Pro 2020/Adobe Premiere Pro.exe");

    struct Case
    {
        const char* name;
        std::vector<juce::AudioChannelSet> inputs, outputs;
        juce::File host;
        int maxChannels;
        bool channelCountChange;
        bool accepted;
    };
    // The cases show that layouts are refused when input and output differ without
    // channelCountChange, or for one host even with it. Channel counts above maxChannels, more
    // than one bus per side, a missing or disabled input, and ambisonic or discrete sets are
    // refused too. Whether 5.1 is accepted depends on the host path.
    const Case cases[] = {
        { "stereo", { stereo }, { stereo }, ardour, 14, false, true },
        { "mono", { mono }, { mono }, ardour, 14, false, true },
        { "mono to stereo", { mono }, { stereo }, ardour, 14, false, false },
        { "mono to stereo, allowed", { mono }, { stereo }, ardour, 14, true, true },
        { "mono to stereo in Live", { mono }, { stereo }, live, 14, true, false },
        { "stereo in Live", { stereo }, { stereo }, live, 14, false, true },
        { "three channels over the limit", { lcr }, { lcr }, ardour, 2, false, false },
        { "three channels", { lcr }, { lcr }, ardour, 14, false, true },
        { "5.1 in EDIUS", { surround }, { surround }, edius, 14, false, false },
        { "stereo in EDIUS", { stereo }, { stereo }, edius, 14, false, true },
        { "5.1 in an old Premiere", { surround }, { surround }, oldPremiere, 14, false, false },
        { "5.1 in a new Premiere", { surround }, { surround }, newPremiere, 14, false, true },
        { "two input buses", { stereo, stereo }, { stereo }, ardour, 14, false, false },
        { "two output buses", { stereo }, { stereo, stereo }, ardour, 14, false, false },
        { "no input", {}, { stereo }, ardour, 14, true, false },
        { "disabled input", { juce::AudioChannelSet::disabled() }, { stereo }, ardour, 14, true, false },
        { "ambisonic",
          { juce::AudioChannelSet::ambisonic(1) },
          { juce::AudioChannelSet::ambisonic(1) },
          ardour,
          14,
          false,
          false },
        { "discrete",
          { juce::AudioChannelSet::discreteChannels(2) },
          { juce::AudioChannelSet::discreteChannels(2) },
          ardour,
          14,
          false,
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh host with its own channel limit.
        TestHost host(stereoBuses(), c.maxChannels);
        host.processor->channelCountChange = c.channelCountChange;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray(c.inputs.data(), static_cast<int>(c.inputs.size()));
        layout.outputBuses.addArray(c.outputs.data(), static_cast<int>(c.outputs.size()));
        EXPECT_EQ(host.wrapper.isBusesLayoutSupportedByHost(layout, c.host), c.accepted);
    }
}

TEST(ProcessorWrapperTest, AnswersTheFixedQuestions)
{
    TestHost host;
    // Only the short name omits the prefix of the full name.
    EXPECT_EQ(host.wrapper.getName(), "Zolt Digital Test Reverb 2");
    EXPECT_EQ(host.wrapper.getShortName(), "Test Reverb 2");
    EXPECT_FALSE(host.wrapper.acceptsMidi());
    EXPECT_FALSE(host.wrapper.producesMidi());
    EXPECT_EQ(host.wrapper.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(host.wrapper.hasEditor());
    EXPECT_EQ(host.wrapper.getBaseAudioProcessor(), host.processor);

    // One host parameter per existing processor parameter, in id order.
    const auto& parameters = host.wrapper.getParameters();
    ASSERT_EQ(parameters.size(), 4);
    // The third host parameter is the processor's Program parameter, with 100 as the name's length
    // limit.
    EXPECT_EQ(parameters[2]->getName(100), "Program");

    struct CanDo
    {
        const char* text;
        juce::pointer_sized_int answer;
    };
    // Only the exact text "wantsChannelCountNotifications" gets 1: a change of case, a missing or
    // an extra letter, other texts and the empty text all give 0.
    for (const auto& c :
         { CanDo{ "wantsChannelCountNotifications", 1 }, CanDo{ "WantsChannelCountNotifications", 0 },
           CanDo{ "wantsChannelCountNotification", 0 }, CanDo{ "wantsChannelCountNotificationss", 0 },
           CanDo{ "receiveVstEvents", 0 }, CanDo{ "", 0 } })
    {
        std::string text = c.text;
        EXPECT_EQ(host.wrapper.handleVstPluginCanDo(0, 0, text.data(), 0.0f), c.answer) << c.text;
    }
    // A null text answers 0 rather than being read.
    EXPECT_EQ(host.wrapper.handleVstPluginCanDo(0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(host.wrapper.handleVstManufacturerSpecific(1, 2, nullptr, 3.0f), 0);
}

TEST(ProcessorWrapperTest, HostResetResetsTheProcessor)
{
    TestHost host;
    // A host reset reaches the processor even without a prepare.
    host.wrapper.reset();
    EXPECT_EQ(host.processor->resetCalls, 1);
}

// A VST 3 host's component handler that records the restarts asked of it.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    // Hands out this object for IComponentHandler and FUnknown, adding a reference each time, and
    // answers kNoInterface for any other id.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler::iid)
            || Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // The reference count is only counted, never acted on, because the object lives on the stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++references); }
    Steinberg::uint32 PLUGIN_API release() override { return static_cast<Steinberg::uint32>(--references); }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    // Every restart request is kept with its flags for the test to inspect.
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        restarts.push_back(flags);
        return Steinberg::kResultOk;
    }

    // Starts at 1 for the owner, so the wrapper's hold shows up as 2.
    int references = 1;
    std::vector<Steinberg::int32> restarts;
};

// The host reads the processor's tail; once it has, a longer tail makes the wrapper ask it to read again
// (a shorter one does not: the restart would interrupt the sound for nothing).
TEST(ProcessorWrapperTail, AHostIsAskedToReadTheTailAgainWhenItGrewBeyondWhatItRead)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    TestHost host;
    RecordingComponentHandler handler;
    // The wrapper takes a reference to the handler, raising the count to 2.
    host.wrapper.setIComponentHandler(&handler);
    EXPECT_EQ(handler.references, 2);

    host.processor->tailLength = 2.0;
    // No restart yet, because the host has not read a tail. The getTailLengthSeconds call right
    // after counts as reading 2.0.
    host.wrapper.checkTailLength();
    EXPECT_TRUE(handler.restarts.empty()); // the host has read no tail yet
    EXPECT_EQ(host.wrapper.getTailLengthSeconds(), 2.0);

    const struct
    {
        double tail;
        size_t restarts;
    } steps[] = { { 1.0, 0 }, { 2.0, 0 }, { 3.5, 1 }, { 3.5, 1 }, { 3.0, 1 }, { std::numeric_limits<double>::infinity(), 2 } };
    for (const auto& step : steps)
    {
        host.processor->tailLength = step.tail;
        host.wrapper.checkTailLength();
        EXPECT_EQ(handler.restarts.size(), step.restarts) << step.tail;
    }
    for (auto flags : handler.restarts)
        EXPECT_EQ(flags, Steinberg::Vst::kLatencyChanged);

    // Clearing the handler releases the wrapper's reference.
    host.wrapper.setIComponentHandler(nullptr);
    EXPECT_EQ(handler.references, 1);
}
