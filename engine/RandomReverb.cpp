#include "engine/RandomReverb.h"

#include "engine/ReverberationParameterIds.h"
#include "engine/ReverberationParameterSet.h"
#include "foundation/DeferredRelease.h"
#include "foundation/ValueMapping.h"
#include "foundation/signals/Butterworth.h"
#include "foundation/signals/HelperThread.h"
#include "foundation/signals/MathEx.h"
#include "foundation/signals/WindowFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace zolt::audio
{

namespace ids = reverb_parameters;

// The windows of one frame geometry, one channel each: every channel of a side uses the same window.
struct SpectralWindows
{
    Signal32 analysis;
    Signal32 noise;
    Signal32 synthesis;
};

namespace
{

constexpr double stateUpdateInterval = 0.1; // seconds of processed audio between state updates
constexpr double pi = 3.14159265358979323846;

int roundHalfToEven(double value)
{
    return static_cast<int>(std::nearbyint(value)); // the default rounding mode rounds halves to even
}

bool hasSamples(const Signal32& signal)
{
    return signal.getNumChannels() > 0 && signal.getNumSamples() > 0;
}

bool haveSameShape(const Signal32& a, const Signal32& b)
{
    return a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples();
}

void copySamples(const Signal32& source, Signal32& destination)
{
    for (int c = 0; c < source.getNumChannels(); ++c)
        std::memcpy(destination.getWritePointer(c), source.getReadPointer(c),
                    sizeof(float) * static_cast<std::size_t>(source.getNumSamples()));
}

void zeroSamples(Signal32& signal)
{
    for (int c = 0; c < signal.getNumChannels(); ++c)
        std::fill_n(signal.getWritePointer(c), signal.getNumSamples(), 0.0f);
}

// Gives `state` the shape and samples of `source`, in its own storage when that is large enough.
void restartFrom(const Signal32& source, Signal32& state)
{
    state.ensureDimensions(source.getNumChannels(), source.getNumSamples());
    copySamples(source, state);
}

// The frequency of each bin of a transform of fftSize points at the sample rate.
std::vector<float> getBinFrequencies(double sampleRate, int fftSize)
{
    std::vector<float> frequencies(static_cast<std::size_t>(fftSize / 2 + 1));
    for (std::size_t k = 0; k < frequencies.size(); ++k)
        frequencies[k] = static_cast<float>(static_cast<double>(k) * sampleRate / static_cast<double>(fftSize));
    return frequencies;
}

// Storage for one channel of `capacity` samples under `signal`, which keeps its shape (not its samples).
void reserveSamples(Signal32& signal, int capacity)
{
    const auto& data = signal.getData();
    if (data != nullptr && data->channelCapacity >= 1 && data->sampleCapacity >= capacity)
        return;
    Signal32 storage(1, capacity);
    storage.ensureDimensions(std::min(signal.getNumChannels(), 1), std::min(signal.getNumSamples(), capacity));
    signal = storage;
}

std::mutex frequencyScaleMapsMutex; // constant-initialised and trivially destroyed
std::mutex spectralWindowsMutex;    // as is this one

// The maps from bins to log points and back for a sample rate. They cost thousands of small allocations to
// build and never change, so each geometry is built once while the library (the plug-in's module) is
// loaded, and shared.
std::pair<std::shared_ptr<const MapScale>, std::shared_ptr<const MapScale>>
getFrequencyScaleMaps(double sampleRate, int numBins, int numLogPoints)
{
    using Maps = std::pair<std::shared_ptr<const MapScale>, std::shared_ptr<const MapScale>>;
    static std::map<std::tuple<double, int, int>, Maps> cacheOfLibrary;
    auto* const cache = &cacheOfLibrary;
    std::lock_guard<std::mutex> guard(frequencyScaleMapsMutex);
    const auto key = std::make_tuple(sampleRate, numBins, numLogPoints);
    if (const auto found = cache->find(key); found != cache->end())
        return found->second;

    // Log point i stands for 10^(i/P x log10 F) .. 10^((i+1)/P x log10 F) Hz, F the Nyquist frequency.
    const LogarithmicValueMapping mapping;
    const double nyquist = sampleRate / 2.0;
    const double logNyquist = mapping.forward(nyquist);
    auto toLog = std::make_shared<MapScale>();
    toLog->createInterpolationMap(numBins, numLogPoints,
                                  [&](double p) { return (mapping.inverse(p * logNyquist) - 1.0) / (nyquist - 1.0); });
    auto fromLog = std::make_shared<MapScale>();
    fromLog->createInterpolationMap(numLogPoints, numBins,
                                    [&](double q) { return mapping.forward(1.0 + q * (nyquist - 1.0)) / logNyquist; });
    return cache->emplace(key, Maps(std::move(toLog), std::move(fromLog))).first->second;
}

// The windows of a frame geometry. They never change, so each geometry's are made once while the library
// is loaded, and shared.
std::shared_ptr<const SpectralWindows> getSpectralWindows(int frameSize, int fftSize)
{
    static std::map<std::pair<int, int>, std::shared_ptr<const SpectralWindows>> cacheOfLibrary;
    auto* const cache = &cacheOfLibrary;
    std::lock_guard<std::mutex> guard(spectralWindowsMutex);
    const auto key = std::make_pair(frameSize, fftSize);
    if (const auto found = cache->find(key); found != cache->end())
        return found->second;

    auto windows = std::make_shared<SpectralWindows>();
    // A Hann window of two hops divided by the rising part of the noise window, scaled by 1 / frame: its
    // copies a hop apart add up to a constant, and it undoes the noise window where the frame is used.
    const int halfFrame = frameSize / 2;
    const Signal32 hann = WindowFunctions::generateHanningWindow(1, halfFrame);
    const Signal32 rootHann = WindowFunctions::generateSqrtHanningWindow(1, fftSize);
    const float scale = 1.0f / static_cast<float>(frameSize);
    windows->synthesis = Signal32(1, frameSize, 0.0f);
    {
        float* window = windows->synthesis.getWritePointer(0);
        const float* h = hann.getReadPointer(0);
        const float* r = rootHann.getReadPointer(0);
        for (int i = 0; i < halfFrame; ++i)
            window[i] = (h[i] / r[i]) * scale;
    }
    windows->noise = rootHann;
    windows->analysis = WindowFunctions::generateSqrtHanningWindow(1, frameSize);
    return cache->emplace(key, std::move(windows)).first->second;
}

// Centred convolution of one channel with a symmetric kernel of odd length, the ends extended by their edge
// samples: y[k] = sum over m of kernel[m] x x[k + centre - m], indices clamped to the signal.
void convolveCentred(const std::vector<float>& kernel, const float* x, float* y, int n, Signal32& scratch)
{
    const int length = static_cast<int>(kernel.size());
    const int centre = (length - 1) / 2;
    if (n <= 0)
        return;

    float* padded = scratch.getWritePointer(0);
    std::fill_n(padded, centre, x[0]);
    std::copy_n(x, n, padded + centre);
    std::fill_n(padded + centre + n, length - 1 - centre, x[n - 1]);

    // Tap by tap over the whole signal, so the loops vectorise. The first tap's products are added to zero
    // as the later ones are added to the sum, not stored as they are: a product of -0 gives +0.
    const float* const taps = kernel.data();
    const float first = taps[length - 1];
    for (int k = 0; k < n; ++k)
        y[k] = 0.0f + first * padded[k];
    for (int m = 1; m < length; ++m)
    {
        const float tap = taps[length - 1 - m];
        const float* source = padded + m;
        for (int k = 0; k < n; ++k)
            y[k] += tap * source[k];
    }
}

} // namespace

RandomReverb::RandomReverb() : reverbPanning(ids::reverbPanning)
{
    ids::define(swirl, ids::swirl);
    ids::define(bloom, ids::bloom);
    ids::define(spread, ids::spread);
    registerParameter(ids::swirl, swirl);
    registerParameter(ids::bloom, bloom);
    registerParameter(ids::spread, spread);
    reverbPanning.forEachParameter([this](int id, ProcessorParameter& parameter) { registerParameter(id, parameter); });
    // The kernels of the widest swirl (width 8) and of sharpening: a Swirl change on the audio thread then
    // allocates nothing.
    smoothingKernel.reserve(2 * 8 + 1);
    sharpeningKernel.reserve(3);
}

RandomReverb::~RandomReverb() = default;

void RandomReverb::setNoiseSeed(unsigned int seed)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    noiseSeed = seed;
}

