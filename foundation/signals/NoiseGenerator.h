#pragma once

#include "foundation/signals/Signal.h"
#include "foundation/signals/VectorLibraryRandom.h"

#include <random>

namespace zolt::audio
{

// Seeded multichannel noise, the one source of randomness of the signal processing.
//
// Rows are filled channel after channel from one generator stream, so a generator set up alike always
// yields the same multichannel signal. With a correlation c, channel i >= 1 becomes
// sqrt(1 - c) * (its own row) + sqrt(c) * (channel 0): every channel keeps the deviation of its rows,
// channels 1 and up have correlation sqrt(c) with channel 0 and c with each other; c = 1 copies
// channel 0, c = 0 leaves the channels independent. c lies in [0, 1].
class NoiseGenerator
{
public:
    enum class Mode : int
    {
        uniform = 0,
        gaussian = 1,
        sparseImpulses = 2
    };

    NoiseGenerator();
    virtual ~NoiseGenerator() = default;

    // Gaussian rows of mean 0 and the given deviation; restarts the noise from the seed.
    void initializeGaussian(int channels, float standardDeviation, float correlation, unsigned seed);

    // Uniform rows between low and high; restarts the noise from the seed.
    void initializeUniform(int channels, float low, float high, float correlation, unsigned seed);

    // Rows of zeros with impulses of +amplitude or -amplitude (equally likely), spaced by gaps drawn
    // uniformly from [minimumGap, maximumGap] samples (gaps below 1 are taken as 1). The spacing runs
    // on from the end of one row into the next row filled; the first impulse falls on the first sample.
    void initializeSparseImpulses(int channels, float amplitude, int minimumGap, int maximumGap,
                                  float correlation, unsigned seed);

    // Fills the first getNumChannels() channels of x over its whole length; x has at least that many
    // channels. Does nothing before an initialisation.
    void generate(Signal32& x);

    // A new signal of getNumChannels() channels x n samples, filled as above (0 channels before an
    // initialisation).
    Signal32 generate(int n);

    // Writes the next n values of the current mode into row.
    void fillVector(float* row, int n);

    int getNumChannels() const { return channelCount; }

private:
    void setUp(int channels, float correlation, unsigned seed, Mode newMode);

    int channelCount = 0;
    float correlation = 0.0f;
    float impulseAmplitude = 0.0f;
    int nextImpulseIndex = 0;
    Mode mode = Mode::gaussian;
    std::minstd_rand engine;
    std::uniform_int_distribution<int> gapDistribution;
    std::uniform_int_distribution<int> signDistribution;
    vlib::GaussianRandom gaussianRandom;
    vlib::UniformRandom uniformRandom;
};

} // namespace zolt::audio
