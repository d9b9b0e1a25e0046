#pragma once

#include "foundation/signals/Signal.h"

#include <vector>

namespace zolt::audio
{

// Magnitude responses of analogue Butterworth-type filter shapes, evaluated at a list of
// frequencies. Nothing is filtered: the results are gain curves (linear |H|, one channel, one
// sample per frequency) that callers multiply into equaliser and decay curves. Orders are real
// numbers; a low- or high-pass of order n falls by 6n dB per octave. Cut-off gains are in dB.
class Butterworth
{
public:
    static Signal32 evaluateLowPassFilter(const std::vector<float>& freqs, float cutoff, float order,
                                          float cutoffGainDb);
    static Signal32 evaluateHighPassFilter(const std::vector<float>& freqs, float cutoff, float order,
                                           float cutoffGainDb);
    static Signal32 evaluateLowShelfFilter(const std::vector<float>& freqs, float gainDb, float cutoff,
                                           float order, float cutoffGainDb);
    static Signal32 evaluateHighShelfFilter(const std::vector<float>& freqs, float gainDb, float cutoff,
                                            float order, float cutoffGainDb);
    static Signal32 evaluateTiltFilter(const std::vector<float>& freqs, float gainDb, float cutoff, float order);
    static Signal32 evaluateBandPassFilter(const std::vector<float>& freqs, float centre, float bandwidthOctaves,
                                           float order);
    static Signal32 evaluateBandStopFilter(const std::vector<float>& freqs, float centre, float bandwidthOctaves,
                                           float order);
    static Signal32 evaluatePeakFilter(const std::vector<float>& freqs, float gainDb, float centre,
                                       float bandwidthOctaves, float order);
};

} // namespace zolt::audio