void RandomReverb::restartNoise(unsigned int seed)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    if (numOutputs > 0)
        noiseGenerator.initializeGaussian(numOutputs, std::sqrt(1.0f / static_cast<float>(frameSize)), 0.0f, seed);
}

bool RandomReverb::setFormat(const AudioFormat& input, const AudioFormat& output)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);

    if (!BaseAudioProcessor::setFormat(input, output))
        return false;
    if (input.sampleRate != output.sampleRate || input.speakerIds.empty() || output.speakerIds.empty())
        return false;

    sampleRate = input.sampleRate;
    numInputs = input.getNumChannels();
    numOutputs = output.getNumChannels();
    hopSize = roundHalfToEven(sampleRate * 0.05);
    frameSize = 4 * hopSize;
    fftSize = MathEx::findLargerPowerOfTwo(frameSize);
    numBins = fftSize / 2 + 1;
    numLogPoints = roundHalfToEven(512.0 * std::log10(sampleRate));
    hopTime = static_cast<float>(static_cast<double>(hopSize) / sampleRate);

    // The frequency maps and windows, shared by every instance, take milliseconds to make the first time in a
    // process: a helper makes (or finds) them while the buffers are made.
    auto sharedTables = vlib::runAlongside([sampleRate = sampleRate, numBins = numBins, numLogPoints = numLogPoints,
                                            frameSize = frameSize, fftSize = fftSize] {
        return std::make_pair(getFrequencyScaleMaps(sampleRate, numBins, numLogPoints),
                              getSpectralWindows(frameSize, fftSize));
    });

    restartNoise(noiseSeed ? *noiseSeed : static_cast<unsigned int>(std::rand()));

    overlapAddBuffer = Signal32(numOutputs, frameSize, 0.0f);

    binFrequencies = getBinFrequencies(sampleRate, fftSize);

    // Room for the envelopes on either scale, so that the first frame, which starts them, and a change of
    // scale allocate nothing.
    reserveSamples(magnitudeState, std::max(numBins, numLogPoints));
    reserveSamples(wideMagnitudeState, std::max(numBins, numLogPoints));
    reserveSamples(rescaledState, std::max(numBins, numLogPoints));
    // Room for the widest kernel on either scale.
    kernelScratch = Signal32(1, std::max(numBins, numLogPoints) + 2 * 8 + 1, 0.0f);

    curves = nullptr;
    pendingCurves = nullptr;

    noiseStream = Signal32(numOutputs, fftSize, 0.0f);
    noiseStreamStart = 0;
    noiseStreamLength = 0;
    noiseFrame = Signal32(numOutputs, fftSize, 0.0f);
    for (auto& spectrum : noiseSpectra)
        spectrum = ComplexSignal32(numOutputs, numBins);
    frameSamples = Signal32(std::max(numInputs, numOutputs), fftSize, 0.0f);
    frameSpectrum = ComplexSignal32(std::max(numInputs, numOutputs), numBins);
    outputBlock = Signal32(numOutputs, maximumBlockSize);
    inputMagnitudes = Signal32(1, numBins, 0.0f);
    logMagnitudes = Signal32(1, numLogPoints, 0.0f);
    envelope = Signal32(1, numBins, 0.0f);
    wideEnvelope = Signal32(1, numBins, 0.0f);
    wideNoise.assign(static_cast<std::size_t>(numBins), {});
    inputQueue.configure(numInputs, getQueueCapacity());
    outputQueue.configure(numOutputs, getQueueCapacity());

    // Plan the transform here, not on the audio thread.
    fourierTransform.allocate(fftSize);

    inputIsLfe.assign(static_cast<std::size_t>(numInputs), false);
    outputIsLfe.assign(static_cast<std::size_t>(numOutputs), false);
    outputLeftRight.assign(static_cast<std::size_t>(numOutputs), 0.0f);
    auto geometry = std::make_shared<TailOnsetGeometry>();
    geometry->sampleRate = sampleRate;
    geometry->hopSize = hopSize;
    geometry->frameSize = frameSize;
    geometry->hopTime = hopTime;
    geometry->fftSize = fftSize;
    for (int i = 0; i < numInputs; ++i)
    {
        const SpeakerDescription speaker(input.speakerIds[static_cast<std::size_t>(i)]);
        inputIsLfe[static_cast<std::size_t>(i)] = speaker.lfeCutoff > 0.0f;
        geometry->inputs.push_back({ speaker.x, speaker.y, speaker.z, speaker.lfeCutoff > 0.0f });
    }
    for (int o = 0; o < numOutputs; ++o)
    {
        const SpeakerDescription speaker(output.speakerIds[static_cast<std::size_t>(o)]);
        outputIsLfe[static_cast<std::size_t>(o)] = speaker.lfeCutoff > 0.0f;
        outputLeftRight[static_cast<std::size_t>(o)] = speaker.x;
        geometry->outputs.push_back({ speaker.x, speaker.y, speaker.z, speaker.lfeCutoff > 0.0f });
    }
    geometry->panning.setFormat(output);

    const auto [maps, frameWindows] = sharedTables.get();
    std::tie(toLogScale, fromLogScale) = maps;
    windows = frameWindows;
    geometry->toLogScale = toLogScale;

    reset();
    updateSwirlFilter(swirl.getAsFloatValue());
    std::atomic_store(&tailOnsetGeometry, std::shared_ptr<const TailOnsetGeometry>(std::move(geometry)));

    // The curves are made here rather than in the first block on the audio thread (they cost far more than a
    // short block lasts); the first block still runs a state update, which then has only the changes made
    // since to apply.
    takeChangedFlags();
    adoptCurves(makeCurves(*std::atomic_load(&tailOnsetGeometry), swirl.getAsFloatValue()));
    updateDue = true;
    return true;
}

