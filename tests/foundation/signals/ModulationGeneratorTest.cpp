/*
 * Drives ModulationGenerator through setFormat and then setModulation, and checks its output
 * sample by sample. It covers the exact square, triangle and flat shapes over one period, offset
 * and depth, and how spread sets the phase gap between channels. It also checks that phase and
 * waveform run on unchanged however the output is cut into blocks, and the statistics and
 * reproducibility of the random mode. A negative depth must make generate throw.
 */
#include "foundation/signals/ModulationGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using zolt::audio::ModulationGenerator;
using zolt::audio::Signal32;
using Type = ModulationGenerator::ModulationType;

// Every test sets the format at this rate, so a rate of sampleRate / 8 gives a period of exactly 8
// samples.
constexpr double sampleRate = 48000.0;
constexpr double twoPi = 6.283185307179586;

std::vector<float> row(const Signal32& x, int channel)
{
    const float* p = x.getReadPointer(channel);
    return std::vector<float>(p, p + x.getNumSamples());
}

// Stops at once if the length differs, then compares each sample within 1e-6, reporting the
// channel and sample.
void expectRow(const Signal32& x, int channel, const std::vector<float>& expected)
{
    ASSERT_EQ(x.getNumSamples(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(x.getReadPointer(channel)[i], expected[i], 1e-6) << "channel " << channel << ", sample " << i;
}

// The format is set first, then the modulation; the parameters follow setModulation's order, with
// phase before spread.
void setUp(ModulationGenerator& generator, int channels, Type type, float offset, float rate, float depth,
           float phase, float spread)
{
    generator.setFormat(channels, sampleRate);
    generator.setModulation(type, offset, rate, depth, phase, spread);
}

// Waveforms at a rate of an eighth of the sample rate: one period is 8 samples.
struct WaveCase
{
    const char* name;
    Type type;
    int channels;
    float offset, depth, spread;
    // One expected 8-sample row per channel, for a start phase of 0.
    std::vector<std::vector<float>> rows;
};

class ModulationWaveform : public testing::TestWithParam<WaveCase>
{
};

TEST_P(ModulationWaveform, GivesTheExactSamples)
{
    const WaveCase& wave = GetParam();
    ModulationGenerator generator;
    setUp(generator, wave.channels, wave.type, wave.offset, static_cast<float>(sampleRate / 8), wave.depth, 0.0f,
          wave.spread);
    // The second period repeats the first: the phase comes back to its start after a whole period.
    for (int period = 0; period < 2; ++period)
    {
        const Signal32 x = generator.generate(8);
        ASSERT_EQ(x.getNumChannels(), wave.channels);
        for (int c = 0; c < wave.channels; ++c)
            expectRow(x, c, wave.rows[static_cast<size_t>(c)]);
    }
}

const std::vector<float> squareWave { 1, 1, 1, 1, -1, -1, -1, -1 };
const std::vector<float> invertedSquare { -1, -1, -1, -1, 1, 1, 1, 1 };
// Starts at -1 at phase 0, reaches +1 half a period in and moves by 0.5 per sample, which is 4 *
// depth / 8.
const std::vector<float> triangleWave { -1, -0.5f, 0, 0.5f, 1, 0.5f, 0, -0.5f };
const std::vector<float> zeros(8, 0.0f);

// Spread 0 puts two channels half a period apart, which inverts the second row; spread 1 gives
// both channels the same phase. Depth 0 silences even the sine, and type none gives only the
// offset.
INSTANTIATE_TEST_SUITE_P(
    Waves, ModulationWaveform,
    testing::Values(
        WaveCase { "square", Type::square, 1, 0.0f, 1.0f, 0.0f, { squareWave } },
        WaveCase { "triangle", Type::triangle, 1, 0.0f, 1.0f, 0.0f, { triangleWave } },
        WaveCase { "squareSpreadHalfAPeriod", Type::square, 2, 0.0f, 1.0f, 0.0f, { squareWave, invertedSquare } },
        WaveCase { "triangleSpreadHalfAPeriod", Type::triangle, 2, 0.0f, 1.0f, 0.0f,
                   { triangleWave, { 1, 0.5f, 0, -0.5f, -1, -0.5f, 0, 0.5f } } },
        WaveCase { "squareNotSpread", Type::square, 2, 0.0f, 1.0f, 1.0f, { squareWave, squareWave } },
        WaveCase { "squareWithOffset", Type::square, 1, 0.5f, 1.0f, 0.0f, { { 1.5f, 1.5f, 1.5f, 1.5f, -0.5f, -0.5f, -0.5f, -0.5f } } },
        WaveCase { "squareOfDepth0", Type::square, 1, 0.0f, 0.0f, 0.0f, { zeros } },
        WaveCase { "sineOfDepth0", Type::sine, 1, 0.0f, 0.0f, 0.0f, { zeros } },
        WaveCase { "none", Type::none, 2, 0.0f, 1.0f, 0.0f, { zeros, zeros } },
        WaveCase { "noneWithOffset", Type::none, 1, 0.7f, 1.0f, 0.0f, { std::vector<float>(8, 0.7f) } }),
    [](const testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

TEST(ModulationGenerator, SineIsACosineWhosePhaseRunsOnAcrossBlocks)
{
    constexpr float rate = 1000.0f, depth = 2.0f, phase = 1.0f;
    ModulationGenerator generator;
    setUp(generator, 3, Type::sine, 0.0f, rate, depth, phase, 0.0f);

    std::vector<std::vector<float>> stream(3);
    // Uneven block sizes, one of them a single sample, check that the phase carries across calls
    // rather than restarting.
    for (int n : { 5, 1, 37, 50 })
    {
        const Signal32 x = generator.generate(n);
        for (int c = 0; c < 3; ++c)
        {
            const std::vector<float> block = row(x, c);
            stream[c].insert(stream[c].end(), block.begin(), block.end());
        }
    }
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < stream[c].size(); ++i)
        {
            // With spread 0 and three channels, channel c runs a third of a turn ahead of the one
            // before it, so sample 0 of channel 0 is 2 cos(1).
            const double expected = depth * std::cos(twoPi * rate / sampleRate * i + phase + twoPi * c / 3);
            ASSERT_NEAR(stream[c][i], expected, 1e-4) << "channel " << c << ", sample " << i;
        }
}

TEST(ModulationGenerator, TriangleIsTheSameWhicheverWayTheBlocksAreCut)
{
    ModulationGenerator whole;
    setUp(whole, 2, Type::triangle, 0.0f, 7.0f, 3.0f, 0.4f, 0.25f);
    ModulationGenerator pieces;
    setUp(pieces, 2, Type::triangle, 0.0f, 7.0f, 3.0f, 0.4f, 0.25f);

    // A single block of 20000 samples is the reference that the four pieces, 1 + 999 + 4000 +
    // 15000 = 20000 samples long, must reproduce in order.
    const Signal32 expected = whole.generate(20000);
    int start = 0;
    for (int n : { 1, 999, 4000, 15000 })
    {
        const Signal32 x = pieces.generate(n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(x.getReadPointer(c)[i], expected.getReadPointer(c)[start + i], 1e-4);
        start += n;
    }
}

// Root mean square about zero, not about the mean; an empty vector would divide by zero.
double rms(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// Low-passed noise that swings by about a tenth of the depth, never beyond it, and changes slowly.
TEST(ModulationGenerator, RandomIsSmoothBoundedReproducibleNoise)
{
    constexpr float rate = 20.0f, depth = 50.0f;
    ModulationGenerator generator;
    setUp(generator, 2, Type::random, 0.0f, rate, depth, 0.0f, 0.0f);
    // Two seconds at 48 kHz, long enough for the statistics below.
    const Signal32 x = generator.generate(96000);

    for (int c = 0; c < 2; ++c)
    {
        const std::vector<float> v = row(x, c);
        std::vector<float> differences;
        for (size_t i = 1; i < v.size(); ++i)
        {
            // Bounds are checked from the second sample on, together with each step between
            // neighbours.
            ASSERT_LE(std::fabs(v[i]), depth);
            differences.push_back(v[i] - v[i - 1]);
        }
        // The RMS must lie between 5% and 25% of the depth, which is 2.5 to 12.5 for a depth of
        // 50.
        EXPECT_GT(rms(v), 0.05 * depth);
        EXPECT_LT(rms(v), 0.25 * depth);
        EXPECT_LT(rms(differences), 0.01 * rms(v)); // white noise would give sqrt(2) times
    }
    // Spread 0 gives the two channels different noise.
    EXPECT_NE(row(x, 0), row(x, 1));

    // Generators set up alike give the same noise.
    ModulationGenerator twin;
    setUp(twin, 2, Type::random, 0.0f, rate, depth, 0.0f, 0.0f);
    const Signal32 twinOutput = twin.generate(96000);
    // Exact equality: the noise depends only on the setup, not on the instance.
    EXPECT_EQ(row(twinOutput, 0), row(x, 0));
    EXPECT_EQ(row(twinOutput, 1), row(x, 1));

    // New settings restart the noise but not the smoother's memory: the control signal goes on without
    // a jump (a jump would click in a delay line).
    generator.setModulation(Type::random, 0.0f, rate, depth, 0.0f, 0.0f);
    const Signal32 after = generator.generate(16);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(after.getReadPointer(c)[0], x.getReadPointer(c)[95999], 0.01 * depth);

    // Spread 1 makes the channels equal.
    ModulationGenerator together;
    setUp(together, 2, Type::random, 0.0f, rate, depth, 0.0f, 1.0f);
    const Signal32 equal = together.generate(1000);
    EXPECT_EQ(row(equal, 0), row(equal, 1));
}

TEST(ModulationGenerator, NegativeDepthFailsInTheClamp)
{
    ModulationGenerator generator;
    setUp(generator, 1, Type::square, 0.0f, 10.0f, -1.0f, 0.0f, 0.0f);
    // setUp itself must not throw; the exception is expected only once generate runs.
    EXPECT_THROW(generator.generate(16), std::runtime_error);
}

} // namespace
