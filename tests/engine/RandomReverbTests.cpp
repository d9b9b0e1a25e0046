#include "engine/RandomReverb.h"

#include "engine/ReverbMeasurements.h"
#include "engine/ReverberationParameterIds.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace zolt::audio
{
namespace
{

namespace ids = reverb_parameters;
using measurements::channelSamples;
using measurements::energy;
using measurements::makeFormat;
using measurements::toDecibels;

constexpr double sampleRate = 48000.0;

// Deterministic noise of the given shape.
Signal32 makeNoise(int numChannels, int numSamples, unsigned seed, float deviation = 0.1f)
{
    std::mt19937 engine(seed);
    std::normal_distribution<float> distribution(0.0f, deviation);
    Signal32 noise(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            noise.getWritePointer(c)[i] = distribution(engine);
    return noise;
}

Signal32 makeImpulse(int numChannels, int numSamples)
{
    Signal32 impulse(numChannels, numSamples, 0.0f);
    for (int c = 0; c < numChannels; ++c)
        impulse.getWritePointer(c)[0] = 1.0f;
    return impulse;
}

// Runs x through the reverb in blocks whose lengths repeat the given pattern; checks that every block returns
// as many samples as it took and one channel per output speaker.
Signal32 runBlocks(RandomReverb& reverb, const Signal32& x, const std::vector<int>& pattern)
{
    const int numOutputs = reverb.getOutputFormat().getNumChannels();
    Signal32 y(numOutputs, x.getNumSamples(), 0.0f);
    int position = 0;
    for (std::size_t b = 0; position < x.getNumSamples(); ++b)
    {
        const int n = std::min(pattern[b % pattern.size()], x.getNumSamples() - position);
        Signal32 block(x.getNumChannels(), n);
        for (int c = 0; c < x.getNumChannels(); ++c)
            std::copy_n(x.getReadPointer(c) + position, n, block.getWritePointer(c));
        const Signal32 out = reverb.process(block, false);
        EXPECT_EQ(out.getNumSamples(), n);
        EXPECT_EQ(out.getNumChannels(), numOutputs);
        for (int c = 0; c < numOutputs; ++c)
            std::copy_n(out.getReadPointer(c), n, y.getWritePointer(c) + position);
        position += n;
    }
    return y;
}

// Flush-to-zero and denormals-are-zero for the test's thread, as the host bridge sets them for processing.
struct FlushDenormals
{
    FlushDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr(saved); }
    unsigned int saved;
};

class RandomReverbTest : public ::testing::Test
{
protected:
    void SetUp() override { reverb.setNoiseSeed(7); }

    void prepare(int numInputs, int numOutputs)
    {
        ASSERT_TRUE(reverb.setFormat(makeFormat(sampleRate, numInputs), makeFormat(sampleRate, numOutputs)));
    }

    void set(int id, float value) { reverb.setParameterValue(id, value, nullptr, false); }

    RandomReverb reverb;
};

struct Geometry
{
    double sampleRate;
    int hop, frame, fft, bins, logPoints;
};

class RandomReverbGeometryTest : public ::testing::TestWithParam<Geometry>
{
};

TEST_P(RandomReverbGeometryTest, FollowsTheSampleRate)
{
    const Geometry expected = GetParam();
    RandomReverb reverb;
    ASSERT_TRUE(reverb.setFormat(makeFormat(expected.sampleRate, 2), makeFormat(expected.sampleRate, 2)));
    EXPECT_EQ(reverb.getHopSize(), expected.hop);
    EXPECT_EQ(reverb.getFrameSize(), expected.frame);
    EXPECT_EQ(reverb.getFftSize(), expected.fft);
    EXPECT_EQ(reverb.getNumBins(), expected.bins);
    EXPECT_EQ(reverb.getNumLogPoints(), expected.logPoints);
    EXPECT_EQ(reverb.getMinimumEarlyReflectionLength(), expected.hop + expected.frame);
}

INSTANTIATE_TEST_SUITE_P(SampleRates, RandomReverbGeometryTest,
                         ::testing::Values(Geometry { 22050.0, 1102, 4408, 8192, 4097, 2224 },
                                           Geometry { 44100.0, 2205, 8820, 16384, 8193, 2378 },
                                           Geometry { 48000.0, 2400, 9600, 16384, 8193, 2397 },
                                           Geometry { 88200.0, 4410, 17640, 32768, 16385, 2532 },
                                           Geometry { 96000.0, 4800, 19200, 32768, 16385, 2551 }));

TEST_F(RandomReverbTest, UnusableFormatsAreRefusedAndKeepTheGeometry)
{
    prepare(2, 2);
    EXPECT_FALSE(reverb.setFormat(makeFormat(44100.0, 2), makeFormat(48000.0, 2)));
    EXPECT_FALSE(reverb.setFormat(makeFormat(96000.0, 2), makeFormat(96000.0, 0)));
    EXPECT_EQ(reverb.getHopSize(), 2400);
    EXPECT_EQ(reverb.getMinimumEarlyReflectionLength(), 12000);
}

TEST_F(RandomReverbTest, BlockPatternChangesNeitherLengthNorOutput)
{
    prepare(2, 2);
    Signal32 input = makeNoise(2, 48000, 3);
    for (int i = 12000; i < input.getNumSamples(); ++i)
        input.getWritePointer(0)[i] = input.getWritePointer(1)[i] = 0.0f;

    const Signal32 reference = runBlocks(reverb, input, { 512 });
    ASSERT_GT(energy(channelSamples(reference, 0), 0, 48000), 0.0);

    for (const std::vector<int>& pattern :
         std::vector<std::vector<int>> { { 1, 17, 64, 4800, 7 }, { 2400 }, { 30000 }, { 0, 9599, 3 } })
    {
        RandomReverb other;
        other.setNoiseSeed(7);
        ASSERT_TRUE(other.setFormat(makeFormat(sampleRate, 2), makeFormat(sampleRate, 2)));
        const Signal32 output = runBlocks(other, input, pattern);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR(output.getReadPointer(c)[i], reference.getReadPointer(c)[i], 1e-6f)
                    << "channel " << c << " sample " << i << " pattern starting " << pattern.front();
    }
}

// At 64-sample blocks a hop has room for every step of its frame and noise spectrum in a block of its own: past
// the first block (whose output is due at once: the primed frame is made whole there), no block runs more than
// one step, half a transform of the frame's size. The work it reports per block averages to the mean it
// states, which the early reflections plan their own steps around.
TEST_F(RandomReverbTest, ShortBlocksRunOneStepOfHalfATransformEach)
{
    prepare(2, 2);
    const int blockSize = 64;
    const Signal32 noise = makeNoise(2, blockSize, 9);
    reverb.process(noise, false);
    long long most = 0, total = 0;
    const int blocks = int(10 * sampleRate) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        reverb.process(noise, false);
        most = std::max(most, reverb.getTransformedLengthOfLastBlock());
        total += reverb.getTransformedLengthOfLastBlock();
    }
    EXPECT_EQ(most, reverb.getFftSize() / 2);
    const long long mean = reverb.getMeanTransformedLength(blockSize);
    EXPECT_NEAR(double(total) / blocks, double(mean), 0.01 * double(mean));
}

// A frame's work may be finished blocks after its input was complete; it still reads the parameter values of
// the block that completed it, so a change reaches the same frames whether the frames are finished at once
// (long blocks) or spread over many short blocks.
// The sample queues are sized for the block length the reverb is prepared for (before or after its format
// is set, as hosts and the engine do either): blocks of any length up to it never make them grow.
TEST(RandomReverbPreparation, BlocksUpToThePreparedLengthAllocateNothing)
{
    for (const bool formatFirst : { false, true })
        for (const int maximum : { 64, 1024, 4096, 16384 })
        {
            SCOPED_TRACE(::testing::Message() << "maximum " << maximum << (formatFirst ? ", format first" : ""));
            RandomReverb reverb;
            reverb.setNoiseSeed(3);
            if (!formatFirst)
                reverb.setMaximumBlockSize(maximum);
            ASSERT_TRUE(reverb.setFormat(makeFormat(sampleRate, 2), makeFormat(sampleRate, 2)));
            if (formatFirst)
                reverb.setMaximumBlockSize(maximum);

            const Signal32 noise = makeNoise(2, maximum, 4);
            std::mt19937 random(5);
            std::uniform_int_distribution<int> length(1, maximum);
            zolt::testing::AllocationCounter allocations;
            for (int processed = 0, b = 0; processed < int(4 * sampleRate); ++b)
            {
                // Whole maximum blocks in a row as well as random lengths.
                const int n = (b / 8) % 2 == 0 ? maximum : length(random);
                const Signal32 block = noise.extractSection(0, n);
                const zolt::testing::AllocationCounter::Scope counting(allocations);
                reverb.process(block, false);
                processed += n;
            }
            EXPECT_EQ(allocations.getCount(), 0) << allocations.describe();
        }
}

TEST(RandomReverbParameterChanges, ReachTheSameFramesWhateverTheBlockLength)
{
    const Signal32 input = makeNoise(2, 4 * 48000, 13);
    // Samples 0 to 48000 with the first values, then the second ones (48000 is a multiple of every length).
    const std::vector<std::pair<int, std::pair<float, float>>> changes = {
        { ids::freeze, { 0.0f, 1.0f } },
        { ids::spread, { 100.0f, 150.0f } },
        { ids::bloom, { 100.0f, 25.0f } },
        { ids::roomSize, { 40.0f, 100.0f } },
    };
    const auto render = [&](int blockLength) {
        RandomReverb reverb;
        reverb.setNoiseSeed(3);
        EXPECT_TRUE(reverb.setFormat(makeFormat(sampleRate, 2), makeFormat(sampleRate, 2)));
        const auto setAll = [&](bool second) {
            for (const auto& [id, values] : changes)
                reverb.setParameterValue(id, second ? values.second : values.first, nullptr, false);
        };
        setAll(false);
        Signal32 output(2, input.getNumSamples(), 0.0f);
        const Signal32 first = runBlocks(reverb, input.extractSection(0, 48000), { blockLength });
        setAll(true);
        const Signal32 second = runBlocks(reverb, input.extractSection(48000, input.getNumSamples() - 48000),
                                          { blockLength });
        for (int c = 0; c < 2; ++c)
        {
            std::copy_n(first.getReadPointer(c), 48000, output.getWritePointer(c));
            std::copy_n(second.getReadPointer(c), second.getNumSamples(), output.getWritePointer(c) + 48000);
        }
        return output;
    };

    const Signal32 reference = render(4800);
    for (const int blockLength : { 64, 500, 1 << 13 })
    {
        const Signal32 output = render(blockLength);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR(output.getReadPointer(c)[i], reference.getReadPointer(c)[i], 1e-6f)
                    << "blocks of " << blockLength << ", channel " << c << ", sample " << i;
    }
}

TEST_F(RandomReverbTest, SilenceInGivesSilenceOutAfterTheTail)
{
    const FlushDenormals flush;
    prepare(1, 2);
    const Signal32 silence = runBlocks(reverb, Signal32(1, 24000, 0.0f), { 1000 });
    EXPECT_EQ(energy(channelSamples(silence, 0), 0, 24000), 0.0);

    set(ids::reverbTime, 0.5f);
    const int length = 12 * 48000;
    const Signal32 output = runBlocks(reverb, makeImpulse(1, length), { 1024 });
    for (int c = 0; c < 2; ++c)
    {
        const auto samples = channelSamples(output, c);
        EXPECT_GT(energy(samples, 0, 48000), 0.0);
        EXPECT_EQ(energy(samples, length - 48000, length), 0.0) << "channel " << c;
    }
}

// T30 in the octave band around a frequency of the reverb's response to an impulse (mono in and out).
double measureBandT30(float reverbTime, double centreHz, double octaves)
{
    RandomReverb reverb;
    reverb.setNoiseSeed(11);
    EXPECT_TRUE(reverb.setFormat(makeFormat(sampleRate, 1), makeFormat(sampleRate, 1)));
    reverb.setParameterValue(ids::reverbTime, reverbTime, nullptr, false);
    const int length = static_cast<int>((0.6 + 1.3 * reverbTime) * sampleRate);
    const Signal32 response = runBlocks(reverb, makeImpulse(1, length), { 1024 });
    return measurements::measureT30(measurements::band(channelSamples(response, 0), sampleRate, centreHz, octaves),
                                    sampleRate);
}

// The decay time the default decay bands give at a frequency: the reverb time under the Decay High Cut
// (3500 Hz, 50 %/oct., a Butterworth low-pass of order 20 log10(0.5) / -6).
double expectedDecayTime(float reverbTime, double frequency)
{
    const double order = 20.0 * std::log10(0.5) / -6.0;
    return reverbTime / std::sqrt(1.0 + std::pow(frequency / 3500.0, 2.0 * order));
}

TEST(RandomReverbDecay, OctaveBandsDecayAtTheirReverbTimes)
{
    for (const float reverbTime : { 1.0f, 2.5f })
    {
        const double low = measureBandT30(reverbTime, 500.0, 1.0);
        EXPECT_NEAR(low, expectedDecayTime(reverbTime, 500.0), 0.1 * expectedDecayTime(reverbTime, 500.0))
            << "reverb time " << reverbTime;

        // Above the decay High Cut the tail dies faster, as the band says (a third-octave band: the decay time
        // changes quickly with frequency there).
        const double high = measureBandT30(reverbTime, 8000.0, 1.0 / 3.0);
        EXPECT_NEAR(high, expectedDecayTime(reverbTime, 8000.0), 0.15 * expectedDecayTime(reverbTime, 8000.0))
            << "reverb time " << reverbTime;
    }
}

TEST(RandomReverbBuildUp, RoomSizeAndBloomSetTheBuildUp)
{
    // Share of the steady level that the first two hops of the spectral path reach: at room size 0 the
    // build-up time is 0 and its gain 1000^(-dt / 0) = 0 (an IEEE division by zero), so the envelope
    // follows the input at once.
    const auto onsetToSteady = [](float roomSize, float bloom) {
        RandomReverb reverb;
        reverb.setNoiseSeed(17);
        EXPECT_TRUE(reverb.setFormat(makeFormat(sampleRate, 1), makeFormat(sampleRate, 1)));
        reverb.setParameterValue(ids::roomSize, roomSize, nullptr, false);
        reverb.setParameterValue(ids::bloom, bloom, nullptr, false);
        const auto out = channelSamples(runBlocks(reverb, makeNoise(1, 120000, 2), { 600 }), 0);
        for (const float x : out)
            EXPECT_TRUE(std::isfinite(x));
        const double onset = energy(out, 12000, 21600) / 9600.0;
        const double steady = energy(out, 100000, 120000) / 20000.0;
        return toDecibels(onset / steady);
    };
    // Otherwise it takes 0.8 s x room size x bloom: 1.6 s at 100 % and 200 %.
    const double instant = onsetToSteady(0.0f, 200.0f);
    EXPECT_NEAR(instant, 0.0, 3.0);
    EXPECT_LT(onsetToSteady(100.0f, 200.0f), instant - 2.5);
}

TEST_F(RandomReverbTest, FreezeHoldsTheEnergyAndReleasesItAgain)
{
    prepare(1, 2);
    set(ids::reverbTime, 1.0f);
    runBlocks(reverb, makeNoise(1, 24000, 5), { 512 });
    set(ids::freeze, 1.0f);

    // Input while frozen is ignored.
    const int windowLength = 24000;
    const Signal32 frozen = runBlocks(reverb, makeNoise(1, 8 * windowLength, 6, 1.0f), { 512 });
    const auto samples = channelSamples(frozen, 0);
    const double first = energy(samples, 2 * windowLength, 3 * windowLength);
    ASSERT_GT(first, 0.0);
    for (int w = 3; w < 8; ++w)
        EXPECT_NEAR(toDecibels(energy(samples, w * windowLength, (w + 1) * windowLength) / first), 0.0, 1.0)
            << "window " << w;

    set(ids::freeze, 0.0f);
    const Signal32 released = runBlocks(reverb, Signal32(1, 3 * 48000, 0.0f), { 512 });
    const auto tail = channelSamples(released, 0);
    EXPECT_LT(toDecibels(energy(tail, 2 * 48000, 3 * 48000) / first), -50.0);
}

TEST_F(RandomReverbTest, LowFrequencyEffectsOutputStaysSilent)
{
    prepare(2, 6); // L, R, C, LFE, LS, RS
    const Signal32 output = runBlocks(reverb, makeNoise(2, 36000, 9), { 700 });
    for (int c = 0; c < 6; ++c)
    {
        const double e = energy(channelSamples(output, c), 0, 36000);
        if (c == 3)
            EXPECT_EQ(e, 0.0);
        else
            EXPECT_GT(e, 0.0) << "channel " << c;
    }
}

// Correlation of the two channels of a stereo signal from sample `begin` on.
double correlation(const Signal32& x, int begin)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = begin; i < x.getNumSamples(); ++i)
    {
        const double a = x.getReadPointer(0)[i];
        const double b = x.getReadPointer(1)[i];
        ab += a * b;
        aa += a * a;
        bb += b * b;
    }
    return ab / std::sqrt(aa * bb);
}