void RandomReverb::setMaximumBlockSize(int samples)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    maximumBlockSize = std::max(samples, 0);
    if (fftSize > 0)
    {
        inputQueue.setCapacity(getQueueCapacity());
        outputQueue.setCapacity(getQueueCapacity());
        outputBlock.ensureDimensions(numOutputs, maximumBlockSize);
    }
}

int RandomReverb::getQueueCapacity() const
{
    // The input queue holds the hop + frame priming zeros and a block at most, and less once frames are
    // taken; the output queue holds what the delay has not yet given out of the input received, with the
    // block about to be read.
    return hopSize + frameSize + (maximumBlockSize > 0 ? maximumBlockSize : hopSize + frameSize);
}

void RandomReverb::reset()
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);

    zeroSamples(magnitudeState);
    zeroSamples(wideMagnitudeState);
    zeroSamples(overlapAddBuffer);

    inputQueue.clear();
    outputQueue.clear();
    noiseStreamStart = 0;
    noiseStreamLength = 0;

    // The priming zeros fix the delay of the spectral path at hop + frame samples.
    inputQueue.addSilence(hopSize + frameSize);

    noiseSpectraFront = 0;
    numNoiseSpectra = 0;
    noiseStage = noFrame;
    frameStage = noFrame;
    if (fftSize > 0)
        for (int i = 0; i < 3; ++i)
            generateNoiseSpectrum();

    processedTime = 0.0;
    lastUpdateTime = 0.0;
}

int RandomReverb::getMinimumEarlyReflectionLength() const
{
    const auto geometry = std::atomic_load(&tailOnsetGeometry);
    return geometry ? geometry->hopSize + geometry->frameSize : 0;
}

