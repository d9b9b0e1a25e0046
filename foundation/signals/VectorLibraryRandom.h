#pragma once

#include <cstdint>

namespace zolt::vlib
{

// The random engine of the vector library: xoshiro256++ with its state filled from the seed through
// splitmix64. The mixing step matters: it turns every seed, 0 and neighbouring seeds included, into a
// well-scrambled, non-zero state, so seed 0 gives real noise and seeds 1 and 2 give unrelated streams.
// The sequence of a seed is fixed by this code alone (no platform generator is involved).
class RandomEngine
{
public:
    RandomEngine() noexcept { setSeed(0); }
    explicit RandomEngine(std::uint64_t seed) noexcept { setSeed(seed); }

    void setSeed(std::uint64_t seed) noexcept
    {
        for (auto& word : state)
        {
            seed += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }

    // 64 random bits.
    std::uint64_t next() noexcept
    {
        const std::uint64_t result = rotateLeft(state[0] + state[3], 23) + state[0];
        const std::uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotateLeft(state[3], 45);
        return result;
    }

    // A uniform double in (0, 1], never 0 (safe for a logarithm).
    double nextOpenZero() noexcept { return static_cast<double>((next() >> 11) + 1) * 0x1.0p-53; }

private:
    static std::uint64_t rotateLeft(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

    std::uint64_t state[4];
};

// Normally distributed floats of a given mean and standard deviation (ziggurat method), reproducible
// from a seed. Takes the place of the Gaussian generator of the original vector library.
class GaussianRandom
{
public:
    // Restarts the sequence: the same arguments always give the same values.
    void initialize(float mean, float standardDeviation, std::uint64_t seed) noexcept;

    // Writes the next n values; n of zero or less writes nothing.
    void generate(float* destination, int n) noexcept;

private:
    RandomEngine engine;
    float mean = 0.0f;
    float standardDeviation = 1.0f;
};

// Uniformly distributed floats between low and high, reproducible from a seed.
class UniformRandom
{
public:
    void initialize(float low, float high, std::uint64_t seed) noexcept;

    // Writes the next n values; n of zero or less writes nothing.
    void generate(float* destination, int n) noexcept;

private:
    RandomEngine engine;
    float low = 0.0f;
    float high = 1.0f;
};

} // namespace zolt::vlib
