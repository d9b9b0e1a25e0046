/*
 * Computes the gain curves that Butterworth declares: each public method wraps one per-frequency
 * formula in a lambda, and evaluate fills a one-channel signal with it. Low- and high-pass share
 * passMagnitude; shelves and the peak feed a pass or band-pass response through shelf; the tilt
 * multiplies two opposite shelves, and the band-stop subtracts a band-pass from one. No state is
 * kept between calls.
 */
#include "foundation/signals/Butterworth.h"

#include "foundation/signals/MathEx.h"

#include <algorithm>
#include <cmath>

namespace zolt::audio
{

namespace
{
    // A template rather than a std::function: the magnitude lambdas capture too much for its small
    // buffer, and a parameter change evaluates responses on the audio thread.
    template <typename Magnitude>
    Signal32 evaluate(const std::vector<float>& freqs, const Magnitude& magnitude)
    {
        const int count = static_cast<int>(freqs.size());
        Signal32 result(1, count);
        // An empty frequency list gives one channel of no samples, and the write pointer is only
        // taken when there is a sample to write.
        if (count > 0)
        {
            float* out = result.getWritePointer(0);
            for (int i = 0; i < count; ++i)
                out[i] = magnitude(freqs[static_cast<size_t>(i)]);
        }
        return result;
    }

    // |H| = 1 / sqrt(r^n + e r^(n/2) + 1) with r = h^2; e sets the level at h = 1 to cutoffGainDb - 3.01 dB.
    float passMagnitude(float h, float order, float cutoffGainDb)
    {
        const float d = MathEx::fromDecibel(2.0f * cutoffGainDb);
        // At h = 1, r = 1 and the root is sqrt(2 + e) = sqrt(2 / d); with d = 1 (cutoffGainDb = 0)
        // e is 0, giving the plain 1 / sqrt(1 + h^(2n)).
        const float e = 2.0f / d - 2.0f;
        // In double, r^n stays finite where float would overflow: h = 1000 at order 8 gives 1e48.
        const double r = static_cast<double>(h * h);
        const double n = static_cast<double>(order);
        return static_cast<float>(1.0 / std::sqrt(std::pow(r, n) + e * std::pow(r, n / 2.0) + 1.0));
    }

    float lowPass(float f, float cutoff, float order, float cutoffGainDb)
    {
        return passMagnitude(f / cutoff, order, cutoffGainDb);
    }

    float highPass(float f, float cutoff, float order, float cutoffGainDb)
    {
        // A non-positive frequency returns 0 rather than being divided by; the ratio cutoff / f
        // mirrors the low-pass about the cut-off.
        return f <= 0.0f ? 0.0f : passMagnitude(cutoff / f, order, cutoffGainDb);
    }

    // A shelf is 1 + F * (pass response), with the pass response's corner gain chosen so that the
    // shelf reaches cutoffGainDb above its half-way level; a cut is the reciprocal of the boost.
    float shelf(float pass, float gainDb)
    {
        const float F = MathEx::fromDecibel(std::abs(gainDb)) - 1.0f;
        // Pass 1 gives the full gain and pass 0 gives unity; the reciprocal makes a -g dB shelf
        // the mirror image in dB of a +g dB one.
        return gainDb > 0.0f ? 1.0f + F * pass : 1.0f / (1.0f + F * pass);
    }

    float shelfCornerGainDb(float gainDb, float cutoffGainDb)
    {
        const float g = std::abs(gainDb);
        const float F = MathEx::fromDecibel(g) - 1.0f;
        // A 0 dB gain, or a NaN, leaves F not positive, so it is never divided by.
        if (!(F > 0.0f))
            return 0.0f;
        return std::min(48.0f, MathEx::toDecibel((MathEx::fromDecibel(g + cutoffGainDb) - 1.0f) / F));
    }

    float lowShelf(float f, float gainDb, float cutoff, float order, float cutoffGainDb)
    {
        return shelf(lowPass(f, cutoff, order, shelfCornerGainDb(gainDb, cutoffGainDb)), gainDb);
    }

    float highShelf(float f, float gainDb, float cutoff, float order, float cutoffGainDb)
    {
        return shelf(highPass(f, cutoff, order, shelfCornerGainDb(gainDb, cutoffGainDb)), gainDb);
    }

    float bandPass(float f, float centre, float bandwidthOctaves, float order)
    {
        const float B = std::pow(2.0f, bandwidthOctaves);
        const float s = std::sqrt(B) / (B - 1.0f);
        // At f = centre, t is 0 and the gain is 1; at centre / sqrt(B) and centre * sqrt(B), t is
        // 1 and the gain is 1 / sqrt(2), so 1 octave (B = 2) puts those points half an octave
        // either side.
        const float t = std::abs(centre * centre - f * f) * s / (f * centre);
        return 1.0f / std::sqrt(std::pow(t, order) + 1.0f);
    }
} // namespace

Signal32 Butterworth::evaluateLowPassFilter(const std::vector<float>& freqs, float cutoff, float order,
                                            float cutoffGainDb)
{
    return evaluate(freqs, [&](float f) { return lowPass(f, cutoff, order, cutoffGainDb); });
}

Signal32 Butterworth::evaluateHighPassFilter(const std::vector<float>& freqs, float cutoff, float order,
                                             float cutoffGainDb)
{
    return evaluate(freqs, [&](float f) { return highPass(f, cutoff, order, cutoffGainDb); });
}

Signal32 Butterworth::evaluateLowShelfFilter(const std::vector<float>& freqs, float gainDb, float cutoff,
                                             float order, float cutoffGainDb)
{
    return evaluate(freqs, [&](float f) { return lowShelf(f, gainDb, cutoff, order, cutoffGainDb); });
}

Signal32 Butterworth::evaluateHighShelfFilter(const std::vector<float>& freqs, float gainDb, float cutoff,
                                              float order, float cutoffGainDb)
{
    return evaluate(freqs, [&](float f) { return highShelf(f, gainDb, cutoff, order, cutoffGainDb); });
}

Signal32 Butterworth::evaluateTiltFilter(const std::vector<float>& freqs, float gainDb, float cutoff, float order)
{
    return evaluate(freqs, [&](float f) {
        // Below the cut-off the low shelf lifts by gainDb while the high shelf stays near unity;
        // above it the high shelf cuts by gainDb, so the curve runs from +gainDb to -gainDb.
        return lowShelf(f, gainDb, cutoff, order, 0.0f) * highShelf(f, -gainDb, cutoff, order, 0.0f);
    });
}

Signal32 Butterworth::evaluateBandPassFilter(const std::vector<float>& freqs, float centre, float bandwidthOctaves,
                                             float order)
{
    return evaluate(freqs, [&](float f) { return bandPass(f, centre, bandwidthOctaves, order); });
}

Signal32 Butterworth::evaluateBandStopFilter(const std::vector<float>& freqs, float centre, float bandwidthOctaves,
                                             float order)
{
    // The curve is 0 at the centre and about 0.29 at the band edges.
    return evaluate(freqs, [&](float f) { return 1.0f - bandPass(f, centre, bandwidthOctaves, order); });
}

Signal32 Butterworth::evaluatePeakFilter(const std::vector<float>& freqs, float gainDb, float centre,
                                         float bandwidthOctaves, float order)
{
    return evaluate(freqs, [&](float f) { return shelf(bandPass(f, centre, bandwidthOctaves, order), gainDb); });
}

} // namespace zolt::audio