TEST(RandomReverbSpread, WideSpreadAddsAnOppositePolarityComponent)
{
    const auto run = [](int numOutputs, float spread) {
        RandomReverb reverb;
        reverb.setNoiseSeed(21);
        EXPECT_TRUE(reverb.setFormat(makeFormat(sampleRate, 1), makeFormat(sampleRate, numOutputs)));
        reverb.setParameterValue(ids::spread, spread, nullptr, false);
        Signal32 input = makeNoise(1, 96000, 4);
        for (int i = 24000; i < 96000; ++i)
            input.getWritePointer(0)[i] = 0.0f;
        return runBlocks(reverb, input, { 480 });
    };

    // Independent noise per channel under one envelope is hardly correlated; the wide component, which grows
    // as the slow envelope pulls away from the fast one during the decay, makes the channels anti-correlated.
    EXPECT_NEAR(correlation(run(2, 100.0f), 48000), 0.0, 0.1);
    EXPECT_LT(correlation(run(2, 150.0f), 48000), -0.2);
}

TEST(RandomReverbSwirl, PositiveSwirlSpreadsEnergyAcrossFrequency)
{
    const auto energyBesideTheSine = [](float swirl) {
        RandomReverb reverb;
        reverb.setNoiseSeed(3);
        EXPECT_TRUE(reverb.setFormat(makeFormat(sampleRate, 1), makeFormat(sampleRate, 1)));
        reverb.setParameterValue(ids::swirl, swirl, nullptr, false);
        Signal32 sine(1, 3 * 48000, 0.0f);
        for (int i = 0; i < 24000; ++i)
            sine.getWritePointer(
                0)[i] = 0.1f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 1000.0 * i / sampleRate));
        const auto out = channelSamples(runBlocks(reverb, sine, { 1024 }), 0);
        // Just beside the sine, from the second second on.
        return measurements::bandEnergy(out, 48000, 3 * 48000, sampleRate, 1025.0, 1075.0);
    };
    EXPECT_GT(toDecibels(energyBesideTheSine(100.0f) / energyBesideTheSine(0.0f)), 6.0);
}