void RandomReverb::updateSwirlFilter(float s)
{
    kernelSwirl = s;
    if (s > 0.0f)
    {
        const double ratio = static_cast<double>(s) / 100.0;
        const float width = static_cast<float>(1.0 + 7.0 * ratio * ratio);
        const int c = static_cast<int>(width);
        smoothingKernel.assign(static_cast<std::size_t>(2 * c + 1), 0.0f);
        smoothingKernel[static_cast<std::size_t>(c)] = 1.0f;
        for (int i = 1; i <= c; ++i)
        {
            const auto tap = static_cast<float>(0.5 + 0.5 * std::cos(static_cast<double>(i) * pi / width));
            smoothingKernel[static_cast<std::size_t>(c - i)] = tap;
            smoothingKernel[static_cast<std::size_t>(c + i)] = tap;
        }
        float sum = 0.0f;
        for (const float tap : smoothingKernel)
            sum += tap;
        for (float& tap : smoothingKernel)
            tap /= sum;
        sharpeningKernel = { 1.0f };
    }
    else
    {
        smoothingKernel = { 1.0f };
        sharpeningKernel = { s / 100.0f, 1.0f - s / 50.0f, s / 100.0f };
    }
}

void RandomReverb::generateNoiseSpectrum()
{
    if (fftSize <= 0 || (noiseStage == noFrame && numNoiseSpectra >= maxNoiseSpectra))
        return;
    do
        runNoiseStage(true);
    while (noiseStage != noFrame);
}

int RandomReverb::runNoiseStage(bool pair)
{
    if (noiseStage == noFrame)
    {
        if (numNoiseSpectra >= maxNoiseSpectra)
            return 0;
        noiseSlot = (noiseSpectraFront + numNoiseSpectra) % maxNoiseSpectra;
        noiseStage = 0;
    }

    if (noiseStage < numOutputs)
    {
        // The stream is a ring of fftSize samples per channel whose oldest sample is at noiseStreamStart: a hop
        // of it is consumed per spectrum without moving the rest. The channels are independent (no
        // correlation): each row continues the generator's stream, channel after channel.
        const int c = noiseStage;
        float* stream = noiseStream.getWritePointer(c);
        if (noiseStreamLength < fftSize)
        {
            const int end = (noiseStreamStart + noiseStreamLength) % fftSize;
            const int missing = fftSize - noiseStreamLength;
            const int beforeWrap = std::min(missing, fftSize - end);
            noiseGenerator.fillVector(stream + end, beforeWrap);
            noiseGenerator.fillVector(stream, missing - beforeWrap);
        }

        const float* window = windows->noise.getReadPointer(0);
        const int beforeWrap = fftSize - noiseStreamStart;
        float* frame = noiseFrame.getWritePointer(c);
        for (int i = 0; i < beforeWrap; ++i)
            frame[i] = stream[noiseStreamStart + i] * window[i];
        for (int i = beforeWrap; i < fftSize; ++i)
            frame[i] = stream[i - beforeWrap] * window[i];

        if (++noiseStage == numOutputs)
        {
            noiseStreamStart = (noiseStreamStart + hopSize) % fftSize;
            noiseStreamLength = fftSize - hopSize;
        }
        transformedInBlock += fftSize / 2;
        return 1;
    }

    const TransformStep transform = takeTransformStep(noiseStage - numOutputs, pair);
    fourierTransform.forwardRealStage(noiseFrame, transform.channel, noiseSpectra[static_cast<std::size_t>(noiseSlot)],
                                      transform.stage);
    noiseStage += transform.steps;
    if (noiseStage == getNumNoiseStages())
    {
        noiseStage = noFrame;
        ++numNoiseSpectra;
    }
    return transform.steps;
}

bool RandomReverb::needsNoiseSpectrum() const
{
    // The next frame needs one spectrum besides the one the frame under way still holds.
    const int held = frameStage != noFrame && frameStage < numTransformStages * numInputs + numSpectralStages ? 1 : 0;
    return noiseStage != noFrame || (numNoiseSpectra - held < 1 && numNoiseSpectra < maxNoiseSpectra);
}

void RandomReverb::takeChangedFlags()
{
    changedFlags.reset();
    const std::size_t count = std::min(parameters.size(), changedFlags.size());
    for (std::size_t id = 0; id < count; ++id)
        if (parameters[id] != nullptr && parameters[id]->changed.exchange(false))
            changedFlags.set(id);
}

void RandomReverb::updateState()
{
    if (processedTime - lastUpdateTime <= stateUpdateInterval && curves != nullptr && !updateDue)
        return;
    updateDue = false;

    // The flags are taken before they are acted on, so a change made meanwhile waits for the next update.
    takeChangedFlags();
    lastUpdateTime = processedTime;
    if (curvesMadeElsewhere)
        return;

    const bool swirlChanged = changedFlags.test(ids::swirl);
    const bool wantsLogDomain = swirl.getAsFloatValue() > 0.0f;
    bool decayChanged = changedFlags.test(ids::reverbTime);
    for (int id = ids::decayBands; id < ids::decayBands + ids::numBandFields; ++id)
        decayChanged = decayChanged || changedFlags.test(static_cast<std::size_t>(id));
    bool equalizerChanged = false;
    for (int id = ids::outputEqualizer; id < ids::inputEqualizer + ids::numBandFields; ++id)
        equalizerChanged = equalizerChanged || changedFlags.test(static_cast<std::size_t>(id));
    if (!swirlChanged && wantsLogDomain == logDomain && !decayChanged && !equalizerChanged && curves != nullptr)
        return;

    // The frame under way was completed before this update: it ends with the state it started with.
    finishFrame();
    if (swirlChanged)
        updateSwirlFilter(swirl.getAsFloatValue());
    if (wantsLogDomain != logDomain || decayChanged || equalizerChanged || curves == nullptr)
        if (const auto geometry = std::atomic_load(&tailOnsetGeometry))
            adoptCurves(makeCurves(*geometry, swirl.getAsFloatValue()));
}

