/*
 * Designs second-order sections from the audio EQ cookbook. Each design gets the cosine and sine
 * of the clamped normalised angle from normalisedAngle, then fills b and a. The three coefficients
 * are left unscaled, so a caller must divide by a[0] or use a filter that takes a0 as it is.
 */
#include "foundation/signals/IirCoefficients.h"

#include <algorithm>
#include <cmath>

namespace zolt::audio
{

namespace
{
    struct Angle
    {
        double cosine;
        double sine;
    };

    // Cut-offs above 0.45 of the sample rate are clamped so the designs stay well away from Nyquist.
    Angle normalisedAngle(double cutoff, double sampleRate)
    {
        // Example: 1000 Hz at 48 kHz gives w = 2 pi * 0.0208, about 0.131 rad; 30 kHz at 48 kHz
        // gives 0.625, which is clamped to 0.45, so w is about 2.83 rad.
        const double w = 2.0 * M_PI * std::min(cutoff / sampleRate, 0.45);
        return { std::cos(w), std::sin(w) };
    }
} // namespace

IirCoefficients IirCoefficients::createLowPass(double cutoff, double sampleRate, double q)
{
    const auto [c, s] = normalisedAngle(cutoff, sampleRate);
    // A q of 1/sqrt(2) gives a Butterworth response.
    const double alpha = s / (2.0 * q);

    IirCoefficients result;
    // The numerator vanishes at z = -1 (b0 - b1 + b2 = 0), and at z = 1 the coefficient sums are
    // 2(1 - c) over 2 - 2c, so the gain is 1 at 0 Hz and 0 at Nyquist.
    result.b = { (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0 };
    result.a = { 1.0 + alpha, -2.0 * c, 1.0 - alpha };
    return result;
}

IirCoefficients IirCoefficients::createLowShelf(double cutoff, double gain, double sampleRate)
{
    const auto [c, s] = normalisedAngle(cutoff, sampleRate);
    // The shelf reaches A squared, which is gain: at z = 1 the numerator sums to 4 A^2 (1 - c) and
    // the denominator to 4 (1 - c).
    const double A = std::sqrt(gain);
    // This is the cookbook's alpha with slope S = 1, where sqrt((A + 1/A)(1/S - 1) + 2) reduces to
    // sqrt(2).
    const double alpha = s * std::sqrt(2.0) / 2.0;
    const double twoSqrtAAlpha = 2.0 * std::sqrt(A) * alpha;

    IirCoefficients result;
    result.b = { A * ((A + 1.0) - (A - 1.0) * c + twoSqrtAAlpha),
                 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                 A * ((A + 1.0) - (A - 1.0) * c - twoSqrtAAlpha) };
    result.a = { (A + 1.0) + (A - 1.0) * c + twoSqrtAAlpha,
                 -2.0 * ((A - 1.0) + (A + 1.0) * c),
                 (A + 1.0) + (A - 1.0) * c - twoSqrtAAlpha };
    return result;
}

IirCoefficients IirCoefficients::createHighShelf(double cutoff, double gain, double sampleRate)
{
    const auto [c, s] = normalisedAngle(cutoff, sampleRate);
    const double A = std::sqrt(gain);
    const double alpha = s * std::sqrt(2.0) / 2.0;
    const double twoSqrtAAlpha = 2.0 * std::sqrt(A) * alpha;

    IirCoefficients result;
    // This mirrors the low shelf with the signs of the cosine terms flipped, so the gain A^2 is
    // reached at z = -1: the alternating sums are 4 A^2 (1 + c) over 4 (1 + c).
    result.b = { A * ((A + 1.0) + (A - 1.0) * c + twoSqrtAAlpha),
                 -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                 A * ((A + 1.0) + (A - 1.0) * c - twoSqrtAAlpha) };
    result.a = { (A + 1.0) - (A - 1.0) * c + twoSqrtAAlpha,
                 2.0 * ((A - 1.0) - (A + 1.0) * c),
                 (A + 1.0) - (A - 1.0) * c - twoSqrtAAlpha };
    return result;
}

} // namespace zolt::audio
