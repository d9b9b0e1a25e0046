/*
 * Checks the closed-form magnitude responses of Butterworth filter shapes, each evaluated at a
 * list of frequencies and returned as a one-channel signal with one sample per frequency. Pass,
 * shelf, tilt, band and peak shapes are checked at DC, at the corner, an octave away and far
 * above, for whole and fractional orders.
 */
#include "foundation/signals/Butterworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zolt::audio::Butterworth;

namespace
{
// Reads sample i of channel 0, which holds the gain at the i-th frequency.
float at(const zolt::audio::Signal32& s, int i)
{
    return s.getReadPointer(0)[i];
}

// Turns a level in decibels into a linear gain: dB(6) is about 1.995 and dB(-6) about 0.501.
float dB(float x)
{
    return std::pow(10.0f, x / 20.0f);
}
} // namespace

TEST(ButterworthTests, PassShapes)
{
    const std::vector<float> f = { 0.0f, 1000.0f, 2000.0f, 1e6f };
    for (const float order : { 0.5f, 1.0f, 2.0f, 3.7f })
    {
        const auto low = Butterworth::evaluateLowPassFilter(f, 1000.0f, order, 0.0f);
        const auto high = Butterworth::evaluateHighPassFilter(f, 1000.0f, order, 0.0f);
        ASSERT_EQ(low.getNumChannels(), 1);
        ASSERT_EQ(low.getNumSamples(), 4);
        EXPECT_FLOAT_EQ(at(low, 0), 1.0f);
        EXPECT_FLOAT_EQ(at(high, 0), 0.0f);
        // At the cutoff both shapes are 3 dB down, 1/sqrt(2), whatever the order, so 0.5 and 3.7
        // behave like whole orders there.
        EXPECT_NEAR(at(low, 1), 1.0f / std::sqrt(2.0f), 1e-6f) << order;
        EXPECT_NEAR(at(high, 1), 1.0f / std::sqrt(2.0f), 1e-6f) << order;
        // One octave above the corner: 1 / sqrt(1 + 2^(2n)).
        EXPECT_NEAR(at(low, 2), 1.0f / std::sqrt(1.0f + std::pow(2.0f, 2.0f * order)), 1e-6f) << order;
        EXPECT_NEAR(at(high, 3), 1.0f, 1e-3f) << order;
    }

    // The corner gain moves the level at the cut-off to cutoffGainDb - 3 dB.
    EXPECT_NEAR(at(Butterworth::evaluateLowPassFilter({ 1000.0f }, 1000.0f, 2.0f, -3.0f), 0), 0.5f, 2e-3f);
    EXPECT_NEAR(at(Butterworth::evaluateHighPassFilter({ 1000.0f }, 1000.0f, 2.0f, 6.0f), 0), dB(6.0f - 3.0103f), 1e-4f);
    // An empty frequency list still gives one channel, with no samples.
    EXPECT_EQ(Butterworth::evaluateLowPassFilter({}, 1000.0f, 2.0f, 0.0f).getNumSamples(), 0);
    EXPECT_EQ(Butterworth::evaluateLowPassFilter({}, 1000.0f, 2.0f, 0.0f).getNumChannels(), 1);
}

TEST(ButterworthTests, ShelvesAndTilt)
{
    const std::vector<float> f = { 1.0f, 1000.0f, 1e6f };
    for (const float gain : { 12.0f, -12.0f })
    {
        const auto low = Butterworth::evaluateLowShelfFilter(f, gain, 1000.0f, 2.0f, 0.0f);
        const auto high = Butterworth::evaluateHighShelfFilter(f, gain, 1000.0f, 2.0f, 0.0f);
        // The low shelf applies the full gain far below the corner and none far above it; the high
        // shelf does the reverse.
        EXPECT_NEAR(at(low, 0), dB(gain), 1e-4f) << gain;
        EXPECT_NEAR(at(low, 2), 1.0f, 1e-4f) << gain;
        EXPECT_NEAR(at(high, 0), 1.0f, 1e-4f) << gain;
        EXPECT_NEAR(at(high, 2), dB(gain), 1e-4f) << gain;
        // A cut is the reciprocal of the boost of the same size, at every frequency.
        const auto boost = Butterworth::evaluateLowShelfFilter(f, std::abs(gain), 1000.0f, 2.0f, 0.0f);
        EXPECT_NEAR(at(low, 1), gain > 0 ? at(boost, 1) : 1.0f / at(boost, 1), 1e-6f);
    }

    // At the corner the shelf is cutoffGainDb above its half-way level: with 0 dB, 1 + F / sqrt(2).
    const float F = dB(12.0f) - 1.0f;
    EXPECT_NEAR(at(Butterworth::evaluateLowShelfFilter({ 1000.0f }, 12.0f, 1000.0f, 2.0f, 0.0f), 0),
                1.0f + F / std::sqrt(2.0f), 1e-4f);

    for (const float order : { 1.0f, 4.0f })
    {
        // With 0 dB gain the shelf is flat at 1 for every order, even with a non-zero
        // cutoffGainDb.
        const auto flat = Butterworth::evaluateHighShelfFilter(f, 0.0f, 1000.0f, order, 3.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(at(flat, i), 1.0f);
    }

    // The tilt raises the lows by gainDb and lowers the highs by the same amount.
    const auto tilt = Butterworth::evaluateTiltFilter(f, 6.0f, 1000.0f, 2.0f);
    EXPECT_NEAR(at(tilt, 0), dB(6.0f), 1e-3f);
    EXPECT_NEAR(at(tilt, 2), dB(-6.0f), 1e-3f);
    EXPECT_NEAR(at(tilt, 1), 1.0f, 1e-5f); // both shelves meet half-way
}

TEST(ButterworthTests, BandShapes)
{
    const std::vector<float> f = { 0.0f, 500.0f, 1000.0f, 2000.0f };
    const auto pass = Butterworth::evaluateBandPassFilter(f, 1000.0f, 1.0f, 2.0f);
    const auto stop = Butterworth::evaluateBandStopFilter(f, 1000.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(at(pass, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(pass, 2), 1.0f);
    EXPECT_FLOAT_EQ(at(stop, 2), 0.0f);
    EXPECT_FLOAT_EQ(at(stop, 0), 1.0f);
    // Symmetric on a logarithmic axis; the band edges half an octave either side: t = 1 there.
    EXPECT_NEAR(at(pass, 1), at(pass, 3), 1e-6f);
    // Bandwidth 1 around 1000 Hz puts the upper edge at 1000 times 2^0.5, about 1414 Hz; the gain
    // there is 1/sqrt(2), checked here with order 3.
    const float edge = 1000.0f * std::pow(2.0f, 0.5f);
    EXPECT_NEAR(at(Butterworth::evaluateBandPassFilter({ edge }, 1000.0f, 1.0f, 3.0f), 0), 1.0f / std::sqrt(2.0f), 1e-5f);

    for (const float gain : { 6.0f, -6.0f })
    {
        const auto peak = Butterworth::evaluatePeakFilter(f, gain, 1000.0f, 1.0f, 2.0f);
        // The peak reaches its gain exactly at the centre and leaves DC at unity, for a boost and
        // a cut alike.
        EXPECT_NEAR(at(peak, 2), dB(gain), 1e-5f);
        EXPECT_FLOAT_EQ(at(peak, 0), 1.0f);
    }
}