std::shared_ptr<const RandomReverb::Curves> RandomReverb::makeCurves() const
{
    const auto geometry = std::atomic_load(&tailOnsetGeometry);
    return geometry != nullptr ? makeCurves(*geometry, swirl.getAsFloatValue()) : nullptr;
}

std::shared_ptr<const RandomReverb::Curves> RandomReverb::makeCurves(const TailOnsetGeometry& geometry,
                                                                     float swirlValue) const
{
    const std::vector<float> frequencies = getBinFrequencies(geometry.sampleRate, geometry.fftSize);
    auto made = std::make_shared<Curves>();
    made->swirl = swirlValue;
    made->numBins = static_cast<int>(frequencies.size());
    made->feedbackMagnitudes = getFeedbackMagnitudes(frequencies, geometry.hopTime);
    if (swirlValue > 0.0f)
        made->feedbackMagnitudes = geometry.toLogScale->apply(made->feedbackMagnitudes);
    made->equalizerResponse = getEqFrequencyResponse(frequencies);
    return made;
}

void RandomReverb::setCurves(std::shared_ptr<const Curves> newCurves)
{
    if (newCurves == nullptr || newCurves->numBins != numBins)
    {
        DeferredRelease::release(std::move(newCurves));
        return;
    }
    DeferredRelease::release(std::exchange(pendingCurves, std::move(newCurves)));
}

void RandomReverb::adoptCurves(std::shared_ptr<const Curves> newCurves)
{
    if (newCurves == nullptr)
        return;
    if (newCurves->swirl != kernelSwirl)
        updateSwirlFilter(newCurves->swirl);
    const bool wantsLogDomain = newCurves->swirl > 0.0f;
    if (wantsLogDomain != logDomain)
    {
        logDomain = wantsLogDomain;
        if (hasSamples(magnitudeState))
        {
            const MapScale& map = logDomain ? *toLogScale : *fromLogScale;
            rescaledState.ensureDimensions(magnitudeState.getNumChannels(), static_cast<int>(map.getEntries().size()));
            map.apply(magnitudeState, rescaledState);
            std::swap(magnitudeState, rescaledState);
        }
    }
    DeferredRelease::release(std::exchange(curves, std::move(newCurves)));
}

Signal32 RandomReverb::getFeedbackMagnitudes(const std::vector<float>& frequencies) const
{
    return getFeedbackMagnitudes(frequencies, static_cast<float>(static_cast<double>(hopSize) / sampleRate));
}

Signal32 RandomReverb::getFeedbackMagnitudes(const std::vector<float>& frequencies, float hop) const
{
    const int n = static_cast<int>(frequencies.size());
    const float globalTime = reverbTime.getAsFloatValue();
    const Signal32 times = getDecayTimes(frequencies);

    const float inverseGlobalGain = 1.0f / MathEx::reverbTimeToGain(globalTime, hop);
    Signal32 factors(1, n);
    const float* t = times.getReadPointer(0);
    float* r = factors.getWritePointer(0);
    for (int k = 0; k < n; ++k)
        r[k] = MathEx::reverbTimeToGain(t[k], hop) * inverseGlobalGain;
    return factors;
}

Signal32 RandomReverb::process(const Signal32& input, bool /*flag*/)
{
    const int n = input.getNumSamples();
    if (fftSize <= 0)
        return Signal32(getOutputFormat().getNumChannels(), n, 0.0f);

    transformedInBlock = 0;
    updateState();
    processedTime += static_cast<double>(n) / sampleRate;

    inputQueue.add(input);
    while (inputQueue.getNumSamples() >= frameSize)
    {
        finishFrame();
        startFrame();
    }

    // The hop of the frame under way is due within this block: it is finished now.
    if (outputQueue.getNumSamples() < n)
        finishFrame();
    spreadWork(n);

    // The block is reused while the caller no longer holds the previous one (copy on write otherwise).
    outputBlock.ensureDimensions(numOutputs, n);
    outputQueue.get(outputBlock, n);
    return outputBlock;
}

long long RandomReverb::getMeanTransformedLength(int samples) const
{
    // A hop's frame and noise spectrum, each step counted as half a transform.
    if (hopSize <= 0)
        return 0;
    return static_cast<long long>(getNumFrameStages() + getNumNoiseStages()) * (fftSize / 2) * samples / hopSize;
}

