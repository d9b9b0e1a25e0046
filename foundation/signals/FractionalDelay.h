#pragma once

#include "foundation/signals/FirFilter.h"
#include "foundation/signals/ModulationGenerator.h"
#include "foundation/signals/Signal.h"
#include "foundation/signals/SignalQueue.h"

namespace zolt::audio
{

// A multichannel delay whose length a modulation source moves on every sample.
//
// The input is up-sampled by two (zero insertion and a 15-tap windowed-sinc interpolator), kept in a
// history of oversampled samples and read once per output sample at the position the modulation gives,
// with linear interpolation between the two neighbouring oversampled samples. The control signal swings
// by at most +-centreDelay oversampled samples around the centre; the delay, in oversampled samples,
// runs from historyLength - 2 * centreDelay to historyLength, plus the interpolator's 7.
//
// Call setFormat, then setDelay, then process; after another setFormat, setDelay again.
class FractionalDelay
{
public:
    using ModulationType = ModulationGenerator::ModulationType;

    // Sets the channel count and sample rate, empties the history and reloads the interpolator.
    void setFormat(int numChannels, double sampleRate);

    // delay: the fixed part in seconds; depth: the swing in seconds (>= 0); rate in Hz; phase and
    // spread as in ModulationGenerator. With type none the delay stays at its centre.
    void setDelay(float delay, ModulationType type, float depth, float rate, float phase, float spread);

    // Empties the history and the interpolator's input; the modulation runs on.
    void reset();

    // The delayed block: numChannels x x's length. x has numChannels channels.
    Signal32 process(const Signal32& x);

    // Zero insertion and interpolation: numChannels x twice x's length.
    Signal32 upsample(const Signal32& x);

private:
    void updateSincFilter();

    int numChannels = 0;
    double sampleRate = 0.0;
    float delay = 0.0f;
    int historyLength = 0; // oversampled samples kept between blocks
    int oversamplingFactor = 2;
    int numTaps = 15;
    SignalQueue<Signal32> history;
    FirFilter interpolationFilter;
    ModulationType modulationType = ModulationType::none;
    float depth = 0.0f;
    float rate = 0.0f;
    float spread = 0.0f;
    float centreDelay = 0.0f; // the depth in oversampled samples
    ModulationGenerator modulationGenerator;
};

} // namespace zolt::audio
