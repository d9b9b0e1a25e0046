// The reverb engine's audio road: direct and threaded processing and the signal path of one block.

#include "engine/Reverberation.h"

#include "engine/ChannelMixing.h"
#include "engine/InputLimits.h"
#include "foundation/DeferredRelease.h"

#include <algorithm>
#include <cmath>

namespace zolt::audio
{
namespace
{
constexpr float silenceThreshold = 2.5e-6f;
} // namespace

Signal32 Reverberation::process(const Signal32& input, bool bypassed)
{
    // A block size below 2 has no half block to hand out: such sizes process directly.
    const int halfBlock = processingBlockSize.load() / 2;
    if (halfBlock < 1 || threadPool == nullptr)
        return processBlock(input, bypassed);

    std::lock_guard<std::recursive_mutex> lock(queueMutex);
    blockInputQueue.add(input);
    while (blockInputQueue.getNumSamples() >= halfBlock)
    {
        Signal32 block = blockInputQueue.get(halfBlock);
        pendingBlocks.push_back(threadPool->add([this, block, bypassed] { return processBlock(block, bypassed); }));
    }

    // The newest job stays on the pool and runs while the host does other work.
    Signal32 firstResult;
    SignalQueue<Signal32> results;
    int numResults = 0;
    while (pendingBlocks.size() >= 2)
    {
        std::future<Signal32> oldest = std::move(pendingBlocks.front());
        pendingBlocks.pop_front();
        Signal32 result = oldest.get(); // a failed job throws here, already off the list
        if (numResults++ == 0)
            firstResult = result;
        results.add(result);
    }
    if (numResults == 1)
        return firstResult;
    if (results.getNumSamples() == 0)
        return Signal32();
    return results.get(int(results.getNumSamples()));
}

Signal32 Reverberation::processBlock(const Signal32& block, bool bypassed)
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    const int n = block.getNumSamples();
    if (! formatAccepted)
        return outputSilence(n);
    // One bad sample from the host must not take the reverb away for good: a sample that is not finite
    // enters as silence, one too large for the arithmetic is limited.
    const Signal32& input = limitInput(block, limitedInput);

    updateState();
    lastBlockLength.store(n, std::memory_order_relaxed);

    const double blockDuration = double(n) / inputFormat.sampleRate;
    processedTime += blockDuration;

    if (bypassed && previousBlockBypassed)
    {
        const Signal32 output = convertChannelFormat(input);
        writeToOutputs(output);
        return output;
    }

    if (freeze.value.load())
        silentInputTime = 0.0f;
    else if (isSilent(input))
        silentInputTime += float(blockDuration);
    else
        silentInputTime = 0.0f;
    if (silentInputTime > preDelay.value.load() / 1000.0f + (reverbTime.value.load() * 4.0f + 1.0f))
        return outputSilence(n);

    inputHistory.add(input);
    inputHistory.advance(n);
    inputHistoryLength = std::min(inputHistoryLength + n, inputHistory.getLength());

    const bool modulated = algorithm.value.load() == ReverbAlgorithm::legacyHall && modulationDepth.value.load() > 0.0f;
    Signal32 late = processLateReverb(modulated ? modulationDelay.process(input) : input);
    // The convolution runs its steps ahead of time in blocks where the late reverb's steps left room.
    const BaseLateReverb* lateReverb = currentLateReverb.load();
    const long long lateWork = lateReverb->getTransformedLengthOfLastBlock();
    const long long meanLateWork = lateReverb->getMeanTransformedLength(n);
    earlyReflections->setWorkDoneElsewhere(lateWork, meanLateWork);
    Signal32 early = earlyReflections->process(input, false);
    if (incomingEarlyReflections != nullptr)
    {
        incomingEarlyReflections->setWorkDoneElsewhere(lateWork, meanLateWork);
        const Signal32 fresh = incomingEarlyReflections->process(input, false);
        swap.apply(early, fresh, earlyBuffer);
        early = earlyBuffer;
    }

    if (preDelay.value.load() > 0.0f)
    {
        late = reverbPreDelay.process(late);
        early = earlyReflectionsPreDelay.process(early);
    }

    if (spread.value.load() < 100.0f)
    {
        const float s = std::clamp(spread.value.load() / 100.0f, 0.0f, 1.0f);
        zolt::audio::applyStereoSpread(early, s, outputFormat, earlySpreadBuffer);
        zolt::audio::applyStereoSpread(late, s, outputFormat, lateSpreadBuffer);
        early = earlySpreadBuffer;
        late = lateSpreadBuffer;
    }