TEST_F(RandomReverbTest, TailOnsetStartsWithSpeakerDistanceAndEndsAtHopPlusFrame)
{
    prepare(2, 2);
    std::vector<Signal32> noise { makeNoise(2, 15000, 1, 1.0f), makeNoise(2, 15000, 2, 1.0f) };
    const auto onset = reverb.getEarlyReflectionsIRs(noise);
    ASSERT_EQ(onset.size(), 2u);

    const auto firstNonZero = [](const Signal32& x, int channel) {
        for (int i = 0; i < x.getNumSamples(); ++i)
            if (x.getReadPointer(channel)[i] != 0.0f)
                return i;
        return -1;
    };
    for (int o = 0; o < 2; ++o)
    {
        ASSERT_EQ(onset[o].getNumChannels(), 2);
        ASSERT_EQ(onset[o].getNumSamples(), 15000);
        // 998 samples from a speaker to itself, 1747 across the stereo pair (distance 2) at room size 40 %;
        // the fade-in makes the first sample of each 0 exactly.
        EXPECT_EQ(firstNonZero(onset[o], o), 999);
        EXPECT_EQ(firstNonZero(onset[o], 1 - o), 1748);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(energy(channelSamples(onset[o], i), 12000, 15000), 0.0);
    }
}

TEST_F(RandomReverbTest, TailOnsetOfAnLfeSpeakerIsSilent)
{
    prepare(6, 6);
    std::vector<Signal32> noise;
    for (int o = 0; o < 6; ++o)
        noise.push_back(makeNoise(6, 12000, static_cast<unsigned>(o), 1.0f));
    const auto onset = reverb.getEarlyReflectionsIRs(noise);
    for (int o = 0; o < 6; ++o)
        for (int i = 0; i < 6; ++i)
        {
            const double e = energy(channelSamples(onset[o], i), 0, 12000);
            if (o == 3 || i == 3)
                EXPECT_EQ(e, 0.0) << o << ", " << i;
            else
                EXPECT_GT(e, 0.0) << o << ", " << i;
        }
}

