/*
 * Generates one control signal per channel. The signal is either Gaussian noise scaled by depth
 * and low-passed at the rate by a Butterworth smoother, or a sine, square or triangle of amplitude
 * depth. It is then bounded to plus or minus depth and shifted by the offset. The member phase
 * moves on by each block's length, so successive generate calls continue the waveform, and
 * getChannelPhase spreads the channels around it. setFormat must come before setModulation, which
 * designs the noise and smoother from the sample rate.
 */
#include "foundation/signals/ModulationGenerator.h"

#include "foundation/signals/IirCoefficients.h"
#include "foundation/signals/VectorOperations.h"

#include <cmath>
#include <cstdint>

namespace zolt::audio
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double halfPi = 1.5707963267948966192313216916398;
constexpr double pi = 3.1415926535897932384626433832795;
constexpr double butterworthQuality = 0.7071067811865;
} // namespace

void ModulationGenerator::setFormat(int newNumChannels, double newSampleRate)
{
    numChannels = newNumChannels;
    sampleRate = newSampleRate;
}

void ModulationGenerator::setModulation(ModulationType newType, float newOffset, float newRate, float newDepth,
                                        float newPhase, float newSpread)
{
    type = newType;
    offset = newOffset;
    rate = newRate;
    depth = newDepth;
    phase = newPhase;
    spread = newSpread;

    // The deviation makes the low-passed noise swing by about a tenth of the depth, whatever the rate.
    const double deviation = 0.1 * std::sqrt(sampleRate / (2.0 * rate));
    // The phase is mapped onto 2^32 and reduced to its low 32 bits. For example, phase 0.25 gives
    // seed 1073741824.
    const auto seed = static_cast<unsigned>(static_cast<std::uint64_t>(static_cast<std::int64_t>(
        static_cast<double>(phase) * 4294967296.0)));
    noise.initializeGaussian(numChannels, static_cast<float>(deviation), spread, seed);

    // The smoother keeps its memory through a new design of the same shape, so a design for the rate, the sample
    // rate and the channel count it has changes nothing; skipping it keeps a reset on the audio thread from
    // allocating the coefficient lists.
    if (smoother.getNumChannels() != numChannels || smootherRate != rate || smootherSampleRate != sampleRate)
    {
        smoother.setFilter(numChannels, IirCoefficients::createLowPass(rate, sampleRate, butterworthQuality));
        smootherRate = rate;
        smootherSampleRate = sampleRate;
    }
}

Signal32 ModulationGenerator::generate(int n)
{
    Signal32 s;
    if (type == ModulationType::random)
    {
        const Signal32 raw = noise.generate(n) * depth;
        // The noise is smoothed in double precision through the 64-bit filter and then brought
        // back to single precision.
        s = smoother.process(raw.toSignal64()).toSignal32();
    }
    else
    {
        s = Signal32(numChannels, n, 0.0f);
        if (type == ModulationType::sine)
            writeSine(s, n);
        else if (type == ModulationType::square || type == ModulationType::triangle)
            writeSquareOrTriangle(s, n);
    }

    // The Gaussian noise has no bound of its own, so the clipping keeps even the random signal
    // within the depth.
    s = Signal32::bound(s, -depth, depth);

    if (offset != 0.0f)
        for (int c = 0; c < s.getNumChannels(); ++c)
        {
            float* row = s.getWritePointer(c);
            for (int i = 0; i < n; ++i)
                row[i] += offset;
        }

    return s;
}

double ModulationGenerator::getChannelPhase(int channel) const
{
    // For example, with spread 0 and 4 channels, channel 1 starts a quarter cycle (pi / 2) after
    // channel 0; with spread 1 every channel shares the phase.
    return phase + (1.0 - spread) * twoPi * channel / numChannels;
}

void ModulationGenerator::writeSine(Signal32& s, int n)
{
    // A depth of 0 leaves the zeros and does not advance the phase.
    if (depth == 0.0f)
        return;

    const auto relativeFrequency = static_cast<float>(rate / sampleRate);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto start = static_cast<float>(std::fmod(getChannelPhase(c), twoPi));
        vo::generateSinusoidal(depth, relativeFrequency, start, s.getWritePointer(c), n);
    }
    const float cycles = static_cast<float>(n) * rate;
    // The phase moves on by n rate / sampleRate cycles. For example, 480 samples at 1 Hz and 48
    // kHz advance it by about 0.0628 rad.
    phase = static_cast<float>(std::fmod(phase + cycles * twoPi / sampleRate, twoPi));
}

void ModulationGenerator::writeSquareOrTriangle(Signal32& s, int n)
{
    const auto step = static_cast<float>(rate * twoPi / sampleRate);
    for (int c = 0; c < numChannels; ++c)
    {
        float* row = s.getWritePointer(c);
        double p = getChannelPhase(c);
        for (int i = 0; i < n; ++i)
        {
            // On [0, pi) the square is +depth and the triangle rises from -depth to depth; on [pi,
            // 2 pi) the square is -depth and the triangle falls back.
            const double q = std::fmod(p, twoPi);
            if (type == ModulationType::square)
                row[i] = q < pi ? depth : -depth;
            else
                row[i] = static_cast<float>(depth * (q < pi ? q / halfPi - 1.0 : 3.0 - q / halfPi));
            // Stepping from the wrapped value keeps p below 2 pi plus one step.
            p = q + step;
        }
    }
    phase = static_cast<float>(std::fmod(n * static_cast<double>(step) + phase, twoPi));
}

} // namespace zolt::audio
