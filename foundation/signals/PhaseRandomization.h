#pragma once

#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/Signal.h"

#include <future>

namespace zolt::audio
{

// Designs multichannel FIR filters with a prescribed magnitude response and a random phase response per
// channel, whose energy is spread over a fixed length under a linearly sloping envelope.
//
// The phases are designed once per format (initPhaseDistribution); afterwards getCoefficients turns any
// magnitude response into coefficients with one inverse transform. A design is made once per process for
// the same arguments and shared by every object that asks for it again.
class PhaseRandomization
{
public:
    // Designs the phases of numChannels filters of trunc(lengthSeconds x sampleRate) taps. The amplitude
    // envelope falls linearly from 1 + 2 x slope to about 1 over the length for a positive slope and
    // rises from 1 to about 1 + 2 x |slope| for a negative one. The same arguments give the same design.
    void initPhaseDistribution(int numChannels, double sampleRate, float lengthSeconds, float slope, int seed);

    // A design started ahead of time on a helper thread (vlib::runAlongside); destroying it waits for the
    // helper.
    using DesignAhead = std::future<void>;

    // Starts the design for these arguments on a helper thread, unless it is made or under way, so that the
    // caller prepares other things meanwhile: initPhaseDistribution with them then waits for it, and rethrows
    // what it failed with. Without a thread to be had, the design is made before this returns.
    [[nodiscard]] static DesignAhead designAhead(int numChannels, double sampleRate, float lengthSeconds, float slope,
                                                 int seed);

    // The coefficients (channels x length) of the filters whose magnitude response, one value per bin
    // from 0 Hz to half the sample rate, is channel 0 of magnitudes; it has getNumOfBins() samples.
    Signal32 getCoefficients(const Signal32& magnitudes);

    // Bins of the design (design size / 2 + 1); 0 before initPhaseDistribution.
    int getNumOfBins() const { return phases.getNumSamples(); }

private:
    int length = 0;
    FourierTransform transform;
    Signal32 phases;
};

} // namespace zolt::audio
