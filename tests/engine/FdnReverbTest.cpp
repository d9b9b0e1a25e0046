/*
 * Tests the feedback-delay-network reverb through setFormat, process and its inspection getters:
 * delay-line lengths, network channel count, the mixing flag and the energy held in the lines.
 * Helpers build impulses and seeded Gaussian noise and push a signal through process in fixed-size
 * blocks, reassembling the output. Parameters are set before setFormat where they shape the build,
 * and after it where a test watches a running tail react. The cases cover delay scaling with room
 * size, independence from block length, freeze, which changes drop the tail, octave-band decay
 * times, speaker routing with the LFE channel, rejected formats and the reverb's silent share of
 * the early reflections.
 */
#include "engine/FdnReverb.h"

#include "engine/ReverbMeasurements.h"
#include "engine/ReverberationParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace zolt::audio;
using namespace zolt::audio::measurements;
namespace rp = zolt::audio::reverb_parameters;

namespace {

// Fixes the two trailing arguments of setParameterValue the way every call in these tests passes
// them.
void set(FdnReverb& reverb, int id, float value)
{
    reverb.setParameterValue(id, value, nullptr, false);
}

Signal32 impulse(int numChannels, int numSamples, int channel)
{
    Signal32 x(numChannels, numSamples, 0.0f);
    x.getWritePointer(channel)[0] = 1.0f;
    return x;
}

// Gaussian noise with standard deviation 0.3; one engine fills the channels in turn, so the
// channels differ, while the same seed always gives the same signal.
Signal32 noise(int numChannels, int numSamples, int seed)
{
    std::mt19937 engine(static_cast<unsigned>(seed));
    std::normal_distribution<float> gauss(0.0f, 0.3f);
    Signal32 x(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            x.getWritePointer(c)[i] = gauss(engine);
    return x;
}

// The reverb's output for x, fed in blocks of blockSize samples (the last one may be shorter).
Signal32 run(FdnReverb& reverb, const Signal32& x, int blockSize)
{
    // Sized by the reverb's output format, whose channel count can differ from that of x.
    Signal32 y(reverb.getOutputFormat().getNumChannels(), x.getNumSamples(), 0.0f);
    for (int start = 0; start < x.getNumSamples(); start += blockSize)
    {
        // The last block takes what is left; e.g. 4000 samples in blocks of 256 are 15 full blocks
        // and one of 160.
        const int n = std::min(blockSize, x.getNumSamples() - start);
        // Each returned block must have exactly n samples and the output channel count, or the
        // copy below would misplace samples.
        const Signal32 out = reverb.process(x.extractSection(start, n), false);
        EXPECT_EQ(out.getNumChannels(), y.getNumChannels());
        EXPECT_EQ(out.getNumSamples(), n);
        for (int c = 0; c < y.getNumChannels(); ++c)
            std::copy_n(out.getReadPointer(c), n, y.getWritePointer(c) + start);
    }
    return y;
}

// Prepares the reverb for 48 kHz stereo and leaves a tail in flight; returns the energy of its lines.
double startStereoTail(FdnReverb& reverb)
{
    const AudioFormat stereo = makeFormat(48000.0, 2);
    EXPECT_TRUE(reverb.setFormat(stereo, stereo));
    // 4800 samples (0.1 s) of noise leave energy in the lines for the caller to watch.
    run(reverb, noise(2, 4800, 11), 256);
    return reverb.getStoredEnergy();
}

double channelEnergy(const Signal32& x, int channel)
{
    return energy(channelSamples(x, channel), 0, static_cast<size_t>(x.getNumSamples()));
}

//==================================================================================================
// Delay lengths

struct DelayCase
{
    int numChannels; // equal input and output layouts of this many channels
    float roomSize;
    int channel;
    int line;
    // Delay length in samples at 44.1 kHz.
    int expected;
};

TEST(FdnReverbDelays, LineLengthsFollowRoomSizeAndSpreadTheNetworkChannels)
{
    // 44.1 kHz. Room size 0 gives the base delays, 100 % five times them; the channels of one line lie
    // between that line's delay and the next line's, in the order 0, 2, 1, 3 on four channels.
    const DelayCase cases[] = {
        { 1, 0.0f, 0, 0, 1470 },     { 1, 0.0f, 0, 15, 3084 },    { 1, 100.0f, 0, 15, 15422 },
        { 2, 0.0f, 0, 0, 1470 },     { 2, 0.0f, 1, 0, 1496 },     { 2, 100.0f, 1, 15, 15699 },
        { 6, 0.0f, 0, 0, 1470 },     { 6, 0.0f, 1, 0, 1496 },     { 6, 0.0f, 2, 0, 1483 },
        { 6, 0.0f, 3, 0, 1509 },     { 6, 100.0f, 3, 15, 15839 },
    };
    for (const DelayCase& c : cases)
    {
        SCOPED_TRACE("channels " + std::to_string(c.numChannels) + ", room " + std::to_string(c.roomSize) +
                     ", network channel " + std::to_string(c.channel) + ", line " + std::to_string(c.line));
        // Room size is set before setFormat, which builds the lines from it.
        FdnReverb reverb;
        set(reverb, rp::roomSize, c.roomSize);
        ASSERT_TRUE(reverb.setFormat(makeFormat(44100.0, c.numChannels), makeFormat(44100.0, c.numChannels)));
        EXPECT_EQ(reverb.getDelayLineLength(c.channel, c.line), c.expected);
    }
}

TEST(FdnReverbDelays, AnImpulseComesBackAfterTheShortestLine)
{
    FdnReverb reverb;
    set(reverb, rp::roomSize, 0.0f);
    const AudioFormat mono = makeFormat(44100.0, 1);
    ASSERT_TRUE(reverb.setFormat(mono, mono));

    // Blocks of 256 run the post-equaliser through FFTs, whose rounding spreads over a whole block:
    // "silent" means far below the tail here.
    const Signal32 y = run(reverb, impulse(1, 4000, 0), 256);
    const auto peak = [&y](int start, int end) {
        float level = 0.0f;
        for (int i = start; i < end; ++i)
            level = std::max(level, std::abs(y.getReadPointer(0)[i]));
        return level;
    };
    const float tailPeak = peak(0, 4000);
    ASSERT_GT(tailPeak, 0.0f);
    // Up to sample 1470, the shortest line at room size 0, the output must stay 120 dB below the
    // tail's peak, then reach at least 1 % of it within the next 100 samples.
    EXPECT_LT(peak(0, 1470), 1e-6f * tailPeak);
    EXPECT_GT(peak(1470, 1570), 1e-2f * tailPeak);
}

//==================================================================================================
// Frames and blocks

TEST(FdnReverbBlocks, OutputDoesNotDependOnTheBlockLength)
{
    // Shortest line 1470 samples: blocks of 3000 run as frames of the longest frame (256 samples) and one of
    // 184, blocks of 100 as one frame each. The decay shelves and an equaliser band are on so that every stage
    // of the path runs.
    const AudioFormat stereo = makeFormat(44100.0, 2);
    // Same settings for both; one is fed in blocks of 3000 and one in blocks of 100, and their
    // outputs must agree within 1e-5 of each channel's peak.
    FdnReverb longBlocks, shortBlocks;
    for (FdnReverb* reverb : {&longBlocks, &shortBlocks})
    {
        set(*reverb, rp::roomSize, 0.0f);
        set(*reverb, rp::decayBands + rp::lowShelfEnable, 1.0f);
        set(*reverb, rp::decayBands + rp::lowShelfLevel, 150.0f);
        set(*reverb, rp::decayBands + rp::highShelfEnable, 1.0f);
        set(*reverb, rp::outputEqualizer + rp::peakEnable, 1.0f);
        set(*reverb, rp::outputEqualizer + rp::peakLevel, 6.0f);
        ASSERT_TRUE(reverb->setFormat(stereo, stereo));
    }

    // 9000 samples of noise followed by 36000 of silence, so the decaying tail is compared as well
    // as the driven part.
    Signal32 x(2, 45000, 0.0f);
    const Signal32 burst = noise(2, 9000, 7);
    for (int c = 0; c < 2; ++c)
        std::copy_n(burst.getReadPointer(c), 9000, x.getWritePointer(c));

    const Signal32 a = run(longBlocks, x, 3000);
    const Signal32 b = run(shortBlocks, x, 100);
    for (int c = 0; c < 2; ++c)
    {
        const float* pa = a.getReadPointer(c);
        const float* pb = b.getReadPointer(c);
        float peak = 0.0f, difference = 0.0f;
        for (int i = 0; i < 45000; ++i)
        {
            peak = std::max(peak, std::abs(pa[i]));
            difference = std::max(difference, std::abs(pa[i] - pb[i]));
        }
        // A peak above 0.01 stops two near-silent outputs from agreeing trivially.
        EXPECT_GT(peak, 0.01f);
        EXPECT_LE(difference, 1e-5f * peak) << "channel " << c;
    }
}

//==================================================================================================
// Freeze and parameter changes

TEST(FdnReverbFreeze, KeepsTheStoredEnergyShutsOutInputAndResumesTheDecay)
{
    const AudioFormat stereo = makeFormat(48000.0, 2);
    FdnReverb fed, silent;
    // Both reverbs take the same noise (seed 3) and are then frozen, so they hold the same state
    // before their inputs part.
    for (FdnReverb* reverb : {&fed, &silent})
    {
        // Shelves on: a frozen network must bypass them, or the energy would change.
        set(*reverb, rp::decayBands + rp::lowShelfEnable, 1.0f);
        set(*reverb, rp::decayBands + rp::highShelfEnable, 1.0f);
        ASSERT_TRUE(reverb->setFormat(stereo, stereo));
        run(*reverb, noise(2, 12000, 3), 256);
        set(*reverb, rp::freeze, 1.0f);
        // One frozen silent block runs before the energy is recorded.
        run(*reverb, Signal32(2, 256, 0.0f), 256);
    }
    const double frozenEnergy = fed.getStoredEnergy();
    ASSERT_GT(frozenEnergy, 0.0);

    // Five seconds: one reverb gets loud input, the other silence.
    const Signal32 loud = run(fed, noise(2, 240000, 5), 256);
    const Signal32 quiet = run(silent, Signal32(2, 240000, 0.0f), 256);
    // Within 1e-4 of the frozen energy: loud input adds nothing to the lines.
    EXPECT_NEAR(fed.getStoredEnergy(), frozenEnergy, 1e-4 * frozenEnergy);
    // Checked every 997th sample, the two outputs must be bit-identical, so no input reaches the
    // output while frozen.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 240000; i += 997)
            ASSERT_EQ(loud.getReadPointer(c)[i], quiet.getReadPointer(c)[i]) << "sample " << i;
    // The tail still sounds at the end.
    EXPECT_GT(channelEnergy(loud.extractSection(192000, 48000), 0),
              0.1 * channelEnergy(loud.extractSection(0, 48000), 0));

    // Reverb time 2 s: one second after freeze is released the energy has fallen by about 30 dB.
    set(fed, rp::freeze, 0.0f);
    // One second at 48 kHz; a 60 dB decay over 2 s is about 30 dB after one second, and the check
    // asks only for 20 dB (an energy factor of 0.01).
    run(fed, Signal32(2, 48000, 0.0f), 256);
    EXPECT_LT(fed.getStoredEnergy(), 0.01 * frozenEnergy);
}

struct ChangeCase
{
    const char* name;
    int id;
    float value;
    bool dropsTail;
};

TEST(FdnReverbParameters, OnlyARoomSizeChangeDropsTheTailInFlight)
{
    // Each change is made with a tail in flight; after one silent block a room-size change must
    // leave exactly zero energy, and any other must keep more than half.
    const ChangeCase cases[] = {
        { "room size", rp::roomSize, 60.0f, true },
        { "reverb time", rp::reverbTime, 3.0f, false },
        { "decay high shelf", rp::decayBands + rp::highShelfEnable, 1.0f, false },
        { "equaliser", rp::outputEqualizer + rp::highCutFrequency, 6000.0f, false },
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FdnReverb reverb;
        const double before = startStereoTail(reverb);
        ASSERT_GT(before, 0.0);

        set(reverb, c.id, c.value);
        run(reverb, Signal32(2, 256, 0.0f), 256);
        if (c.dropsTail)
            EXPECT_EQ(reverb.getStoredEnergy(), 0.0);
        else
            EXPECT_GT(reverb.getStoredEnergy(), 0.5 * before);
    }
}

//==================================================================================================
// Decay time

struct DecayCase
{
    const char* name;
    float reverbTime;
    double bandCentre;
    int shelfBand; // rp::lowShelfEnable, rp::highShelfEnable or -1
    float shelfFrequency;
    // Decay time in the shelf band as a percentage of the reverb time; e.g. 200 % of 1 s gives the
    // 2 s expected below 200 Hz.
    float shelfTimePercent;
    double expectedSeconds;
};

TEST(FdnReverbDecay, OctaveBandDecayFollowsTheReverbTimeAndTheDecayShelves)
{
    const DecayCase cases[] = {
        { "1 s at 500 Hz", 1.0f, 500.0, -1, 0.0f, 0.0f, 1.0 },
        { "2.5 s at 500 Hz", 2.5f, 500.0, -1, 0.0f, 0.0f, 2.5 },
        { "low shelf 200 % below 200 Hz", 1.0f, 63.0, rp::lowShelfEnable, 200.0f, 200.0f, 2.0 },
        { "high shelf 50 % above 2 kHz", 2.0f, 8000.0, rp::highShelfEnable, 2000.0f, 50.0f, 1.0 },
    };
    const double sampleRate = 48000.0;
    const AudioFormat stereo = makeFormat(sampleRate, 2);
    for (const DecayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FdnReverb reverb;
        set(reverb, rp::reverbTime, c.reverbTime);
        if (c.shelfBand >= 0)
        {
            // The frequency and time fields follow their band's enable.
            set(reverb, rp::decayBands + c.shelfBand, 1.0f);
            set(reverb, rp::decayBands + c.shelfBand + 1, c.shelfFrequency);
            set(reverb, rp::decayBands + c.shelfBand + 2, c.shelfTimePercent);
        }
        ASSERT_TRUE(reverb.setFormat(stereo, stereo));

        // 2.2 times the expected decay time, e.g. 2.2 * 2.5 * 48000 = 264000 samples, so the
        // impulse response holds enough of the decay for a T30 measurement.
        const int n = static_cast<int>(2.2 * c.expectedSeconds * sampleRate);
        const Signal32 y = run(reverb, impulse(2, n, 0), 512);
        // The left output filtered to the octave around the case's centre frequency.
        const std::vector<float> octave = band(channelSamples(y, 0), sampleRate, c.bandCentre);
        // The measured T30 must lie within 10 % of the expected time.
        EXPECT_NEAR(measureT30(octave, sampleRate), c.expectedSeconds, 0.1 * c.expectedSeconds);
    }
}

//==================================================================================================
// Channel configurations

struct LayoutCase
{
    const char* name;
    int inputChannels;
    int outputChannels;
    // e.g. L R C to L R C runs four network channels, and so does 5.1, while mono and stereo
    // layouts run one or two.
    int networkChannels;
    bool mixes;
};

TEST(FdnReverbLayouts, NetworkChannelsMixingAndWhoFeedsAndHearsTheTail)
{
    // Default layouts: 1 M; 2 L R; 3 L R C; 6 L R C LFE LS RS.
    const LayoutCase cases[] = {
        { "mono to mono", 1, 1, 1, false },     { "stereo to stereo", 2, 2, 2, false },
        { "mono to stereo", 1, 2, 2, true },    { "stereo to mono", 2, 1, 1, true },
        { "L R C to L R C", 3, 3, 4, true },    { "5.1 to 5.1", 6, 6, 4, true },
        { "stereo to 5.1", 2, 6, 4, true },
    };
    constexpr int lfe = 3;
    const double sampleRate = 48000.0;
    const int n = 14400;

    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AudioFormat input = makeFormat(sampleRate, c.inputChannels);
        const AudioFormat output = makeFormat(sampleRate, c.outputChannels);

        FdnReverb reverb;
        ASSERT_TRUE(reverb.setFormat(input, output));
        EXPECT_EQ(reverb.getNumNetworkChannels(), c.networkChannels);
        // Only equal mono or equal stereo layouts run without mixing; every other case mixes.
        EXPECT_EQ(reverb.isMixingChannels(), c.mixes);

        // The response to an impulse on each input channel, each from silence.
        std::vector<Signal32> responses;
        for (int s = 0; s < c.inputChannels; ++s)
        {
            // reset clears the previous impulse's tail so each response starts from empty lines.
            reverb.reset();
            responses.push_back(run(reverb, impulse(c.inputChannels, n, s), 512));
        }

        // Every input but the low-frequency-effects one feeds the network.
        for (int s = 0; s < c.inputChannels; ++s)
        {
            double total = 0.0;
            for (int o = 0; o < c.outputChannels; ++o)
                total += channelEnergy(responses[size_t(s)], o);
            // Index 3 is the LFE only in the six-speaker layout, so the exact-zero check applies
            // there alone.
            if (c.inputChannels == 6 && s == lfe)
                EXPECT_EQ(total, 0.0) << "input " << s;
            else
                EXPECT_GT(total, 1e-3) << "input " << s;
        }
        // Every output but the low-frequency-effects one hears the tail.
        for (int o = 0; o < c.outputChannels; ++o)
        {
            double total = 0.0;
            for (const Signal32& response : responses)
                total += channelEnergy(response, o);
            if (c.outputChannels == 6 && o == lfe)
                EXPECT_EQ(total, 0.0) << "output " << o;
            else
                EXPECT_GT(total, 1e-3) << "output " << o;
        }
    }
}

TEST(FdnReverbLayouts, AMonoNetworkTakesBothStereoInputsAlike)
{
    const AudioFormat stereo = makeFormat(48000.0, 2);
    const AudioFormat mono = makeFormat(48000.0, 1);
    // Two separate reverbs, one given the left impulse and one the right, must give bit-identical
    // mono output.
    FdnReverb fromLeft, fromRight;
    ASSERT_TRUE(fromLeft.setFormat(stereo, mono));
    ASSERT_TRUE(fromRight.setFormat(stereo, mono));

    const Signal32 left = run(fromLeft, impulse(2, 9600, 0), 512);
    const Signal32 right = run(fromRight, impulse(2, 9600, 1), 512);
    ASSERT_GT(channelEnergy(left, 0), 1e-3);
    for (int i = 0; i < 9600; ++i)
        ASSERT_EQ(left.getReadPointer(0)[i], right.getReadPointer(0)[i]) << "sample " << i;
}

//==================================================================================================
// Formats and the early reflections

struct RejectedCase
{
    const char* name;
    double inputRate;
    double outputRate;
    int inputChannels;
    int outputChannels;
};

TEST(FdnReverbFormats, RejectedFormatsKeepTheRunningNetwork)
{
    // Mismatched rates or an empty side are refused after a stereo 48 kHz tail has been started.
    const RejectedCase cases[] = {
        { "44.1 kHz in, 48 kHz out", 44100.0, 48000.0, 2, 2 },
        { "no input speaker", 48000.0, 48000.0, 0, 2 },
        { "no output speaker", 48000.0, 48000.0, 2, 0 },
    };
    for (const RejectedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FdnReverb reverb;
        const double energyBefore = startStereoTail(reverb);
        const int lengthBefore = reverb.getDelayLineLength(1, 7);

        EXPECT_FALSE(reverb.setFormat(makeFormat(c.inputRate, c.inputChannels),
                                      makeFormat(c.outputRate, c.outputChannels)));
        EXPECT_EQ(reverb.getInputFormat().sampleRate, c.inputRate); // stored all the same
        EXPECT_EQ(reverb.getNumNetworkChannels(), 2);
        // A refused format leaves the built lines and the exact stored energy untouched.
        EXPECT_EQ(reverb.getDelayLineLength(1, 7), lengthBefore);
        EXPECT_EQ(reverb.getStoredEnergy(), energyBefore);
    }
}

TEST(FdnReverbFormats, ContributesSilenceOfTheGivenShapeToTheEarlyReflections)
{
    FdnReverb reverb;
    const AudioFormat stereo = makeFormat(48000.0, 2);
    ASSERT_TRUE(reverb.setFormat(stereo, stereo));
    // This reverb asks for no minimum early-reflection length.
    EXPECT_EQ(reverb.getMinimumEarlyReflectionLength(), 0);

    const std::vector<Signal32> noiseIRs = { noise(2, 1000, 1), noise(2, 1000, 2) };
    // One share per noise IR, matching its channel and sample counts and carrying no energy.
    const std::vector<Signal32> irs = reverb.getEarlyReflectionsIRs(noiseIRs);
    ASSERT_EQ(irs.size(), 2u);
    for (const Signal32& ir : irs)
    {
        ASSERT_EQ(ir.getNumChannels(), 2);
        ASSERT_EQ(ir.getNumSamples(), 1000);
        EXPECT_EQ(channelEnergy(ir, 0) + channelEnergy(ir, 1), 0.0);
    }
}

} // namespace
