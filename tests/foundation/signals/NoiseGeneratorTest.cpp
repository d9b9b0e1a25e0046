/*
 * Tests NoiseGenerator's modes: Gaussian noise whose channels share a set correlation, uniform
 * noise within a range, and sparse impulses with bounded gaps. Each mode is set up by an
 * initialize call and read through generate, either into a new signal or into one the caller
 * passes. The tests check that identical setups give identical sequences across calls, that
 * re-initialising restarts the sequence, and that an uninitialised generator writes nothing.
 */
#include "foundation/signals/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using zolt::audio::NoiseGenerator;
using zolt::audio::Signal32;

std::vector<float> row(const Signal32& x, int channel)
{
    const float* p = x.getReadPointer(channel);
    return std::vector<float>(p, p + x.getNumSamples());
}

// The mean of products, without removing the means, so it is a covariance only for zero-mean rows
// such as the Gaussian noise here; a and b must be equally long and not empty.
double covariance(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += static_cast<double>(a[i]) * b[i];
    return sum / static_cast<double>(a.size());
}

double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    return covariance(a, b) / std::sqrt(covariance(a, a) * covariance(b, b));
}

TEST(NoiseGenerator, GeneratorsSetUpAlikeGiveTheSameSignalsCallAfterCall)
{
    NoiseGenerator a, b, other;
    a.initializeGaussian(3, 0.5f, 0.25f, 99);
    b.initializeGaussian(3, 0.5f, 0.25f, 99);
    other.initializeGaussian(3, 0.5f, 0.25f, 100);

    std::vector<Signal32> firstRun;
    // Uneven block sizes show that the sequence runs on across calls, and a last argument one
    // apart must change every channel.
    for (int n : { 64, 1, 300 })
    {
        const Signal32 x = a.generate(n);
        const Signal32 y = b.generate(n);
        const Signal32 z = other.generate(n);
        ASSERT_EQ(x.getNumChannels(), 3);
        ASSERT_EQ(x.getNumSamples(), n);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(row(x, c), row(y, c));
            EXPECT_NE(row(x, c), row(z, c));
        }
        firstRun.push_back(x);
    }

    // A new initialisation restarts the noise.
    a.initializeGaussian(3, 0.5f, 0.25f, 99);
    // Replaying the same block sizes must give the first run bit for bit.
    for (const Signal32& expected : firstRun)
    {
        const Signal32 x = a.generate(expected.getNumSamples());
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(row(x, c), row(expected, c));
    }
}

// Channel i >= 1 correlates with channel 0 by sqrt(c) and with other channels by c; every channel keeps
// the deviation.
class NoiseCorrelation : public testing::TestWithParam<float>
{
};

TEST_P(NoiseCorrelation, FollowsTheCorrelationLaw)
{
    const float c = GetParam();
    constexpr float deviation = 0.5f;
    NoiseGenerator generator;
    generator.initializeGaussian(4, deviation, c, 0);
    // 200000 samples keep the estimates within the tolerances: 0.005 for the deviation and 0.01
    // for the correlations.
    const Signal32 x = generator.generate(200000);

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(std::sqrt(covariance(row(x, i), row(x, i))), deviation, 0.005) << "channel " << i;
    for (int i = 1; i < 4; ++i)
    {
        // For c = 0.25 this expects 0.5 with channel 0, and 0.25 between any two of channels 1 to
        // 3.
        EXPECT_NEAR(correlation(row(x, 0), row(x, i)), std::sqrt(c), 0.01) << "channels 0, " << i;
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NEAR(correlation(row(x, i), row(x, j)), c, 0.01) << "channels " << i << ", " << j;
    }
    // At c = 1 the channels must be identical, not merely fully correlated.
    if (c == 1.0f)
    {
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(row(x, i), row(x, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Correlations, NoiseCorrelation, testing::Values(0.0f, 0.25f, 1.0f));

TEST(NoiseGenerator, TouchesNothingBeyondItsChannels)
{
    NoiseGenerator generator;
    Signal32 x(3, 16, 7.0f);
    // Before any initialize call, generate leaves a passed buffer as it is and returns a signal
    // with no channels.
    generator.generate(x); // not initialised yet
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(row(x, c), std::vector<float>(16, 7.0f));
    EXPECT_EQ(generator.generate(16).getNumChannels(), 0);

    generator.initializeGaussian(2, 1.0f, 0.0f, 5);
    // With 2 channels set up, only the first two rows of the 3-row buffer are overwritten.
    generator.generate(x);
    EXPECT_NE(row(x, 0), std::vector<float>(16, 7.0f));
    EXPECT_NE(row(x, 1), std::vector<float>(16, 7.0f));
    EXPECT_EQ(row(x, 2), std::vector<float>(16, 7.0f));
}

TEST(NoiseGenerator, UniformModeStaysInItsRange)
{
    NoiseGenerator generator;
    generator.initializeUniform(2, -1.0f, 3.0f, 0.0f, 11);
    const Signal32 x = generator.generate(50000);
    for (int c = 0; c < 2; ++c)
    {
        const std::vector<float> v = row(x, c);
        double sum = 0.0;
        for (float value : v)
        {
            ASSERT_GE(value, -1.0f);
            ASSERT_LE(value, 3.0f);
            sum += value;
        }
        // The mean of uniform noise on [-1, 3] is the midpoint, 1, here within 0.03.
        EXPECT_NEAR(sum / v.size(), 1.0, 0.03);
    }
}

// Impulses of +-amplitude whose spacing runs on from one row into the next.
TEST(NoiseGenerator, SparseImpulsesKeepTheirSpacingAcrossRows)
{
    struct Case
    {
        int minimumGap, maximumGap, expectedMinimum, expectedMaximum;
    };
    // The expected gaps are the range as given, gaps of 1 when both bounds are 0, and a fixed gap
    // of the minimum when the maximum is below it.
    for (const Case& gaps : { Case { 3, 9, 3, 9 }, Case { 0, 0, 1, 1 }, Case { 5, 2, 5, 5 } })
    {
        SCOPED_TRACE(testing::Message() << gaps.minimumGap << ".." << gaps.maximumGap);
        NoiseGenerator generator;
        generator.initializeSparseImpulses(1, 0.5f, gaps.minimumGap, gaps.maximumGap, 0.0f, 3);

        std::vector<float> stream;
        // Blocks of 7, 1, 40, 13 and 200 samples, 261 in all, so that gaps straddle block edges.
        for (int n : { 7, 1, 40, 13, 200 })
        {
            const std::vector<float> block = row(generator.generate(n), 0);
            stream.insert(stream.end(), block.begin(), block.end());
        }

        std::vector<int> positions;
        int positive = 0;
        for (size_t i = 0; i < stream.size(); ++i)
        {
            if (stream[i] == 0.0f)
                continue;
            ASSERT_EQ(std::fabs(stream[i]), 0.5f) << "sample " << i;
            positive += stream[i] > 0.0f;
            positions.push_back(static_cast<int>(i));
        }
        ASSERT_FALSE(positions.empty());
        // The first impulse falls on sample 0.
        EXPECT_EQ(positions.front(), 0);
        for (size_t k = 1; k < positions.size(); ++k)
        {
            EXPECT_GE(positions[k] - positions[k - 1], gaps.expectedMinimum);
            EXPECT_LE(positions[k] - positions[k - 1], gaps.expectedMaximum);
        }
        // Both signs must occur among the impulses.
        EXPECT_GT(positive, 0);
        EXPECT_LT(positive, static_cast<int>(positions.size()));
    }
}

} // namespace
