/*
 * Makes seeded noise rows in one of three modes and spreads them over channels with a set
 * correlation. An initialize call picks the mode through setUp, which also reseeds the engine.
 * fillVector writes one row of the current mode. generate fills channel 0 first, then each later
 * channel, mixing each with channel 0. The sparse-impulse mode carries its next impulse position
 * across calls, so successive rows continue one impulse train.
 */
#include "foundation/signals/NoiseGenerator.h"

#include "foundation/signals/VectorOperations.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace zolt::audio
{

// The engine and both distributions start in placeholder states; initializeSparseImpulses replaces
// the distributions before the engine draws from them.
NoiseGenerator::NoiseGenerator()
    : engine(1u),
      gapDistribution(0, std::numeric_limits<int>::max()),
      signDistribution(0, std::numeric_limits<int>::max())
{
}

void NoiseGenerator::setUp(int channels, float newCorrelation, unsigned seed, Mode newMode)
{
    // The integer engine takes seeds modulo its modulus; the multiple 0 would stall it, so it becomes 1.
    const unsigned engineSeed = seed % std::minstd_rand::modulus;
    engine.seed(engineSeed == 0 ? 1u : engineSeed);

    channelCount = channels;
    correlation = newCorrelation;
    mode = newMode;
}

void NoiseGenerator::initializeGaussian(int channels, float standardDeviation, float newCorrelation, unsigned seed)
{
    setUp(channels, newCorrelation, seed, Mode::gaussian);
    // The Gaussian source takes the seed itself; in this file the integer engine drives only the
    // sparse impulses.
    gaussianRandom.initialize(0.0f, standardDeviation, seed);
}

void NoiseGenerator::initializeUniform(int channels, float low, float high, float newCorrelation, unsigned seed)
{
    setUp(channels, newCorrelation, seed, Mode::uniform);
    uniformRandom.initialize(low, high, seed);
}

void NoiseGenerator::initializeSparseImpulses(int channels, float amplitude, int minimumGap, int maximumGap,
                                              float newCorrelation, unsigned seed)
{
    setUp(channels, newCorrelation, seed, Mode::sparseImpulses);
    // A gap of 0 would never move past an impulse.
    minimumGap = std::max(minimumGap, 1);
    maximumGap = std::max(maximumGap, minimumGap);
    gapDistribution = std::uniform_int_distribution<int>(minimumGap, maximumGap);
    signDistribution = std::uniform_int_distribution<int>(0, 1);
    impulseAmplitude = amplitude;
    nextImpulseIndex = 0;
}

void NoiseGenerator::fillVector(float* row, int n)
{
    switch (mode)
    {
        case Mode::gaussian:
            gaussianRandom.generate(row, n);
            break;

        case Mode::uniform:
            uniformRandom.generate(row, n);
            break;

        case Mode::sparseImpulses:
        {
            vo::setToZero(row, n);
            // p starts where the previous row's spacing ended: with n = 10 and gaps 4, 4, 5,
            // impulses fall on 0, 4 and 8, p reaches 13, and the next row's first impulse lands on
            // its index 3.
            int p = nextImpulseIndex;
            while (p < n)
            {
                row[p] = static_cast<float>(2 * signDistribution(engine) - 1) * impulseAmplitude;
                p += gapDistribution(engine);
            }
            nextImpulseIndex = p - std::max(n, 0);
            break;
        }
    }
}

void NoiseGenerator::generate(Signal32& x)
{
    if (channelCount <= 0)
        return;

    const int n = x.getNumSamples();
    float* first = x.getWritePointer(0);
    fillVector(first, n);

    // Only channel 0 draws a row here, so the stream advances by one row per call instead of one
    // per channel.
    if (correlation == 1.0f)
    {
        for (int c = 1; c < channelCount; ++c)
            vo::copy(first, x.getWritePointer(c), n);
        return;
    }

    const float own = std::sqrt(1.0f - correlation);
    const float shared = std::sqrt(correlation);
    for (int c = 1; c < channelCount; ++c)
    {
        float* row = x.getWritePointer(c);
        fillVector(row, n);
        // With zero correlation the mix would leave each row unchanged, so it is skipped.
        if (correlation != 0.0f)
            for (int i = 0; i < n; ++i)
                row[i] = own * row[i] + shared * first[i];
    }
}

Signal32 NoiseGenerator::generate(int n)
{
    Signal32 x(channelCount, n);
    generate(x);
    return x;
}

} // namespace zolt::audio
