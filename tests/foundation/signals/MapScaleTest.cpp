#include "foundation/signals/MapScale.h"

#include "foundation/ValueMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using zolt::MapScale;
using zolt::audio::Signal32;

namespace
{
const auto identity = [](double p) { return p; };

std::vector<float> weightsOf(const MapScale& map, const MapScale::LinearMapEntry& e)
{
    return std::vector<float>(map.getWeights(e), map.getWeights(e) + e.getNumWeights());
}

bool isSingle(const MapScale& map, const MapScale::LinearMapEntry& e, int input)
{
    return e.firstInput == input && e.endInput == input + 1 && weightsOf(map, e) == std::vector<float> { 1.0f };
}

bool isAverage(const MapScale& map, const MapScale::LinearMapEntry& e, int first, int count)
{
    return e.firstInput == first && e.endInput == first + count
           && weightsOf(map, e) == std::vector<float>(size_t(count), 1.0f / float(count));
}
} // namespace

TEST(MapScaleTests, IdentityWarp)
{
    MapScale same;
    same.createInterpolationMap(8193, 8193, identity);
    const auto& entries = same.getEntries();
    ASSERT_EQ(entries.size(), 8193u);
    EXPECT_TRUE(isSingle(same, entries[0], 0));
    EXPECT_TRUE(isSingle(same, entries[8191], 8192)); // the span reaches the last input point
    EXPECT_TRUE(isSingle(same, entries[8192], 8192));
    for (int i = 1; i < 8191; ++i)
    {
        const auto& e = entries[size_t(i)];
        // Interpolation at x0 = i (up to the rounding of i / O * I): all weight on input point i.
        ASSERT_EQ(e.getNumWeights(), 2) << i;
        const float weightOnI = same.getWeights(e)[e.firstInput == i ? 0 : 1];
        ASSERT_NEAR(weightOnI, 1.0f, 1e-6f) << i;
    }

    MapScale reduced;
    reduced.createInterpolationMap(8193, 2048, identity);
    for (int i = 0; i < 2048; ++i)
        ASSERT_TRUE(isAverage(reduced, reduced.getEntries()[size_t(i)], 4 * i, 4)) << i;
}

TEST(MapScaleTests, SpectralReverbMapsAt48kHz)
{
    // Bins of a 16384-point FFT to 2397 logarithmic points from 1 Hz to 24 kHz and back, with the
    // warps built on the logarithmic value mapping.
    const double F = 24000.0;
    const int bins = 8193, points = 2397;
    const zolt::LogarithmicValueMapping log;
    const auto toLog = [&](double p) { return (log.inverse(p * log.forward(F)) - 1.0) / (F - 1.0); };
    const auto fromLog = [&](double q) { return log.forward(1.0 + q * (F - 1.0)) / log.forward(F); };

    MapScale toLogScale;
    toLogScale.createInterpolationMap(bins, points, toLog);
    const auto& logEntries = toLogScale.getEntries();
    EXPECT_TRUE(isSingle(toLogScale, logEntries[0], 0));
    // Averaging entries have equal weights; interpolating ones (1 - u, u) do not.
    const auto averages = [&](const MapScale::LinearMapEntry& e) {
        const auto w = weightsOf(toLogScale, e);
        return w.size() >= 2 && std::all_of(w.begin(), w.end(), [&](float v) { return v == w[0]; });
    };
    int firstAverage = -1;
    for (int i = 1; i < points && firstAverage < 0; ++i)
        if (averages(logEntries[size_t(i)]))
            firstAverage = i;
        else
            ASSERT_EQ(logEntries[size_t(i)].getNumWeights(), 2) << i;
    EXPECT_EQ(firstAverage, 1567);
    EXPECT_EQ(logEntries.back().getNumWeights(), 34);

    MapScale fromLogScale;
    fromLogScale.createInterpolationMap(points, bins, fromLog);
    const auto& binEntries = fromLogScale.getEntries();
    EXPECT_TRUE(isAverage(fromLogScale, binEntries[0], 0, 325));
    EXPECT_TRUE(isAverage(fromLogScale, binEntries[1], 325, 132));
    for (int k = bins - 35; k < bins; ++k)
        EXPECT_TRUE(isSingle(fromLogScale, binEntries[size_t(k)], points - 1)) << k;
    EXPECT_FALSE(isSingle(fromLogScale, binEntries[size_t(bins - 36)], points - 1));
}

TEST(MapScaleTests, ApplyWeightsEveryChannel)
{
    // 4 inputs onto 3 outputs: warp(i / 3) * 4 gives spans [0, 1.33), [1.33, 2.67), [2.67, 4).
    MapScale map;
    map.createInterpolationMap(4, 3, identity);
    Signal32 x(2, 4);
    const float a[] = { 1, 2, 4, 8 }, b[] = { -1, 0, 1, 0 };
    std::copy(a, a + 4, x.getWritePointer(0));
    std::copy(b, b + 4, x.getWritePointer(1));

    const Signal32 y = map.apply(x);
    ASSERT_EQ(y.getNumChannels(), 2);
    ASSERT_EQ(y.getNumSamples(), 3);
    EXPECT_FLOAT_EQ(y.getReadPointer(0)[0], 1.0f);                         // x0 = 0: input 0
    EXPECT_NEAR(y.getReadPointer(0)[1], 2.0f + (4.0f - 2.0f) / 3.0f, 1e-5f); // between inputs 1 and 2 at 1.33
    EXPECT_FLOAT_EQ(y.getReadPointer(0)[2], 4.0f); // spans 2 .. 4, clamped to the inputs below I - 1
    EXPECT_NEAR(y.getReadPointer(1)[1], 1.0f / 3.0f, 1e-6f);

    // Spans wholly above the input give 0; a map onto a coarser scale averages.
    MapScale above;
    above.createInterpolationMap(4, 2, [](double p) { return 1.0 + p; });
    EXPECT_EQ(above.apply(x).getReadPointer(0)[0], 0.0f);

    MapScale whole;
    whole.createInterpolationMap(4, 1, identity);
    EXPECT_FLOAT_EQ(whole.apply(x).getReadPointer(0)[0], (1.0f + 2.0f + 4.0f) / 3.0f); // inputs 0 .. 2

    // In pieces: only the points asked for are written, each as the whole map writes it; a range beyond the
    // ends is cut to them.
    Signal32 pieces(2, 3, 99.0f);
    map.apply(x, pieces, 1, 1);
    EXPECT_EQ(pieces.getReadPointer(0)[0], 99.0f);
    EXPECT_EQ(pieces.getReadPointer(0)[2], 99.0f);
    map.apply(x, pieces, -1, 2);
    map.apply(x, pieces, 2, 5);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pieces.getReadPointer(c)[k], y.getReadPointer(c)[k]) << c << ", " << k;

    EXPECT_FALSE(map.apply(Signal32()).hasStorage());
    EXPECT_THROW(map.createInterpolationMap(4, 3, std::function<double(double)>()), std::bad_function_call);
}
