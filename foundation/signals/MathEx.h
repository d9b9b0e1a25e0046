#pragma once

#include <cstdint>

namespace zolt
{

// Stateless numeric helpers: decibels, powers of two, rounding, phase wrapping and reverb decay.
// Single precision unless a signature says otherwise.
class MathEx
{
public:
    MathEx() = delete;

    // 20 log10(x): 0 gives minus infinity, a negative x not a number.
    static float toDecibel(float x);
    // 20 log10(x) when x is not 0 and that value lies above floorDb, otherwise floorDb (so 0, a
    // negative x and a value equal to the floor all give floorDb).
    static float toDecibel(float x, float floorDb);
    static float fromDecibel(float dB);

    // The smallest power of two at or above n: 1 for n <= 1; n up to 2^30 (above it gives 2^30).
    static int findLargerPowerOfTwo(int n);
    // The power of two nearest to n; a tie goes to the smaller one, n <= 0 gives 0.
    static int findNearestPowerOfTwo(int n);
    // floor(log2 n) for n >= 1; 0 for n <= 0.
    static int log2(int n);

    // Rounds halves away from zero.
    static std::int64_t roundToInt64(double x);

    // x - k 2 pi, k the integer nearest to x / 2 pi (computed in double precision, halves to even);
    // the result lies in [-pi, pi].
    static float toMinusPiToPi(float x);

    // 1000^(-time / reverbTime): the gain a decay of 60 dB per reverbTime reaches after time.
    static float reverbTimeToGain(float reverbTime, float time);
};

} // namespace zolt
