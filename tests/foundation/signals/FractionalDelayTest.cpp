#include "foundation/signals/FractionalDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using zolt::audio::FractionalDelay;
using zolt::audio::Signal32;
using Type = FractionalDelay::ModulationType;

constexpr double sampleRate = 48000.0;
constexpr double pi = 3.141592653589793;

// Two channels of different content reaching up to near the Nyquist frequency; silence before sample 0.
float inputSample(int channel, int k)
{
    if (k < 0)
        return 0.0f;
    if (channel == 0)
        return static_cast<float>(std::sin(0.37 * k) + 0.5 * std::sin(1.9 * k));
    return static_cast<float>(((k * 7919) % 200) / 100.0 - 1.0);
}

Signal32 testInput(int n, int offset)
{
    Signal32 x(2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            x.getWritePointer(c)[i] = inputSample(c, offset + i);
    return x;
}

// Runs the input through in blocks of the given sizes and returns the joined output.
std::vector<std::vector<float>> processInBlocks(FractionalDelay& delay, const std::vector<int>& blockSizes,
                                                int offset = 0)
{
    std::vector<std::vector<float>> out(2);
    for (int n : blockSizes)
    {
        const Signal32 y = delay.process(testInput(n, offset));
        EXPECT_EQ(y.getNumChannels(), 2);
        EXPECT_EQ(y.getNumSamples(), n);
        for (int c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), y.getReadPointer(c), y.getReadPointer(c) + n);
        offset += n;
    }
    return out;
}

TEST(FractionalDelay, UpsamplesThroughTheWindowedSincInterpolator)
{
    FractionalDelay delay;
    delay.setFormat(2, sampleRate);
    Signal32 impulse(2, 10, 0.0f);
    impulse.getWritePointer(0)[0] = 1.0f;
    impulse.getWritePointer(1)[1] = 2.0f;

    const Signal32 y = delay.upsample(impulse);
    ASSERT_EQ(y.getNumSamples(), 20);
    const std::vector<float> taps { -0.003461f, 0, 0.039300f, 0, -0.146707f, 0, 0.612390f, 1,
                                    0.612390f, 0, -0.146707f, 0, 0.039300f, 0, -0.003461f };
    for (int i = 0; i < 20; ++i)
    {
        const float first = i < 15 ? taps[i] : 0.0f;
        const float second = i >= 2 && i < 17 ? 2.0f * taps[i - 2] : 0.0f;
        EXPECT_NEAR(y.getReadPointer(0)[i], first, 1e-6) << i;
        EXPECT_NEAR(y.getReadPointer(1)[i], second, 2e-6) << i;
    }
}

// Without movement the output is the input delayed by (historyLength - centre + 7) / 2 samples: the
// history in oversampled samples, the read position, and the interpolator's own delay of 7.
struct PureDelayCase
{
    const char* name;
    float delay;
    Type type;
    float depth;
    int expectedSamples;
};

class FractionalPureDelay : public testing::TestWithParam<PureDelayCase>
{
};

TEST_P(FractionalPureDelay, DelaysByWholeSamples)
{
    const PureDelayCase& pure = GetParam();
    FractionalDelay delay;
    delay.setFormat(2, sampleRate);
    delay.setDelay(pure.delay, pure.type, pure.depth, 1.0f, 0.0f, 0.0f);

    const auto out = processInBlocks(delay, { 100, 1, 7, 256, 300 });
    for (int c = 0; c < 2; ++c)
        for (size_t j = 0; j < out[c].size(); ++j)
            ASSERT_NEAR(out[c][j], inputSample(c, static_cast<int>(j) - pure.expectedSamples), 1e-5)
                << "channel " << c << ", sample " << j;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FractionalPureDelay,
    testing::Values(PureDelayCase { "randomOfDepth0", 0.0f, Type::random, 0.0f, 11 },      // history 15
                    PureDelayCase { "randomOfDepth0Delayed", 0.0025f, Type::random, 0.0f, 131 }, // 240 + 15
                    PureDelayCase { "noneDelayed", 0.0025f, Type::none, 0.0f, 131 },
                    PureDelayCase { "sineOfDepth0Delayed", 0.0025f, Type::sine, 0.0f, 131 },
                    // history 960 + 15, read at its centre 480
                    PureDelayCase { "noneReadsAtTheCentre", 0.0f, Type::none, 0.005f, 251 }),
    [](const testing::TestParamInfo<PureDelayCase>& info) { return std::string(info.param.name); });