    // Wet sum with smoothed gains, then dispersion, then the dry path; the result lands in outputBuffer. The
    // dispersion filter runs while its response is not the unit impulse, and for the block that crossfades
    // it to the unit impulse: switching it on or off never cuts between the plain and the dispersed sound.
    const bool dispersed = appliedDispersion > 0.0f || dispersionRunning || incomingDispersionFilter != nullptr;
    Signal32& sum = dispersed ? wetBuffer : outputBuffer;
    prepareBuffer(sum, outputFormat.getNumChannels(), n);
    zolt::audio::applySmoothScaling(earlyReflectionsGains, previousEarlyReflectionsGains, early, sum);
    zolt::audio::applySmoothScaling(reverbGains, previousReverbGains, late, sum, true);
    early = Signal32();
    late = Signal32();
    if (dispersed)
        applyDispersion(wetBuffer);
    dispersionRunning = appliedDispersion > 0.0f;
    wetHistory.add(sum);
    wetHistory.advance(n);

    zolt::audio::applySmoothScaling(dryGains, previousDryGains, convertChannelFormat(input), outputBuffer, true);
    if (! isFinite(outputBuffer))
    {
        // The signal path went beyond its arithmetic all the same: it starts afresh, as a reset starts it,
        // and this block comes out silent.
        resetSignalPath(true);
        return outputSilence(n);
    }
    const Signal32 output = outputBuffer;

    writeToOutputs(output);
    trimInputHistory();
    if (swap.advance(n))
        completeSwap();
    takeRebuild();
    if (bypassed)
        resetSignalPath(true);

    previousDryGains = dryGains;
    previousReverbGains = reverbGains;
    previousEarlyReflectionsGains = earlyReflectionsGains;
    previousBlockBypassed = bypassed;
    return output;
}

bool Reverberation::isSilent(const Signal32& input) const
{
    // The absolute peak: a block that stays below zero (a DC offset) is not silence.
    const int n = input.getNumSamples();
    for (int c = 0; c < input.getNumChannels(); ++c)
    {
        const float* samples = input.getReadPointer(c);
        for (int k = 0; k < n; ++k)
            if (std::fabs(samples[k]) > silenceThreshold)
                return false;
    }
    return true;
}