void RandomReverb::spreadWork(int blockSize)
{
    if (blockSize <= 0)
        return;
    const auto ceilingOf = [](int count, int calls) { return (count + calls - 1) / std::max(calls, 1); };

    // Blocks of this size left, this one included, before the next frame's input is complete and before the
    // hop of the frame under way is read; the block at either point finishes whatever is left.
    const int untilNextFrame = frameSize - inputQueue.getNumSamples();
    const int blocksBeforeNextFrame = ceilingOf(untilNextFrame, blockSize);
    const int blocksBeforeOutput = (outputQueue.getNumSamples() - blockSize) / blockSize + 1;

    const int frameSteps = frameStage == noFrame ? 0 : getNumFrameStages() - frameStage;
    const int noiseSteps = !needsNoiseSpectrum() ? 0 : getNumNoiseStages() - (noiseStage == noFrame ? 0 : noiseStage);
    const int steps = std::max(ceilingOf(frameSteps, std::min(blocksBeforeNextFrame, blocksBeforeOutput)),
                               ceilingOf(frameSteps + noiseSteps, blocksBeforeNextFrame));

    for (int step = 0; step < steps;)
    {
        // Two stages of a transform that both run now run as one whole transform.
        const bool pair = step + 1 < steps;
        if (frameStage != noFrame)
            step += runFrameStage(pair);
        else if (needsNoiseSpectrum())
            step += runNoiseStage(pair);
        else
            return;
    }
}

RandomReverb::TransformStep RandomReverb::takeTransformStep(int step, bool pair)
{
    const int channel = step / numTransformStages;
    const int stage = step % numTransformStages;
    if (pair && stage == 0)
    {
        transformedInBlock += fftSize;
        return { channel, SplitFourierTransform::bothStages, numTransformStages };
    }
    transformedInBlock += fftSize / 2;
    return { channel, stage, 1 };
}

void RandomReverb::startFrame()
{
    inputQueue.peekWindowed(frameSamples, frameSize, windows->analysis.getReadPointer(0));
    inputQueue.skip(hopSize);

    // The previous frame's transform back wrote beyond frameSize: the padding is made silent again.
    for (int c = 0; c < numInputs; ++c)
    {
        float* frame = frameSamples.getWritePointer(c);
        std::fill(frame + frameSize, frame + fftSize, 0.0f);
    }

    if (numNoiseSpectra == 0)
        generateNoiseSpectrum();

    frameSettings.reverbTime = reverbTime.getAsFloatValue();
    frameSettings.roomSize = roomSize.getAsFloatValue();
    frameSettings.bloom = bloom.getAsFloatValue();
    frameSettings.spread = spread.getAsFloatValue();
    // The curves that came from elsewhere are taken in between frames; the frame reads the swirl its kernels
    // were made for.
    if (pendingCurves != nullptr)
        adoptCurves(std::move(pendingCurves));
    frameSettings.swirl = curvesMadeElsewhere ? kernelSwirl : swirl.getAsFloatValue();
    frameSettings.frozen = freeze.value.load();
    frameStage = 0;
}

int RandomReverb::runFrameStage(bool pair)
{
    const int stage = frameStage;
    if (stage == noFrame)
        return 0;

    const int forwardStages = numTransformStages * numInputs;
    const int spectralStage = stage - forwardStages;
    const int inverseStage = spectralStage - numSpectralStages;
    if (stage < forwardStages)
    {
        const TransformStep transform = takeTransformStep(stage, pair);
        fourierTransform.forwardRealStage(frameSamples, transform.channel, frameSpectrum, transform.stage);
        frameStage += transform.steps;
        return transform.steps;
    }

    if (inverseStage >= 0 && inverseStage < numTransformStages * numOutputs)
    {
        // The row is not read again: the transforms may work in it.
        const TransformStep transform = takeTransformStep(inverseStage, pair);
        fourierTransform.inverseRealConsumingStage(frameSpectrum, transform.channel, frameSamples, transform.stage);
        frameStage += transform.steps;
        return transform.steps;
    }

    transformedInBlock += fftSize / 2;
    if (spectralStage == 0)
    {
        // The spectral pass in eight steps; the input spectrum is read only in this one, so the shaped noise
        // may take its rows.
        measureInputMagnitudes(frameSpectrum);
    }
    else if (spectralStage < numSpectralStages - 1)
    {
        // The fast envelope follows the magnitudes and is mapped to the bins in two halves, then the slow one
        // (only above 100 % spread).
        const int step = spectralStage - 1;
        const bool wide = frameSettings.spread > 100.0f;
        const bool slow = step >= 3;
        if (wide || !slow)
        {
            if (step % 3 == 0)
                followMagnitudes(inputMagnitudes, wide, slow, frameSettings);
            else
                makeEnvelope(slow ? wideEnvelope : envelope, slow, step % 3 - 1, frameSettings);
        }
    }
    else if (spectralStage == numSpectralStages - 1)
    {
        shapeNoise(noiseSpectra[static_cast<std::size_t>(noiseSpectraFront)], frameSpectrum, frameSettings);
        noiseSpectraFront = (noiseSpectraFront + 1) % maxNoiseSpectra;
        --numNoiseSpectra;
    }
    else
    {
        // Overlap-add: only the first two hops of the synthesis window are non-zero. The LFE speaker gets no
        // tail.
        const float* synthesis = windows->synthesis.getReadPointer(0);
        const int used = 2 * hopSize;
        for (int c = 0; c < numOutputs; ++c)
        {
            float* sum = overlapAddBuffer.getWritePointer(c);
            std::memmove(sum, sum + hopSize, sizeof(float) * static_cast<std::size_t>(frameSize - hopSize));
            std::fill_n(sum + frameSize - hopSize, hopSize, 0.0f);
            if (outputIsLfe[static_cast<std::size_t>(c)])
                continue;
            const float* frame = frameSamples.getReadPointer(c);
            for (int i = 0; i < used; ++i)
                sum[i] += frame[i] * synthesis[i];
        }
        outputQueue.add(overlapAddBuffer, hopSize);
        frameStage = noFrame;
        return 1;
    }
    ++frameStage;
    return 1;
}

