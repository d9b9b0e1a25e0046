/*
 * Scalar helpers written directly on the standard maths functions.
 */
#include "foundation/signals/MathEx.h"

#include <cmath>
#include <cstdlib>

namespace zolt
{

float MathEx::toDecibel(float x)
{
    return 20.0f * std::log10(x);
}

float MathEx::toDecibel(float x, float floorDb)
{
    if (x != 0.0f)
    {
        const float dB = 20.0f * std::log10(x);
        if (dB > floorDb)
            return dB;
    }
    return floorDb;
}

float MathEx::fromDecibel(float dB)
{
    return std::pow(10.0f, dB / 20.0f);
}

int MathEx::findLargerPowerOfTwo(int n)
{
    int p = 1;
    // The cap at 2^30 keeps p from shifting into the sign bit of int.
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

int MathEx::findNearestPowerOfTwo(int n)
{
    const int larger = findLargerPowerOfTwo(n);
    const int smaller = larger / 2;
    const std::int64_t above = std::int64_t(larger) - n;
    const std::int64_t below = std::int64_t(smaller) - n;
    // For n = 3 the distances to 4 and 2 are both 1, and the strict less-than gives 2.
    return std::llabs(above) < std::llabs(below) ? larger : smaller;
}

int MathEx::log2(int n)
{
    int shifts = 0;
    // Counts the bit length, for example 8 goes 8, 4, 2, 1, that is four shifts, giving 3.
    for (auto u = unsigned(n > 0 ? n : 0); u != 0; u >>= 1)
        ++shifts;
    return shifts > 0 ? shifts - 1 : 0;
}

std::int64_t MathEx::roundToInt64(double x)
{
    // The conversion truncates toward zero, so -2.5 becomes -3.0 and then -3.
    return std::int64_t(x > 0.0 ? x + 0.5 : x - 0.5);
}

float MathEx::toMinusPiToPi(float x)
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    // std::nearbyint rounds in the current mode, round-to-nearest-even by default.
    const double k = std::nearbyint(double(x) / twoPi);
    return x - float(k * twoPi);
}

float MathEx::reverbTimeToGain(float reverbTime, float time)
{
    // 1000 is 60 dB in amplitude. For example, time = reverbTime / 2 gives 1000^-0.5, about
    // 0.0316, or -30 dB.
    return std::pow(1000.0f, -time / reverbTime);
}

} // namespace zolt