Signal32 Reverberation::outputSilence(int numSamples)
{
    const int numChannels = outputFormat.getNumChannels();
    prepareBuffer(silenceBuffer, numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        vo::setToZero(silenceBuffer.getWritePointer(c), numSamples);
    const Signal32 output = silenceBuffer;
    writeToOutputs(output);
    return output;
}

void Reverberation::takeRebuild()
{
    // One swap at a time: a newer result waits in the worker's slot, or offline in madeOffline.
    if (swap.isActive())
        return;
    Rebuild made;
    if (madeOffline.parts != 0)
        std::swap(made, madeOffline);
    else if (isNonRealtime() || ! updateWorker.takeResult(made))
        return;

    // Made before the formats changed or a render started: dropped (both made everything anew). Made for
    // blocks shorter than the host's longest: asked for again.
    if (made.rebuildGeneration != rebuildGeneration.load())
    {
        release(made);
        return;
    }
    if (made.longestBlock < getLongestBlock())
    {
        release(made);
        postRebuild(0);
        return;
    }
    for (int part = 0; part < numRebuildParts; ++part)
        if ((made.parts & (1u << part)) != 0 && made.request >= partRequests[std::size_t(part)])
            requestedParts &= ~(1u << part);

    randomReverb.setCurves(std::move(made.lateReverbCurves));
    if (made.earlyReflections == nullptr && made.dispersionFilter == nullptr)
        return;

    // The swap starts with the next block; while a preset loads it is made then, without a crossfade.
    const double rate = inputFormat.sampleRate;
    const int settling = ready ? int(swapSettlingTime * rate + 0.5) : 0;
    const int fade = ready ? int(swapFadeTime * rate + 0.5) : 0;
    if (made.earlyReflections != nullptr)
    {
        // The new generator continues from the input so far: the newest samples, as many as its response
        // reaches back.
        incomingEarlyReflections = std::move(made.earlyReflections);
        const int length = std::min(inputHistoryLength, incomingEarlyReflections->getNumOfSamplesInIR());
        if (length > 0)
            incomingEarlyReflections->setDelayLine(inputHistory, -length, length, settling);
    }
    if (made.dispersionFilter != nullptr)
    {
        incomingDispersionFilter = std::move(made.dispersionFilter);
        incomingDispersion = made.dispersion;
        const int reach = std::min(dispersionResponseLength(), wetHistory.getLength());
        incomingDispersionFilter->setDelayLine(wetHistory, -reach, reach, settling);
    }
    swap.start(settling, fade);
    ++numSwaps;
}

void Reverberation::adoptRebuild(Rebuild& made)
{
    if (made.earlyReflections != nullptr)
        DeferredRelease::release(std::atomic_exchange(&earlyReflections, std::move(made.earlyReflections)));
    if (made.dispersionFilter != nullptr)
    {
        DeferredRelease::release(std::exchange(dispersionFilter, std::move(made.dispersionFilter)));
        appliedDispersion = made.dispersion;
        dispersionRunning = false;
    }
    randomReverb.setCurves(std::move(made.lateReverbCurves));
    release(made);
}

void Reverberation::completeSwap()
{
    // The outgoing generator is taken out before it is handed over: handed over first, the releasing thread could
    // drop it before the store let go of it here, which would then destroy it on this thread.
    if (incomingEarlyReflections != nullptr)
    {
        DeferredRelease::release(std::atomic_exchange(&earlyReflections, std::move(incomingEarlyReflections)));
        incomingEarlyReflections = nullptr;
    }
    if (incomingDispersionFilter != nullptr)
    {
        DeferredRelease::release(std::exchange(dispersionFilter, std::move(incomingDispersionFilter)));
        incomingDispersionFilter = nullptr;
        appliedDispersion = incomingDispersion;
        // It ran through the swap: its history is the wet signal's.
        dispersionRunning = true;
    }
}

Signal32 Reverberation::processLateReverb(const Signal32& x)
{
    const Signal32 late = currentLateReverb.load()->process(x, false);
    if (outgoingLateReverb == nullptr)
        return late;

    const Signal32 outgoing = outgoingLateReverb->process(x, false);
    lateReverbFade.apply(outgoing, late, lateBuffer);
    if (lateReverbFade.advance(x.getNumSamples()))
        outgoingLateReverb = nullptr;
    return lateBuffer;
}

void Reverberation::applyDispersion(const Signal32& wet)
{
    const int numChannels = outputFormat.getNumChannels();
    const int n = wet.getNumSamples();
    // A filter at rest holds the unit impulse: the wet signal itself.
    Signal32 dispersed = wet;
    if (appliedDispersion > 0.0f || dispersionRunning)
    {
        if (! dispersionRunning)
        {
            // The filter was skipped while it held the unit impulse (or has just been reset): it continues from the
            // wet signal that passed meanwhile, not from the history of its last run.
            const int reach = std::min(dispersionResponseLength(), wetHistory.getLength());
            dispersionFilter->setDelayLine(wetHistory, -reach, reach);
        }
        dispersed = dispersionFilter->process(wet);
    }

    if (incomingDispersionFilter != nullptr)
    {
        swap.apply(dispersed, incomingDispersionFilter->process(wet), outputBuffer);
        return;
    }
    prepareBuffer(outputBuffer, numChannels, n);
    for (int c = 0; c < numChannels; ++c)
        vo::copy(dispersed.getReadPointer(c), outputBuffer.getWritePointer(c), n);
}

void Reverberation::writeToOutputs(const Signal32& block)
{
    for (std::size_t i = 0; i < levelAnalyzerOutputs.size(); ++i)
        levelAnalyzerOutputs[i]->write(block);
}

void Reverberation::trimInputHistory()
{
    // As much as the longest early reflections reach back, so that any new generator continues exactly.
    inputHistoryLength = std::min(inputHistoryLength, longestEarlyReflections);
}

void Reverberation::reserveInputHistory(int length)
{
    // Room for the longest response any generator can have is made here, so that no new generator makes
    // the ring grow on the audio thread.
    const int longestBlock = std::max(getLongestBlock(), 1);
    const int wanted = std::max(length, longestEarlyReflections) + longestBlock;
    inputHistory.resize(wanted);
    inputHistory.reserve(inputFormat.getNumChannels(), longestBlock);
}

void Reverberation::reserveWorkingStorage()
{
    const int numChannels = std::max(inputFormat.getNumChannels(), outputFormat.getNumChannels());
    const int longestBlock = std::max(getLongestBlock(), 1);
    for (Signal32* buffer : { &limitedInput, &dryBuffer, &earlyBuffer, &lateBuffer, &earlySpreadBuffer,
                              &lateSpreadBuffer, &wetBuffer, &outputBuffer, &silenceBuffer })
        prepareBuffer(*buffer, numChannels, longestBlock);
}
} // namespace zolt::audio
