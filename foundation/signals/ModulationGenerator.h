#pragma once

#include "foundation/signals/IirFilter.h"
#include "foundation/signals/NoiseGenerator.h"
#include "foundation/signals/Signal.h"

namespace zolt::audio
{

// Per-channel low-frequency control signals: a sinusoid, low-passed Gaussian noise, a square or a
// triangle wave of a given amplitude (depth) and rate, plus a constant offset. The channels' phases are
// spread over a period by (1 - spread); for the random kind the spread is the channels' correlation.
// Call setFormat before setModulation.
class ModulationGenerator
{
public:
    enum class ModulationType : int
    {
        none = 0,
        sine = 1,
        random = 2,   // Gaussian noise low-passed at the rate
        square = 3,   // +depth for the first half of each period, -depth for the second
        triangle = 4  // -depth at the start of a period, +depth at mid-period
    };

    void setFormat(int numChannels, double sampleRate);

    // Stores the settings and restarts the noise and its smoother; the phase (radians) becomes the
    // running phase of the periodic kinds and, scaled by 2^32, the noise seed. depth >= 0.
    void setModulation(ModulationType type, float offset, float rate, float depth, float phase, float spread);

    // The next n samples of every channel, clamped to [-depth, depth], then offset.
    Signal32 generate(int n);

private:
    double getChannelPhase(int channel) const;
    void writeSine(Signal32& s, int n);
    void writeSquareOrTriangle(Signal32& s, int n);

    ModulationType type = ModulationType::random;
    IirFilter64 smoother;
    // What the smoother was designed for.
    float smootherRate = 0.0f;
    double smootherSampleRate = 0.0;
    NoiseGenerator noise;
    int numChannels = 0;
    double sampleRate = 0.0;
    float offset = 1.0f;
    float depth = 1.0f;
    float rate = 1.0f;
    float spread = 0.0f;
    float phase = 0.0f; // running phase of the periodic kinds, in [0, 2 pi)
};

} // namespace zolt::audio
