/*
 * Sets up the late reverb base's parameters and computes its equaliser and decay-time curves. Each
 * query reads only parameter values and local objects: it evaluates Butterworth magnitude curves
 * at caller-chosen frequencies and multiplies the enabled ones together. getEqFrequencyResponse
 * feeds createEqualizerImpulseResponse, which turns that magnitude into a centred linear-phase FIR
 * through an inverse real transform. getDecayTimes feeds getLongestDecayTime.
 */
#include "engine/BaseLateReverb.h"

#include "engine/ReverberationParameterSet.h"
#include "foundation/signals/Butterworth.h"
#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/MathEx.h"
#include "foundation/signals/VectorOperations.h"

#include <algorithm>
#include <cmath>

namespace zolt::audio
{

// The three band groups are built in the initialiser list with their family's first id, so their
// members exist before forEachParameter walks them below. Registration runs: reverb time, room
// size, input equaliser, output equaliser, decay bands, then freeze.
BaseLateReverb::BaseLateReverb()
    : inputEqualizer(reverb_parameters::inputEqualizer), outputEqualizer(reverb_parameters::outputEqualizer),
      decayBands(reverb_parameters::decayBands)
{
    reverb_parameters::define(reverbTime, reverb_parameters::reverbTime);
    reverb_parameters::define(roomSize, reverb_parameters::roomSize);
    reverb_parameters::define(freeze, reverb_parameters::freeze);

    registerParameter(reverb_parameters::reverbTime, reverbTime);
    registerParameter(reverb_parameters::roomSize, roomSize);
    const auto add = [this](int id, ProcessorParameter& parameter) { registerParameter(id, parameter); };
    inputEqualizer.forEachParameter(add);
    outputEqualizer.forEachParameter(add);
    decayBands.forEachParameter(add);
    registerParameter(reverb_parameters::freeze, freeze);
}

BaseLateReverb::~BaseLateReverb() = default;

// response starts at 1 for every frequency, so with no band enabled the result is all ones. Each
// enabled band multiplies its curve in. Because the product commutes, grouping the bands by type
// only fixes the order of float rounding.
Signal32 BaseLateReverb::getEqFrequencyResponse(const std::vector<float>& frequencies) const
{
    Signal32 response(1, static_cast<int>(frequencies.size()), 1.0f);
    const auto multiply = [&response](const Signal32& band) { response = response * band; };
    // The slope is divided by 6 to give the filter order: a slope of 24 becomes order 4, and a
    // fractional order such as 43.4 / 6 ≈ 7.24 is passed through unrounded.
    const auto order = [](const TypedProcessorParameter<float>& slope) { return slope.getAsFloatValue() / 6.0f; };
    const auto value = [](const TypedProcessorParameter<float>& p) { return p.getAsFloatValue(); };
    const auto enabled = [](const BoolProcessorParameter& p) { return p.getAsFloatValue() != 0.0f; };

    // Band by band, the output equaliser's before the input equaliser's.
    for (const BandParameters* eq : { &outputEqualizer, &inputEqualizer })
        if (enabled(eq->lowCut.enable))
            multiply(Butterworth::evaluateHighPassFilter(frequencies, value(eq->lowCut.frequency),
                                                         order(eq->lowCut.slope), 0.0f));
    for (const BandParameters* eq : { &outputEqualizer, &inputEqualizer })
        if (enabled(eq->lowShelf.enable))
            multiply(Butterworth::evaluateLowShelfFilter(frequencies, value(eq->lowShelf.level),
                                                         value(eq->lowShelf.frequency), order(eq->lowShelf.slope),
                                                         0.0f));
    for (const BandParameters* eq : { &outputEqualizer, &inputEqualizer })
        if (enabled(eq->peak.enable))
            multiply(Butterworth::evaluatePeakFilter(frequencies, value(eq->peak.level), value(eq->peak.frequency),
                                                     value(eq->peak.bandWidth), order(eq->peak.slope)));
    for (const BandParameters* eq : { &outputEqualizer, &inputEqualizer })
        if (enabled(eq->highShelf.enable))
            multiply(Butterworth::evaluateHighShelfFilter(frequencies, value(eq->highShelf.level),
                                                          value(eq->highShelf.frequency), order(eq->highShelf.slope),
                                                          0.0f));
    for (const BandParameters* eq : { &outputEqualizer, &inputEqualizer })
        if (enabled(eq->highCut.enable))
            multiply(Butterworth::evaluateLowPassFilter(frequencies, value(eq->highCut.frequency),
                                                        order(eq->highCut.slope), 0.0f));
    return response;
}

// times starts at Reverb Time at every frequency, and each enabled decay band scales it by its
// curve. Enable flags are read straight from their atomic values, like the other parameters here.
Signal32 BaseLateReverb::getDecayTimes(const std::vector<float>& frequencies) const
{
    const int n = static_cast<int>(frequencies.size());
    Signal32 times(1, n, reverbTime.getAsFloatValue());

    // A slope in % per octave (the time falls by that fraction per octave) as a filter order, a time in % as dB.
    const auto order = [](const ProcessorParameter& slope) {
        // The fraction of time left after one octave (1 - slope / 100) is converted to dB and
        // divided by -6. A steeper slope therefore gives a larger order, and a slope of 0 gives
        // order 0, which is no fall at all.
        return MathEx::toDecibel(1.0f - slope.getAsFloatValue() / 100.0f) / -6.0f;
    };
    // A level of 100 % gives 0 dB, leaving the time unchanged in that band. A level below 100 %
    // gives a negative gain.
    const auto gain = [](const ProcessorParameter& time) { return MathEx::toDecibel(time.getAsFloatValue() / 100.0f); };
    // This scales times in place sample by sample. Each response must have at least n samples in
    // its first channel.
    const auto multiply = [&](const Signal32& response) {
        float* t = times.getWritePointer(0);
        const float* r = response.getReadPointer(0);
        for (int k = 0; k < n; ++k)
            t[k] *= r[k];
    };

    const auto& bands = decayBands;
    if (bands.lowCut.enable.value.load())
        multiply(Butterworth::evaluateHighPassFilter(frequencies, bands.lowCut.frequency.getAsFloatValue(),
                                                     order(bands.lowCut.slope), 0.0f));
    if (bands.lowShelf.enable.value.load())
        multiply(Butterworth::evaluateLowShelfFilter(frequencies, gain(bands.lowShelf.level),
                                                     bands.lowShelf.frequency.getAsFloatValue(),
                                                     order(bands.lowShelf.slope), 0.0f));
    if (bands.peak.enable.value.load())
        multiply(Butterworth::evaluatePeakFilter(frequencies, gain(bands.peak.level),
                                                 bands.peak.frequency.getAsFloatValue(),
                                                 bands.peak.bandWidth.getAsFloatValue(), order(bands.peak.slope)));
    if (bands.highShelf.enable.value.load())
        multiply(Butterworth::evaluateHighShelfFilter(frequencies, gain(bands.highShelf.level),
                                                      bands.highShelf.frequency.getAsFloatValue(),
                                                      order(bands.highShelf.slope), 0.0f));
    if (bands.highCut.enable.value.load())
        multiply(Butterworth::evaluateLowPassFilter(frequencies, bands.highCut.frequency.getAsFloatValue(),
                                                    order(bands.highCut.slope), 0.0f));
    return times;
}

double BaseLateReverb::getLongestDecayTime() const
{
    // Twelve points per octave from 20 Hz up.
    const double sampleRate = getOutputFormat().sampleRate;
    // At 48 kHz the top is min(20000, 24000) = 20000, so the grid is 20·2^(k/12) for k = 0..119
    // (120 points, the last ≈ 19334 Hz). At 22.05 kHz the top is 11025, which gives 110 points.
    const double top = sampleRate > 0.0 ? std::min(20000.0, sampleRate / 2.0) : 20000.0;
    std::vector<float> frequencies;
    for (double f = 20.0; f <= top; f *= std::pow(2.0, 1.0 / 12.0))
        frequencies.push_back(static_cast<float>(f));
    // The grid is empty only for a positive sample rate below 40 Hz. In that case the unshaped
    // Reverb Time is returned.
    if (frequencies.empty())
        return reverbTime.getAsFloatValue();

    const Signal32 times = getDecayTimes(frequencies);
    // The result is the largest shaped time, which need not equal Reverb Time itself.
    return vo::calcMax(times.getReadPointer(0), times.getNumSamples());
}

// The grid has half + 1 bins from 0 Hz to Nyquist, with bin k at k·rate / length. For example,
// length 1024 at 48 kHz gives 513 points 46.875 Hz apart. A length below 2 makes half 0, and the
// grid then divides by zero.
Signal32 BaseLateReverb::createEqualizerImpulseResponse(int numChannels, int length) const
{
    const int half = length / 2;
    const double sampleRate = getOutputFormat().sampleRate;

    std::vector<float> grid(static_cast<size_t>(half) + 1);
    for (int k = 0; k <= half; ++k)
        grid[static_cast<size_t>(k)] = static_cast<float>(k * sampleRate / (2.0 * half));

    // The inverse transform does not divide by its size: 1/length is that normalisation.
    const Signal32 magnitude = getEqFrequencyResponse(grid) * (1.0f / static_cast<float>(length));

    FourierTransform transform;
    // The spectrum carries magnitude only, so the transform's output is symmetric about sample 0
    // and wraps round the end of the buffer.
    const Signal32 zeroPhase = transform.inverseReal(magnitude.toComplex());

    // Rotate by half the length so the symmetric zero-phase response is centred on sample length / 2.
    Signal32 impulseResponse(1, length);
    const float* source = zeroPhase.getReadPointer(0);
    float* destination = impulseResponse.getWritePointer(0);
    // The upper half (samples half..length-1, the negative-time taps) goes first, then samples
    // 0..half-1 follow. For length 8, source 4..7 lands on 0..3 and source 0..3 lands on 4..7, so
    // tap 0 sits on sample 4.
    vo::copy(source + half, destination, length - half);
    vo::copy(source, destination + half, half);

    return impulseResponse.createMultichannelSignal(numChannels);
}

} // namespace zolt::audio
