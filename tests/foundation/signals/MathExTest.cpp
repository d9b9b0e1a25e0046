/*
 * Checks the MathEx helpers against tables of inputs and expected results: rounding to powers of
 * two, integer log2, rounding to 64-bit, wrapping a phase into the range around zero, and the
 * decibel and decay-gain conversions.
 */
#include "foundation/signals/MathEx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zolt::MathEx;

TEST(MathEx, PowersOfTwo)
{
    // Ties round down (6 gives 4, 12 gives 8, 24 gives 16), and inputs of 0 or below give 0.
    const std::pair<int, int> nearest[] = { { -3, 0 }, { 0, 0 }, { 1, 1 }, { 3, 2 }, { 5, 4 }, { 6, 4 },
                                            { 7, 8 }, { 12, 8 }, { 13, 16 }, { 24, 16 }, { 1 << 30, 1 << 30 } };
    for (auto [n, expected] : nearest)
        EXPECT_EQ(MathEx::findNearestPowerOfTwo(n), expected) << n;

    // Inputs of 0 or below give 1, and a power of two maps to itself.
    const std::pair<int, int> larger[] = { { -3, 1 }, { 0, 1 }, { 1, 1 }, { 5, 8 }, { 1024, 1024 }, { 1025, 2048 }, { 1 << 30, 1 << 30 } };
    for (auto [n, expected] : larger)
        EXPECT_EQ(MathEx::findLargerPowerOfTwo(n), expected) << n;

    // The result is the floor of the base-2 logarithm, and 0 gives 0 just as 1 does.
    const std::pair<int, int> logs[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 1023, 9 }, { 1024, 10 }, { 0x7fffffff, 30 } };
    for (auto [n, expected] : logs)
        EXPECT_EQ(MathEx::log2(n), expected) << n;
}

TEST(MathEx, RoundingAndPhase)
{
    // Halves round away from zero for both signs.
    const std::pair<double, std::int64_t> rounded[] = { { 2.5, 3 }, { -2.5, -3 }, { 0.4, 0 }, { -0.4, 0 }, { 1e12 + 0.5, 1000000000001 } };
    for (auto [x, expected] : rounded)
        EXPECT_EQ(MathEx::roundToInt64(x), expected) << x;

    EXPECT_FLOAT_EQ(MathEx::toMinusPiToPi(4.712389f), -1.5707965f);
    // The float nearest pi wraps to -pi, so the upper end of the range is not kept.
    EXPECT_EQ(MathEx::toMinusPiToPi(3.1415927f), -3.1415927f);
    EXPECT_EQ(MathEx::toMinusPiToPi(1.0f), 1.0f);
    EXPECT_NEAR(MathEx::toMinusPiToPi(-7.0f), -7.0f + 6.2831853f, 1e-6f);
    // Sweeps x in steps of 0.37 and checks that each result is at most pi in size and differs from
    // x by a whole number of turns.
    for (float x = -100.0f; x < 100.0f; x += 0.37f)
    {
        const float r = MathEx::toMinusPiToPi(x);
        ASSERT_LE(std::fabs(r), 3.1415927f) << x;
        ASSERT_NEAR(std::remainder(double(x) - double(r), 2.0 * M_PI), 0.0, 1e-5) << x;
    }
}

TEST(MathEx, DecibelsAndDecay)
{
    EXPECT_EQ(MathEx::toDecibel(0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(MathEx::toDecibel(-1.0f)));
    EXPECT_EQ(MathEx::toDecibel(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(MathEx::toDecibel(10.0f), 20.0f);

    // With a floor: 0, negative values and values at or below the floor give the floor.
    const std::pair<float, float> floored[] = { { 0.0f, -120.0f }, { -1.0f, -120.0f }, { 1e-7f, -120.0f }, { 1e-6f, -120.0f }, { 1.0f, 0.0f } };
    for (auto [x, expected] : floored)
        EXPECT_FLOAT_EQ(MathEx::toDecibel(x, -120.0f), expected) << x;
    // 20 log10(0.5) is about -6.02 dB, which is below the -3 dB floor, so the floor comes back.
    EXPECT_FLOAT_EQ(MathEx::toDecibel(0.5f, -3.0f), -3.0f);

    EXPECT_NEAR(MathEx::fromDecibel(-6.0f), 0.501187f, 1e-6f);
    EXPECT_FLOAT_EQ(MathEx::fromDecibel(MathEx::toDecibel(0.3f)), 0.3f);

    // A decay of 60 dB per first argument, applied over the second: 1 over 2 gives -30 dB, which
    // is 10^(-1.5) = 0.0316, and a time of 0 gives unit gain.
    EXPECT_NEAR(MathEx::reverbTimeToGain(2.0f, 1.0f), 0.0316228f, 1e-7f);
    EXPECT_EQ(MathEx::reverbTimeToGain(2.0f, 0.0f), 1.0f);
    EXPECT_NEAR(MathEx::reverbTimeToGain(0.5f, 0.5f), 0.001f, 1e-9f);
}
