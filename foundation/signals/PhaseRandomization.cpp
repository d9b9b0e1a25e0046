#include "foundation/signals/PhaseRandomization.h"

#include "foundation/signals/HelperThread.h"
#include "foundation/signals/MathEx.h"
#include "foundation/signals/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zolt::audio
{

namespace
{
// The phases settle statistically long before the last pass.
constexpr int numDesignPasses = 128;

using DesignKey = std::tuple<int, double, float, float, int>;

// Designs are the same for the same arguments and cost far more than a copy: every design made while
// the library (the plug-in's module) is loaded is kept (a few per sample rate) and shared. A design under
// way is in the cache too, so that whoever needs it waits for it instead of making it again; a failed one
// leaves the cache before its waiters learn of the failure, so a later call designs anew.
std::mutex designMutex; // constant-initialised and trivially destroyed

std::mutex& designLock()
{
    return designMutex;
}

std::map<DesignKey, std::shared_future<Signal32>>& designs()
{
    static std::map<DesignKey, std::shared_future<Signal32>> cache;
    return cache;
}

// Every bin at magnitude 1, its phase kept: the bin over its magnitude, without going through its angle.
void keepPhasesOnly(std::complex<float>* bins, int numBins)
{
    // Four bins at a time with the same IEEE operations as one at a time, so the result does not depend
    // on the path.
    float* z = reinterpret_cast<float*>(bins);
    int k = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    for (; k + 4 <= numBins; k += 4)
    {
        const __m128 a = _mm_loadu_ps(z + 2 * k);     // re0 im0 re1 im1
        const __m128 b = _mm_loadu_ps(z + 2 * k + 4); // re2 im2 re3 im3
        const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 magnitude = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
        // A bin of no magnitude has the phase 0, as its angle is taken to be.
        const __m128 nonZero = _mm_cmpgt_ps(magnitude, zero);
        const __m128 unitRe = _mm_or_ps(_mm_and_ps(nonZero, _mm_div_ps(re, magnitude)), _mm_andnot_ps(nonZero, one));
        const __m128 unitIm = _mm_and_ps(nonZero, _mm_div_ps(im, magnitude));
        _mm_storeu_ps(z + 2 * k, _mm_unpacklo_ps(unitRe, unitIm));
        _mm_storeu_ps(z + 2 * k + 4, _mm_unpackhi_ps(unitRe, unitIm));
    }
#endif
    for (; k < numBins; ++k)
    {
        const float re = z[2 * k];
        const float im = z[2 * k + 1];
        const float magnitude = std::sqrt(re * re + im * im);
        z[2 * k] = magnitude > 0.0f ? re / magnitude : 1.0f;
        z[2 * k + 1] = magnitude > 0.0f ? im / magnitude : 0.0f;
    }
}

// Runs the design passes on channels [first, end) of x, leaving their last spectra in `spectrum`. Each
// pass forces the spectrum flat and then the time signal under the envelope. The inverse transforms are
// not divided by the size: only the phases of each forward transform count.
void designChannels(Signal32& x, ComplexSignal32& spectrum, const float* envelope, int first, int end)
{
    FourierTransform transform;
    const int designSize = x.getNumSamples();
    for (int c = first; c < end; ++c)
    {
        float* samples = x.getWritePointer(c);
        for (int pass = 0; pass < numDesignPasses; ++pass)
        {
            transform.forwardReal(x, c, spectrum);
            keepPhasesOnly(spectrum.getWritePointer(c), spectrum.getNumSamples());
            transform.inverseRealConsuming(spectrum, c, x);
            for (int i = 0; i < designSize; ++i)
                samples[i] *= envelope[i];
        }
        transform.forwardReal(x, c, spectrum);
    }
}

// designChannels over every channel, the channels shared out between the calling thread and helper threads
// (channels are designed independently of each other, and helpers compute as the caller does).
void designAllChannels(Signal32& x, ComplexSignal32& spectrum, const float* envelope)
{
    const int numChannels = x.getNumChannels();
    const int numThreads = std::max(1, std::min(numChannels, int(std::thread::hardware_concurrency())));

    // The helpers' futures wait for them when they go, also when the caller's share throws (they use x and
    // spectrum); get() rethrows what a helper threw (a failed allocation), as if the caller had designed alone.
    std::vector<std::future<void>> helpers;
    for (int t = 1; t < numThreads; ++t)
    {
        const int first = numChannels * t / numThreads;
        const int end = numChannels * (t + 1) / numThreads;
        helpers.push_back(vlib::runAlongside([&x, &spectrum, envelope, first, end] {
            designChannels(x, spectrum, envelope, first, end);
        }));
    }
    designChannels(x, spectrum, envelope, 0, numChannels / numThreads);
    for (auto& helper : helpers)
        helper.get();
}

// The phases of the design for the key.
Signal32 designPhases(const DesignKey& key)
{
    const auto [numChannels, sampleRate, lengthSeconds, slope, seed] = key;
    const int length = static_cast<int>(static_cast<double>(lengthSeconds) * sampleRate);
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

    ComplexSignal32 spectrum(numChannels, numBins);
    designAllChannels(x, spectrum, e);
    return spectrum.getPhaseSignal();
}

// Makes the design promised for the key, which the cache holds as under way.
void makeDesign(const DesignKey& key, std::promise<Signal32>& promise)
{
    try
    {
        promise.set_value(designPhases(key));
    }
    catch (...)
    {
        {
            std::lock_guard<std::mutex> guard(designLock());
            designs().erase(key);
        }
        promise.set_exception(std::current_exception());
    }
}
} // namespace

PhaseRandomization::DesignAhead PhaseRandomization::designAhead(int numChannels, double sampleRate,
                                                                float lengthSeconds, float slope, int seed)
{
    const DesignKey key { numChannels, sampleRate, lengthSeconds, slope, seed };
    auto promise = std::make_shared<std::promise<Signal32>>();
    {
        std::lock_guard<std::mutex> guard(designLock());
        if (designs().count(key) != 0)
            return {};
        designs().emplace(key, promise->get_future().share());
    }
    return vlib::runAlongside([key, promise] { makeDesign(key, *promise); });
}

void PhaseRandomization::initPhaseDistribution(int numChannels, double sampleRate, float lengthSeconds, float slope,
                                               int seed)
{
    length = static_cast<int>(static_cast<double>(lengthSeconds) * sampleRate);
    const DesignKey key { numChannels, sampleRate, lengthSeconds, slope, seed };
    std::shared_future<Signal32> design;
    std::promise<Signal32> promise;
    bool designHere = false;
    {
        std::lock_guard<std::mutex> guard(designLock());
        const auto found = designs().find(key);
        designHere = found == designs().end();
        design = designHere ? promise.get_future().share() : found->second;
        if (designHere)
            designs().emplace(key, design);
    }
    if (designHere)
        makeDesign(key, promise);

    phases = design.get(); // made here, made before, or waited for; rethrows a failure
    transform.allocate(2 * phases.getNumSamples() - 2, true); // planned here, not by getCoefficients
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
