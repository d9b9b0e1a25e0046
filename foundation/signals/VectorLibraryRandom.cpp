#include "foundation/signals/VectorLibraryRandom.h"

#include <cmath>

namespace zolt::vlib
{

namespace
{

// Ziggurat for the standard normal density f(x) = exp(-x²/2) with 128 layers of equal area v. Layer 0 is
// the rectangle [0, r] x [0, f(r)] together with the tail beyond r; layer i (1..127) is the rectangle
// [0, x[i]] x [f(x[i]), f(x[i+1])], x[1] = r and x[128] = 0.
constexpr int numLayers = 128;
constexpr double tailStart = 3.442619855899;         // r
constexpr double layerArea = 9.91256303526217e-3;    // v

struct Ziggurat
{
    double x[numLayers + 1];
    double ratio[numLayers]; // x[i + 1] / x[i]: below it a point lies inside the next layer's width

    Ziggurat()
    {
        double f = std::exp(-0.5 * tailStart * tailStart);
        x[0] = layerArea / f;
        x[1] = tailStart;
        x[numLayers] = 0.0;
        for (int i = 2; i < numLayers; ++i)
        {
            x[i] = std::sqrt(-2.0 * std::log(layerArea / x[i - 1] + f));
            f = std::exp(-0.5 * x[i] * x[i]);
        }
        for (int i = 0; i < numLayers; ++i)
            ratio[i] = x[i + 1] / x[i];
    }
};

const Ziggurat& ziggurat()
{
    static const Ziggurat table;
    return table;
}

// One standard normal value. The fast path (about 99 % of draws) costs one engine step, a compare and a
// multiply; the wedges and the tail are sampled exactly by rejection.
inline double nextStandardNormal(RandomEngine& engine, const Ziggurat& z) noexcept
{
    for (;;)
    {
        const std::uint64_t bits = engine.next();
        const int layer = static_cast<int>(bits & (numLayers - 1));
        // 53 bits above the layer bits: u uniform in [-1, 1), sign included.
        const double u = static_cast<double>(bits >> 11) * 0x1.0p-52 - 1.0;

        if (std::fabs(u) < z.ratio[layer])
            return u * z.x[layer];

        if (layer == 0)
        {
            // Tail beyond r (Marsaglia): exponential proposals accepted under the normal density.
            double t, y;
            do
            {
                t = -std::log(engine.nextOpenZero()) / tailStart;
                y = -std::log(engine.nextOpenZero());
            } while (y + y < t * t);
            return u < 0.0 ? -(tailStart + t) : tailStart + t;
        }

        // Wedge between the layer's rectangle and the next one: accept under the density.
        const double value = u * z.x[layer];
        const double fOuter = std::exp(-0.5 * (z.x[layer] * z.x[layer] - value * value));
        const double fInner = std::exp(-0.5 * (z.x[layer + 1] * z.x[layer + 1] - value * value));
        const double height = 1.0 - engine.nextOpenZero(); // uniform in [0, 1)
        if (fInner + height * (fOuter - fInner) < 1.0)
            return value;
    }
}

} // namespace

void GaussianRandom::initialize(float newMean, float newStandardDeviation, std::uint64_t seed) noexcept
{
    engine.setSeed(seed);
    mean = newMean;
    standardDeviation = newStandardDeviation;
}

void GaussianRandom::generate(float* destination, int n) noexcept
{
    const Ziggurat& z = ziggurat();
    const double m = mean;
    const double s = standardDeviation;
    for (int i = 0; i < n; ++i)
        destination[i] = static_cast<float>(m + s * nextStandardNormal(engine, z));
}

void UniformRandom::initialize(float newLow, float newHigh, std::uint64_t seed) noexcept
{
    engine.setSeed(seed);
    low = newLow;
    high = newHigh;
}

void UniformRandom::generate(float* destination, int n) noexcept
{
    const double width = static_cast<double>(high) - low;
    for (int i = 0; i < n; ++i)
    {
        const double u = static_cast<double>(engine.next() >> 11) * 0x1.0p-53; // [0, 1)
        destination[i] = static_cast<float>(low + width * u);
    }
}

} // namespace zolt::vlib