// A sine read through a moving delay is the sine at the moved time: checks the read position, the
// linear interpolation and the interpolator together, across blocks and per channel.
TEST(FractionalDelay, ModulatedDelayFollowsTheControlSignal)
{
    constexpr double frequency = 1000.0, rate = 50.0, depth = 0.0005; // +-24 input samples
    constexpr int numTaps = 15, numChannels = 2;
    FractionalDelay delay;
    delay.setFormat(numChannels, sampleRate);
    delay.setDelay(0.0002f, Type::triangle, static_cast<float>(depth), static_cast<float>(rate), 0.3f, 0.0f);

    const double f = 2.0 * sampleRate;
    const int historyLength = static_cast<int>(std::ceil(static_cast<float>(2 * depth + 0.0002) * f)) + numTaps;
    const double centre = depth * f;
    const double w = 2.0 * pi * frequency / sampleRate;

    std::vector<std::vector<double>> produced(numChannels);
    for (int n : { 333, 64, 1, 1000, 512 })
    {
        const int start = static_cast<int>(produced[0].size());
        Signal32 x(numChannels, n);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                x.getWritePointer(c)[i] = static_cast<float>(std::sin(w * (start + i) + c));
        const Signal32 y = delay.process(x);
        for (int c = 0; c < numChannels; ++c)
            produced[c].insert(produced[c].end(), y.getReadPointer(c), y.getReadPointer(c) + n);
    }

    int checked = 0;
    for (int c = 0; c < numChannels; ++c)
        for (size_t j = 0; j < produced[c].size(); ++j)
        {
            // Triangle control, channels half a period apart, swinging by +-centre oversampled samples.
            const double q = std::fmod(0.3 + pi * c + 2.0 * pi * rate / sampleRate * j, 2.0 * pi);
            const double control = centre * (q < pi ? q / (pi / 2) - 1.0 : 3.0 - q / (pi / 2));
            const double samplesLate = (historyLength - (centre + control) + 7) / 2.0;
            const double t = static_cast<double>(j) - samplesLate;
            if (t < 8.0) // the start: silence and the interpolator's onset
                continue;
            // The interpolated oversampled samples carry the interpolator's gain of about 1.003.
            ASSERT_NEAR(produced[c][j], std::sin(w * t + c), 5e-3) << "channel " << c << ", sample " << j;
            ++checked;
        }
    EXPECT_GT(checked, 3500);
}

// A new history length takes effect at the next block: after the transition the output is the input
// delayed by the new amount. reset and setFormat start again from silence.
TEST(FractionalDelay, ChangesOfHistoryAndRestartsKeepTheDelayExact)
{
    struct Step
    {
        enum Kind { setDelay, reset, setFormat } kind;
        float delaySeconds;
        int expectedSamples;
    };
    for (const Step& step : { Step { Step::setDelay, 0.005f, 251 }, Step { Step::setDelay, 0.0f, 11 },
                              Step { Step::reset, 0.0025f, 131 }, Step { Step::setFormat, 0.0025f, 131 } })
    {
        SCOPED_TRACE(static_cast<int>(step.kind));
        FractionalDelay delay;
        delay.setFormat(2, sampleRate);
        delay.setDelay(0.0025f, Type::random, 0.0f, 1.0f, 0.0f, 0.0f);
        processInBlocks(delay, { 500 });

        if (step.kind == Step::reset)
            delay.reset();
        if (step.kind == Step::setFormat)
            delay.setFormat(2, sampleRate);
        delay.setDelay(step.delaySeconds, Type::random, 0.0f, 1.0f, 0.0f, 0.0f);

        const auto out = processInBlocks(delay, { 200, 300 }, 500);
        const bool restarted = step.kind != Step::setDelay;
        for (int c = 0; c < 2; ++c)
        {
            for (int j = 0; restarted && j < step.expectedSamples - 4; ++j)
                ASSERT_EQ(out[c][j], 0.0f) << "channel " << c << ", sample " << j;
            // Once the read position has passed the history queued before the change.
            for (int j = 260; j < 500; ++j)
                ASSERT_NEAR(out[c][j], inputSample(c, 500 + j - step.expectedSamples), 1e-5)
                    << "channel " << c << ", sample " << j;
        }
    }
}

} // namespace