void RandomReverb::finishFrame()
{
    while (frameStage != noFrame)
        runFrameStage(true);
}

void RandomReverb::measureInputMagnitudes(const ComplexSignal32& input)
{
    // Root-mean-square magnitude over the input channels; an LFE input is left out but counted.
    float* m = inputMagnitudes.getWritePointer(0);
    std::fill_n(m, numBins, 0.0f);
    for (int c = 0; c < numInputs; ++c)
    {
        if (inputIsLfe[static_cast<std::size_t>(c)])
            continue;
        const std::complex<float>* x = input.getReadPointer(c);
        for (int k = 0; k < numBins; ++k)
            m[k] += x[k].real() * x[k].real() + x[k].imag() * x[k].imag();
    }
    const float inverseCount = 1.0f / static_cast<float>(numInputs);
    for (int k = 0; k < numBins; ++k)
        m[k] = std::sqrt(m[k] * inverseCount);
}

void RandomReverb::shapeNoise(const ComplexSignal32& noise, ComplexSignal32& output, const FrameSettings& settings)
{
    const bool wide = settings.spread > 100.0f;

    // The noise keeps its random magnitudes and phases under the envelope.
    const float* e = envelope.getReadPointer(0);
    for (int c = 0; c < numOutputs; ++c)
    {
        const std::complex<float>* source = noise.getReadPointer(c);
        std::complex<float>* y = output.getWritePointer(c);
        for (int k = 0; k < numBins; ++k)
            y[k] = source[k] * e[k];
    }

    if (!wide)
        return;

    // Above 100 % spread, a component of opposite polarity left and right, growing with the gap between the
    // slow and the fast envelope.
    std::fill(wideNoise.begin(), wideNoise.end(), std::complex<float>());
    float totalWeight = 0.0f;
    for (int c = 0; c < numOutputs; ++c)
    {
        const float x = outputLeftRight[static_cast<std::size_t>(c)];
        if (x == 0.0f)
            continue;
        const std::complex<float>* source = noise.getReadPointer(c);
        for (int k = 0; k < numBins; ++k)
            wideNoise[static_cast<std::size_t>(k)] += source[k] * x;
        totalWeight += std::abs(x);
    }
    if (totalWeight <= 0.0f)
        return;

    const float normalisation = 2.0f / totalWeight;
    const float* e2 = wideEnvelope.getReadPointer(0);
    for (int c = 0; c < numOutputs; ++c)
    {
        const float x = outputLeftRight[static_cast<std::size_t>(c)];
        if (x == 0.0f)
            continue;
        std::complex<float>* y = output.getWritePointer(c);
        for (int k = 0; k < numBins; ++k)
            y[k] += wideNoise[static_cast<std::size_t>(k)] * normalisation * ((e2[k] - e[k]) * x);
    }
}

void RandomReverb::smoothLogScale(Signal32& state)
{
    if (smoothingKernel.size() <= 1 && (smoothingKernel.empty() || smoothingKernel.front() == 1.0f))
        return;
    float* points = state.getWritePointer(0);
    const int n = state.getNumSamples();
    // The kernel reads a padded copy, so the result may overwrite its input.
    convolveCentred(smoothingKernel, points, points, n, kernelScratch);
}

void RandomReverb::followMagnitudes(const Signal32& magnitudes, bool wide, bool slow, const FrameSettings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);

    const float time = settings.reverbTime;
    const bool frozen = settings.frozen;
    const float buildUpGain = MathEx::reverbTimeToGain(
        (settings.roomSize / 100.0f) * ((settings.bloom / 100.0f) * 0.8f), hopTime);
    const float decayGain = MathEx::reverbTimeToGain(time, hopTime);

    // The fast envelope's step maps the magnitudes to the log scale; the slow one's, next, reads them there.
    const Signal32* current = &magnitudes;
    if (logDomain)
    {
        if (!slow)
            toLogScale->apply(magnitudes, logMagnitudes);
        current = &logMagnitudes;
    }
    const int n = current->getNumSamples();

    // An envelope that never ran, or whose scale changed, starts at the current input.
    if (!slow && !haveSameShape(magnitudeState, *current))
        restartFrom(*current, magnitudeState);
    if (!slow && !haveSameShape(wideMagnitudeState, *current))
        restartFrom(*current, wideMagnitudeState);
    if (frozen)
        return;

    Signal32& stateSignal = slow ? wideMagnitudeState : magnitudeState;
    const float* v = current->getReadPointer(0);
    const float* feedback = curves->feedbackMagnitudes.getReadPointer(0);
    const float rise = 1.0f - buildUpGain;
    if (logDomain)
        smoothLogScale(stateSignal);
    float* state = stateSignal.getWritePointer(0);

    // Above 100 % spread the fast envelope falls faster and the slow one slower than the reverb time.
    float fall = 1.0f - decayGain;
    if (wide)
    {
        const float f = std::pow(1.1f, std::max((settings.spread - 100.0f) / 50.0f, 0.0f));
        fall = 1.0f - MathEx::reverbTimeToGain(slow ? f * time : time / f, hopTime);
    }
    for (int k = 0; k < n; ++k)
    {
        const float d = v[k] - state[k];
        state[k] = (state[k] + (std::max(d, 0.0f) * rise + std::min(d, 0.0f) * fall)) * feedback[k];
    }
}

