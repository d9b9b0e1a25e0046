#include "foundation/signals/FractionalDelay.h"

#include "foundation/signals/VectorOperations.h"

#include <algorithm>
#include <cmath>

namespace zolt::audio
{

void FractionalDelay::setFormat(int newNumChannels, double newSampleRate)
{
    numChannels = newNumChannels;
    sampleRate = newSampleRate;
    modulationGenerator.setFormat(numChannels, sampleRate);
    history.clear();
    updateSincFilter();
}

void FractionalDelay::updateSincFilter()
{
    // Windowed sinc of the half-band interpolator: a Hann window over numTaps + 1 points without its zero
    // end points. The even taps interpolate, the centre tap passes the input samples; the other odd taps
    // are zero, and the taps sum to about 2, restoring the level halved by the zero insertion.
    constexpr double pi = 3.1415926535897932384626433832795;
    const int centre = numTaps / 2;
    Signal32 response(1, numTaps);
    float* h = response.getWritePointer(0);
    for (int i = 0; i < numTaps; ++i)
    {
        const float step = static_cast<float>(centre - i) * (1.0f / static_cast<float>(oversamplingFactor));
        const auto x = static_cast<float>(step * pi);
        const double window = 0.5 - 0.5 * std::cos((2 * i + 2) * pi / (numTaps + 1));
        h[i] = x == 0.0f ? 1.0f : static_cast<float>(std::sin(static_cast<double>(x)) * window / x);
    }
    interpolationFilter.setImpulseResponse(response.createMultichannelSignal(numChannels));
}

void FractionalDelay::setDelay(float newDelay, ModulationType type, float newDepth, float newRate, float phase,
                               float newSpread)
{
    delay = newDelay;
    modulationType = type;
    depth = newDepth;
    rate = newRate;
    spread = newSpread;

    const double oversampledRate = oversamplingFactor * sampleRate;
    const float span = 2.0f * depth + delay; // the longest delay asked for, in seconds
    historyLength = static_cast<int>(std::ceil(span * oversampledRate)) + numTaps;
    centreDelay = static_cast<float>(depth * oversampledRate);

    if (type != ModulationType::none)
        modulationGenerator.setModulation(type, 0.0f, rate, centreDelay, phase, spread);
}

void FractionalDelay::reset()
{
    history.clear();
    interpolationFilter.reset();
}

Signal32 FractionalDelay::upsample(const Signal32& x)
{
    const int n = x.getNumSamples();
    Signal32 zeroStuffed(numChannels, oversamplingFactor * n);
    for (int c = 0; c < numChannels; ++c)
        vo::zeroPopulate(x.getReadPointer(c), n, zeroStuffed.getWritePointer(c), oversamplingFactor, 0);
    return interpolationFilter.process(zeroStuffed);
}

Signal32 FractionalDelay::process(const Signal32& x)
{
    const int n = x.getNumSamples();
    const int oversampledLength = oversamplingFactor * n;

    // Keep exactly historyLength samples in front of the new block: silence after a reset, the oldest
    // samples dropped after the history was shortened.
    const auto queued = history.getNumSamples();
    if (queued < historyLength)
        history.add(Signal32(numChannels, static_cast<int>(historyLength - queued), 0.0f));
    else
        history.skip(static_cast<int>(queued - historyLength));

    history.add(upsample(x));
    const Signal32 window = history.peek(historyLength + oversampledLength);
    history.skip(oversampledLength);

    // The current block's sample j sits at historyLength + 2j in the window; reading at 2j + d delays
    // it by historyLength - d oversampled samples.
    Signal32 modulation;
    if (modulationType != ModulationType::none)
        modulation = modulationGenerator.generate(n);

    const double longest = 2.0 * centreDelay;
    Signal32 out(numChannels, n);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* w = window.getReadPointer(c);
        const float* m = modulation.getNumChannels() > c ? modulation.getReadPointer(c) : nullptr;
        float* y = out.getWritePointer(c);
        for (int j = 0; j < n; ++j)
        {
            const double d = std::clamp(centreDelay + (m != nullptr ? static_cast<double>(m[j]) : 0.0), 0.0, longest);
            const double p = oversamplingFactor * j + d;
            const auto i = static_cast<int>(p);
            const auto r = static_cast<float>(p - i);
            y[j] = (1.0f - r) * w[i] + r * w[i + 1];
        }
    }
    return out;
}

} // namespace zolt::audio
