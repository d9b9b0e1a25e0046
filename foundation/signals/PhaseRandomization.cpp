#include "foundation/signals/PhaseRandomization.h"

#include "foundation/signals/MathEx.h"
#include "foundation/signals/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace zolt::audio
{

namespace
{
// Each pass forces the spectrum flat and then the time signal under the envelope; the phases settle
// statistically long before the last pass.
constexpr int numDesignPasses = 128;

using DesignKey = std::tuple<int, double, float, float, int>;

// Designs are the same for the same arguments and cost far more than a copy: every design made while
// the library (the plug-in's module) is loaded is kept (a few per sample rate) and shared.
std::mutex designMutex; // constant-initialised and trivially destroyed

std::mutex& designLock()
{
    return designMutex;
}

std::map<DesignKey, Signal32>& designs()
{
    static std::map<DesignKey, Signal32> cache;
    return cache;
}

/** Every bin of the spectrum at magnitude 1, its phase kept. */
void keepPhasesOnly(ComplexSignal32& spectrum)
{
    for (int c = 0; c < spectrum.getNumChannels(); ++c)
    {
        std::complex<float>* z = spectrum.getWritePointer(c);
        for (int k = 0; k < spectrum.getNumSamples(); ++k)
        {
            const float re = z[k].real();
            const float im = z[k].imag();
            const float magnitude = std::sqrt(re * re + im * im);
            // A bin of no magnitude has the phase 0, as its angle is taken to be.
            z[k] = magnitude > 0.0f ? std::complex<float>(re / magnitude, im / magnitude)
                                    : std::complex<float>(1.0f, 0.0f);
        }
    }
}
} // namespace

void PhaseRandomization::initPhaseDistribution(int numChannels, double sampleRate, float lengthSeconds, float slope,
                                               int seed)
{
    length = static_cast<int>(static_cast<double>(lengthSeconds) * sampleRate);
    const DesignKey key { numChannels, sampleRate, lengthSeconds, slope, seed };
    {
        std::lock_guard<std::mutex> guard(designLock());
        const auto found = designs().find(key);
        if (found != designs().end())
        {
            phases = found->second;
            transform.allocate(2 * phases.getNumSamples() - 2, true); // planned here, not by getCoefficients
            return;
        }
    }

    const int designSize = MathEx::findLargerPowerOfTwo(2 * length);
    const int numBins = designSize / 2 + 1;

    Signal32 envelope(1, designSize, 0.0f);
    float* e = envelope.getWritePointer(0);
    const float start = 1.0f + std::max(2.0f * slope, 0.0f);
    for (int n = 0; n < length; ++n)
        e[n] = start - static_cast<float>(n) * (2.0f * slope) / static_cast<float>(length);

    NoiseGenerator noise;
    noise.initializeGaussian(numChannels, 1.0f, 0.0f, static_cast<unsigned>(seed));
    Signal32 x = noise.generate(designSize);

    // The inverse transforms are not divided by the size: only the phases of each forward transform count.
    // The unit bins are taken as the bin over its magnitude, without going through its angle.
    ComplexSignal32 spectrum(numChannels, numBins);
    for (int pass = 0; pass < numDesignPasses; ++pass)
    {
        transform.forwardReal(x, spectrum);
        keepPhasesOnly(spectrum);
        transform.inverseReal(spectrum, x);
        for (int c = 0; c < numChannels; ++c)
        {
            float* samples = x.getWritePointer(c);
            for (int i = 0; i < designSize; ++i)
                samples[i] *= e[i];
        }
    }
    transform.forwardReal(x, spectrum);
    phases = spectrum.getPhaseSignal();

    std::lock_guard<std::mutex> guard(designLock());
    designs().emplace(key, phases);
}

Signal32 PhaseRandomization::getCoefficients(const Signal32& magnitudes)
{
    const int numChannels = phases.getNumChannels();
    const int numBins = magnitudes.getNumSamples();
    const Signal32 response = numChannels < 2 ? magnitudes.extractChannels(0, 1)
                                              : magnitudes.createMultichannelSignal(numChannels);
    const Signal32 h = transform.inverseReal(ComplexSignal32(response, phases));
    return h.extractSection(0, length) * (1.0f / static_cast<float>(2 * numBins - 2));
}

} // namespace zolt::audio
