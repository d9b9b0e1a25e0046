#include "foundation/signals/PhaseRandomization.h"

#include "foundation/signals/MathEx.h"
#include "foundation/signals/NoiseGenerator.h"

#include <algorithm>

namespace zolt::audio
{

namespace
{
// Each pass forces the spectrum flat and then the time signal under the envelope; the phases settle
// statistically long before the last pass.
constexpr int numDesignPasses = 128;
} // namespace

void PhaseRandomization::initPhaseDistribution(int numChannels, double sampleRate, float lengthSeconds, float slope,
                                               int seed)
{
    length = static_cast<int>(static_cast<double>(lengthSeconds) * sampleRate);
    const int designSize = MathEx::findLargerPowerOfTwo(2 * length);
    const int numBins = designSize / 2 + 1;

    Signal32 envelope(1, designSize, 0.0f);
    float* e = envelope.getWritePointer(0);
    const float start = 1.0f + std::max(2.0f * slope, 0.0f);
    for (int n = 0; n < length; ++n)
        e[n] = start - static_cast<float>(n) * (2.0f * slope) / static_cast<float>(length);
    envelope = envelope.createMultichannelSignal(numChannels);

    NoiseGenerator noise;
    noise.initializeGaussian(numChannels, 1.0f, 0.0f, static_cast<unsigned>(seed));
    Signal32 x = noise.generate(designSize);

    // The inverse transforms are not divided by the size: only the phases of each forward transform count.
    const Signal32 ones(numChannels, numBins, 1.0f);
    for (int pass = 0; pass < numDesignPasses; ++pass)
    {
        const ComplexSignal32 flat(ones, transform.forwardReal(x).getPhaseSignal());
        x = transform.inverseReal(flat) * envelope;
    }
    phases = transform.forwardReal(x).getPhaseSignal();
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
