#pragma once

#include <vector>

namespace zolt::audio
{

// One recursive transfer function,
// H(z) = (b0 + b1 z^-1 + ... + bN z^-N) / (a0 + a1 z^-1 + ... + aN z^-N),
// with the designs of the second-order sections the reverb needs (audio-EQ-cookbook formulas).
// The coefficients are kept as designed: a0 is not divided out.
class IirCoefficients
{
public:
    std::vector<double> b;
    std::vector<double> a;

    // Order of the transfer function: numerator length minus one.
    int getOrder() const { return static_cast<int>(b.size()) - 1; }

    // Second-order low-pass; the cut-off is clamped to 0.45 of the sample rate.
    static IirCoefficients createLowPass(double cutoff, double sampleRate, double q);

    // Low shelf of slope 1 whose gain (linear amplitude) is reached at 0 Hz.
    static IirCoefficients createLowShelf(double cutoff, double gain, double sampleRate);

    // High shelf of slope 1 whose gain (linear amplitude) is reached at the Nyquist frequency.
    static IirCoefficients createHighShelf(double cutoff, double gain, double sampleRate);
};

} // namespace zolt::audio