void RandomReverb::makeEnvelope(Signal32& envelope, bool slow, int half, const FrameSettings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    const Signal32& stateSignal = slow ? wideMagnitudeState : magnitudeState;
    const int begin = half == 0 ? 0 : numBins / 2;
    const int end = half == 0 ? numBins / 2 : numBins;

    // The decay over one frame of four hops.
    const float decayGain = MathEx::reverbTimeToGain(settings.reverbTime, hopTime);
    const float c = 1.0f - decayGain;
    const float frameDecay = std::pow(1.0f - c, 4.0f);
    const float* equalizer = curves->equalizerResponse.getReadPointer(0);

    if (logDomain)
        fromLogScale->apply(stateSignal, envelope, begin, end - begin);
    else
        std::copy(stateSignal.getReadPointer(0) + begin, stateSignal.getReadPointer(0) + end,
                  envelope.getWritePointer(0) + begin);
    float* e = envelope.getWritePointer(0);
    for (int k = begin; k < end; ++k)
        e[k] = (e[k] * frameDecay) * equalizer[k];

    // Sharpening reads the neighbouring bins: it runs once both halves are there.
    if (!slow && half == 1 && settings.swirl < 0.0f)
    {
        convolveCentred(sharpeningKernel, e, e, numBins, kernelScratch);
        for (int k = 0; k < numBins; ++k)
            e[k] = std::max(e[k], 0.0f);
    }
}

std::vector<Signal32> RandomReverb::getEarlyReflectionsIRs(const std::vector<Signal32>& noiseIRs)
{
    // Sized by the noise the caller built for its own format: a rebuild that overlaps a format change
    // never writes beyond it, and the engine drops its result because the formats no longer match.
    const int length = noiseIRs.empty() ? 0 : noiseIRs.front().getNumSamples();
    std::vector<Signal32> result;
    result.reserve(noiseIRs.size());
    for (const auto& noise : noiseIRs)
        result.emplace_back(noise.getNumChannels(), length, 0.0f);

    const auto geometry = std::atomic_load(&tailOnsetGeometry);
    if (!geometry || length == 0)
        return result;

    const int hop = geometry->hopSize;
    const int frame = geometry->frameSize;
    const double fs = geometry->sampleRate;

    const float room = roomSize.getAsFloatValue();
    const float buildUpGain = MathEx::reverbTimeToGain((room / 100.0f) * ((bloom.getAsFloatValue() / 100.0f) * 0.8f),
                                                       geometry->hopTime);
    Panning panning = geometry->panning;
    const std::vector<float> gains = reverbPanning.getChannelGains(panning, 1.0f);
    const float roomScale = room / 100.0f * 4.0f + 1.0f;
    const float onsetScale = roomScale / 5.0f;
    const int numInputSpeakers = static_cast<int>(geometry->inputs.size());
    const float sampleGain = MathEx::reverbTimeToGain(reverbTime.getAsFloatValue(), static_cast<float>(1.0 / fs));
    const int fadeInLength = roundHalfToEven(static_cast<float>(hop) * roomScale / 5.0f);

    const std::size_t numOutputSpeakers = std::min(result.size(), geometry->outputs.size());
    for (std::size_t o = 0; o < numOutputSpeakers; ++o)
    {
        const SpeakerPosition& out = geometry->outputs[o];
        if (out.isLfe)
            continue;
        const float amplitude = std::sqrt(1.0f / static_cast<float>(frame * numInputSpeakers)) * (2.0f * gains[o])
                                * (1.0f - buildUpGain);
        const int available = std::min(length, noiseIRs[o].getNumSamples());
        const int onsetEnd = std::min(hop + frame, available);
        const int numChannels = std::min(result[o].getNumChannels(), numInputSpeakers);
        for (int i = 0; i < numChannels; ++i)
        {
            const SpeakerPosition& in = geometry->inputs[static_cast<std::size_t>(i)];
            if (in.isLfe)
                continue;

            // The onset: 15 ms per unit of speaker distance plus a fifth of a frame, scaled by room size.
            const float dx = out.x - in.x;
            const float dy = out.y - in.y;
            const float dz = out.z - in.z;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            const int onset = std::max(
                roundHalfToEven((static_cast<double>(distance * 0.015f) * fs + static_cast<double>(frame) * 0.2)
                                * static_cast<double>(onsetScale)),
                0);

            const float* source = noiseIRs[o].getReadPointer(i);
            float* target = result[o].getWritePointer(i);
            double runningGain = 1.0;
            for (int k = onset; k < onsetEnd; ++k)
            {
                target[k] = static_cast<float>(static_cast<double>(source[k] * amplitude) * runningGain);
                runningGain *= sampleGain;
            }

            // Fade-out with the falling half of a Hann window, ending at hop + frame.
            for (int k = frame / 2; k < frame && hop + k < onsetEnd; ++k)
                target[hop + k] *= static_cast<float>(
                    0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(k) / static_cast<double>(frame)));

            // Fade-in over a fifth of a hop per room-scale unit.
            for (int j = 0; j < fadeInLength && onset + j < onsetEnd; ++j)
                target[onset + j] *= static_cast<float>(
                    std::sqrt(0.5 - 0.5 * std::cos(pi * static_cast<double>(j) / static_cast<double>(fadeInLength))));
        }
    }
    return result;
}

} // namespace zolt::audio