TEST_F(RandomReverbTest, TailOnsetKeepsToTheNoiseItIsGivenAfterAFormatChange)
{
    // A rebuild prepared its noise for 44.1 kHz stereo while the format moved on to 96 kHz with more outputs.
    prepare(2, 2);
    ASSERT_TRUE(reverb.setFormat(makeFormat(44100.0, 2), makeFormat(44100.0, 2)));
    const std::vector<Signal32> noise { makeNoise(2, 11025, 1, 1.0f), makeNoise(2, 11025, 2, 1.0f) };
    ASSERT_TRUE(reverb.setFormat(makeFormat(96000.0, 2), makeFormat(96000.0, 6)));

    const auto onset = reverb.getEarlyReflectionsIRs(noise);
    ASSERT_EQ(onset.size(), 2u);
    for (const auto& signal : onset)
    {
        EXPECT_EQ(signal.getNumChannels(), 2);
        EXPECT_EQ(signal.getNumSamples(), 11025);
    }
}

TEST_F(RandomReverbTest, NoiseFollowsTheSeed)
{
    const auto run = [](std::optional<unsigned> seed) {
        RandomReverb reverb;
        if (seed)
            reverb.setNoiseSeed(*seed);
        EXPECT_TRUE(reverb.setFormat(makeFormat(sampleRate, 1), makeFormat(sampleRate, 1)));
        return channelSamples(runBlocks(reverb, makeNoise(1, 36000, 8), { 1200 }), 0);
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
    // Without a seed of its own each format change takes the next value of the C library's generator.
    std::srand(1);
    const auto first = run(std::nullopt);
    std::srand(1);
    EXPECT_EQ(run(std::nullopt), first);
    EXPECT_NE(run(std::nullopt), first);
}

} // namespace
} // namespace zolt::audio
