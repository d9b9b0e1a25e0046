// Formats, reset, the dispersion response and the threaded mode's pending work of the reverb engine.

#include "engine/Reverberation.h"

#include "foundation/DeferredRelease.h"
#include "foundation/signals/HelperThread.h"
#include "foundation/signals/MathEx.h"

#include <algorithm>
#include <cmath>

namespace zolt::audio
{
namespace
{
// Where the late reverb's noise starts after every reset when processing offline.
constexpr unsigned int offlineNoiseSeed = 1;
} // namespace

bool Reverberation::setFormat(const AudioFormat& input, const AudioFormat& output)
{
    // The network's phase design, the longest step of the first preparation in a process, overlaps the rest.
    const auto phaseDesign = FdnReverb::designAhead(input, output);

    // Pending pool jobs need the main lock to finish: waiting for them while holding it would never end.
    clearProcessingQueue();

    std::lock_guard<std::recursive_mutex> lock(processMutex);
    BaseAudioProcessor::setFormat(input, output);
    // What the worker made for the previous formats is of no use, nor are the swaps under way: everything is
    // made anew below.
    ++rebuildGeneration;
    requestedParts = 0;
    release(madeOffline);
    DeferredRelease::release(std::move(incomingEarlyReflections));
    DeferredRelease::release(std::move(incomingDispersionFilter));
    swap.stop();
    outgoingLateReverb = nullptr;
    lateReverbFade.stop();
    formatAccepted = input.sampleRate == output.sampleRate && input.sampleRate >= minimumSampleRate
                     && ! input.speakerIds.empty() && ! output.speakerIds.empty();
    if (! formatAccepted)
        return false;

    modulationDelay.setFormat(input.getNumChannels(), double(float(input.sampleRate)));
    // The early reflections are built from the late reverb they follow: that one first, then them, while
    // the other late reverb, which shares nothing with them, is prepared alongside.
    BaseLateReverb* const followed = currentLateReverb.load();
    BaseLateReverb* const other = followed == &randomReverb ? static_cast<BaseLateReverb*>(&fdnReverb) : &randomReverb;
    followed->setFormat(input, output);
    {
        // On copies of the formats: setFormat may fill in their speaker descriptions.
        auto otherPrepared = vlib::runAlongside([other, input, output] { other->setFormat(input, output); });
        // The dispersion filters make their partitions for the new rate alongside too; the reset below then
        // only reloads the same response.
        auto dispersionPrepared = vlib::runAlongside([this] {
            updateDispersionFilter();
            loadPendingDispersionResponse();
        });
        std::atomic_load(&earlyReflections)->setFormat(input, output);
        otherPrepared.get(); // what a helper threw (a failed allocation) is thrown here
        dispersionPrepared.get();
    }
    longestEarlyReflections = std::atomic_load(&earlyReflections)->getLongestResponseLength(
        input.sampleRate,
        std::max(randomReverb.getMinimumEarlyReflectionLength(), fdnReverb.getMinimumEarlyReflectionLength()));
    panning.setFormat(output);
    // The pre-delay is kept in samples: a new rate needs new lengths.
    updatePreDelay();
    reset();
    return true;
}

void Reverberation::reset()
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    if (formatAccepted)
        resetSignalPath(false);
}

void Reverberation::resetSignalPath(bool fromProcessingThread)
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);

    // A swap under way ends at once: what it brings is current from now on.
    if (swap.isActive())
        completeSwap();
    swap.stop();

    if (isNonRealtime())
    {
        // A render starts over from the settings as they are. What the worker is making or holds would never be
        // taken offline, and a change not yet picked up would swap in during the render: every change is
        // applied here, what it needs is made at once and taken without a swap, and what the worker delivers
        // from before is dropped.
        ++rebuildGeneration;
        updateWorker.cancelPendingJob();
        applyChangedParameters();
        if (requestedParts != 0 && madeOffline.parts == 0)
            madeOffline = makeRebuild(requestedParts, numRequests);
        requestedParts = 0;
        adoptRebuild(madeOffline);
    }
    outgoingLateReverb = nullptr;
    lateReverbFade.stop();

    setModulation();
    // The response for the current amount is made and loaded here; after a bypassed block, on the processing
    // thread, the filter keeps the response it has and is only cleared (a new amount arrives from the worker).
    if (fromProcessingThread)
    {
        dispersionFilter->reset();
    }
    else
    {
        updateDispersionFilter();
        loadPendingDispersionResponse();
    }
    if (isNonRealtime())
        randomReverb.restartNoise(offlineNoiseSeed);
    dispersionRunning = false;
    if (fromProcessingThread)
    {
        wetHistory.silence();
    }
    else
    {
        wetHistory.forget();
        wetHistory.resize(dispersionResponseLength());
        wetHistory.reserve(outputFormat.getNumChannels(), getLongestBlock()); // here rather than on the audio thread
    }
    modulationDelay.reset();
    reverbPreDelay.reset();
    earlyReflectionsPreDelay.reset();
    if (isNonRealtime())
    {
        // The convolution's schedule starts over too, so that its rounding does not depend on what was
        // processed before.
        std::atomic_load(&earlyReflections)->restart();
    }
    else
    {
        std::atomic_load(&earlyReflections)->reset();
    }
    currentLateReverb.load()->reset();

    computeDryGains();
    computeReverbGains();
    computeEarlyReflectionsGains();
    previousDryGains = dryGains;
    previousReverbGains = reverbGains;
    previousEarlyReflectionsGains = earlyReflectionsGains;

    silentInputTime = 0.0f;
    lastUpdateTime = 0.0;
    processedTime = 0.0;
    inputHistoryLength = 0;
    if (fromProcessingThread)
    {
        inputHistory.silence();
    }
    else
    {
        {
            std::lock_guard<std::recursive_mutex> queueLock(queueMutex);
            blockInputQueue.clear();
        }
        inputHistory.forget();
        reserveInputHistory(std::atomic_load(&earlyReflections)->getNumOfSamplesInIR());
        reserveWorkingStorage();
    }
    previousBlockBypassed = false;
}

