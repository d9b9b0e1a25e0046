/*
 * Tests Gaussian and uniform random generators. A seed must fix the sequence however generation is
 * split into calls, and each seed must give values with the requested distribution, unrelated to
 * neighbouring seeds. Non-positive counts must write nothing. The helpers turn a generated vector
 * into sample statistics: mean, deviation, correlation and distance from the normal distribution.
 * Every test that checks values calls initialize, which sets the distribution and seed, before
 * generate.
 */
#include "foundation/signals/VectorLibraryRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using zolt::vlib::GaussianRandom;
using zolt::vlib::UniformRandom;

// Draws n values from a fresh generator, so equal arguments give equal vectors.
std::vector<float> gaussian(std::uint64_t seed, int n, float mean = 0.0f, float deviation = 1.0f)
{
    GaussianRandom generator;
    generator.initialize(mean, deviation, seed);
    std::vector<float> values(static_cast<size_t>(n));
    generator.generate(values.data(), n);
    return values;
}

double mean(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += x;
    return sum / static_cast<double>(v.size());
}

// Population deviation, dividing by the count rather than count - 1.
double deviation(const std::vector<float>& v)
{
    const double m = mean(v);
    double sum = 0.0;
    for (float x : v)
        sum += (x - m) * (x - m);
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// Pearson correlation: near 0 for independent sequences, 1 for identical ones.
double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    const double ma = mean(a), mb = mean(b);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// Largest distance between the empirical distribution and the standard normal one (Kolmogorov-Smirnov).
double normalDistance(std::vector<float> v)
{
    // Sorting makes i / n the empirical distribution just below v[i] and (i + 1) / n just above
    // it.
    std::sort(v.begin(), v.end());
    const double n = static_cast<double>(v.size());
    double distance = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        // Standard normal cumulative probability at v[i].
        const double f = 0.5 * std::erfc(-v[i] / std::sqrt(2.0));
        distance = std::max({ distance, std::fabs(f - i / n), std::fabs(f - (i + 1) / n) });
    }
    return distance;
}

TEST(VectorLibraryRandom, SameSeedGivesSameSequenceWhicheverWayItIsCut)
{
    const std::vector<float> whole = gaussian(42, 1000);

    GaussianRandom pieces;
    pieces.initialize(0.0f, 1.0f, 42);
    std::vector<float> cut(1000);
    // Pieces of 1, 332 and 667 values cover the same 1000 positions; a match shows no value is
    // lost or reordered between calls.
    pieces.generate(cut.data(), 1);
    pieces.generate(cut.data() + 1, 332);
    pieces.generate(cut.data() + 333, 667);
    EXPECT_EQ(cut, whole);

    // Initializing again with the same seed restarts the sequence.
    pieces.initialize(0.0f, 1.0f, 42);
    std::vector<float> restarted(1000);
    pieces.generate(restarted.data(), 1000);
    EXPECT_EQ(restarted, whole);
}

// Seed 0 and neighbouring seeds must give full-quality, unrelated noise: the seeding mixes the seed.
TEST(VectorLibraryRandom, EverySeedGivesStandardNormalValues)
{
    constexpr int n = 200000;
    for (std::uint64_t seed : { 0ull, 1ull, 2ull, 0xffffffffull })
    {
        SCOPED_TRACE(seed);
        const std::vector<float> v = gaussian(seed, n);
        EXPECT_NEAR(mean(v), 0.0, 0.01);
        EXPECT_NEAR(deviation(v), 1.0, 0.01);
        // 1.63 / sqrt(n) is the 1 % level of the statistic.
        EXPECT_LT(normalDistance(v), 1.63 / std::sqrt(n));

        const auto beyond = [&](double limit) {
            return std::count_if(v.begin(), v.end(), [&](float x) { return std::fabs(x) > limit; }) / double(n);
        };
        EXPECT_NEAR(beyond(3.0), 0.0027, 0.0006); // the tail is sampled, not cut off
        // A nonzero share beyond 4 shows that values that far out occur at all.
        EXPECT_GT(beyond(4.0), 0.0);
    }

    // A correlation near zero between adjacent seeds shows their sequences are unrelated.
    EXPECT_LT(std::fabs(correlation(gaussian(0, n), gaussian(1, n))), 0.01);
    EXPECT_LT(std::fabs(correlation(gaussian(1, n), gaussian(2, n))), 0.01);
}

TEST(VectorLibraryRandom, MeanAndDeviationScaleTheValues)
{
    const std::vector<float> v = gaussian(7, 100000, 3.0f, 0.5f);
    EXPECT_NEAR(mean(v), 3.0, 0.01);
    EXPECT_NEAR(deviation(v), 0.5, 0.005);
}

TEST(VectorLibraryRandom, UniformValuesCoverTheirRangeEvenly)
{
    UniformRandom generator;
    generator.initialize(-2.0f, 6.0f, 0);
    std::vector<float> v(100000);
    generator.generate(v.data(), static_cast<int>(v.size()));

    EXPECT_GE(*std::min_element(v.begin(), v.end()), -2.0f);
    EXPECT_LE(*std::max_element(v.begin(), v.end()), 6.0f);
    EXPECT_NEAR(mean(v), 2.0, 0.03);
    // A uniform range of width 8 has deviation 8 / sqrt(12), about 2.31, and its mean is the
    // midpoint 2.
    EXPECT_NEAR(deviation(v), 8.0 / std::sqrt(12.0), 0.02);
}

TEST(VectorLibraryRandom, CountsOfZeroOrLessWriteNothing)
{
    GaussianRandom gaussianGenerator;
    UniformRandom uniformGenerator;
    float value = 123.0f;
    for (int n : { 0, -5 })
    {
        // The generators are never initialized here; with counts 0 and -5 the single float must
        // stay untouched.
        gaussianGenerator.generate(&value, n);
        uniformGenerator.generate(&value, n);
    }
    EXPECT_EQ(value, 123.0f);
}

} // namespace