void Reverberation::setModulation()
{
    const float rate = modulationRate.value.load();
    const float depth = (modulationDepth.value.load() / 100.0f) * (3.0f / rate) / 1000.0f;
    modulationDelay.setDelay(0.0f, FractionalDelay::ModulationType::random, depth, rate, 0.0f, 0.0f);
}

void Reverberation::updatePreDelay()
{
    const int samples = int(double(preDelay.value.load()) * inputFormat.sampleRate / 1000.0);
    reverbPreDelay.setDelay(samples);
    earlyReflectionsPreDelay.setDelay(samples);
}

void Reverberation::updateDispersionFilter()
{
    appliedDispersion = dispersion.value.load();
    pendingDispersionResponse = makeDispersionResponse(appliedDispersion, inputFormat.sampleRate);
}

Signal32 Reverberation::makeDispersionResponse(float dispersionPercent, double sampleRate)
{
    // An all-pass whose group delay falls logarithmically with frequency, from n * Dispersion / 100 samples
    // at the lowest bin to none at the highest: unit magnitude, phase summed from log steps.
    const int n = MathEx::findLargerPowerOfTwo(int(sampleRate / 25.0));
    const int numBins = n / 2 + 1;
    const double k = 2.0 * M_PI * double(dispersionPercent) / (-100.0 * std::log(1.0 / double(numBins)));

    Signal32 magnitudes(1, numBins, 1.0f / float(n));
    Signal32 phases(1, numBins);
    float* phase = phases.getWritePointer(0);
    double accumulated = 0.0;
    for (int i = 0; i < numBins; ++i)
    {
        phase[i] = float(accumulated);
        accumulated += k * double(std::log(float(i + 1) / float(numBins)));
    }
    return FourierTransform().inverseReal(ComplexSignal32(magnitudes, phases));
}

int Reverberation::dispersionResponseLength() const
{
    return MathEx::findLargerPowerOfTwo(int(inputFormat.sampleRate / 25.0));
}

void Reverberation::loadPendingDispersionResponse()
{
    const Signal32 response = pendingDispersionResponse.createMultichannelSignal(outputFormat.getNumChannels());
    dispersionFilter->setImpulseResponse(response);
    dispersionFilter->reset();
    pendingDispersionResponse = Signal32::empty;
}

void Reverberation::clearProcessingQueue()
{
    {
        std::lock_guard<std::recursive_mutex> lock(queueMutex);
        while (! pendingBlocks.empty())
        {
            std::future<Signal32>& job = pendingBlocks.front();
            if (job.valid())
            {
                try
                {
                    job.get();
                }
                catch (...)
                {
                    // A failed block is dropped like any other.
                }
            }
            pendingBlocks.pop_front();
        }
    }
    updateWorker.cancelPendingJob();
    updateWorker.discardResult();
}

void Reverberation::computeDryGains()
{
    const float level = dryMute.value.load() ? 0.0f : MathEx::fromDecibel(dryLevel.value.load());
    dryPanning.getChannelGains(panning, level, dryGains);
}

void Reverberation::computeReverbGains()
{
    const float level = reverbMute.value.load() ? 0.0f : MathEx::fromDecibel(reverbLevel.value.load());
    reverbPanning.getChannelGains(panning, level, reverbGains);
}

void Reverberation::computeEarlyReflectionsGains()
{
    // The early reflections follow the reverb's level and position; their own boost and panning act inside
    // the generator.
    const bool muted = earlyReflectionsMute.value.load() || freeze.value.load();
    const float level = muted ? 0.0f : MathEx::fromDecibel(reverbLevel.value.load());
    reverbPanning.getChannelGains(panning, level, earlyReflectionsGains);
}
} // namespace zolt::audio
