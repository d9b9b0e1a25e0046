// The reverb engine's audio road: direct and threaded processing and the signal path of one block.

#include "engine/Reverberation.h"

#include "engine/ChannelMixing.h"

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

Signal32 Reverberation::processBlock(const Signal32& input, bool bypassed)
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    const int n = input.getNumSamples();
    if (! formatAccepted)
        return outputSilence(n);

    updateState();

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
    earlyReflections->setWorkDoneElsewhere(lateReverb->getTransformedLengthOfLastBlock(),
                                           lateReverb->getMeanTransformedLength(input.getNumSamples()));
    Signal32 early = earlyReflections->process(input, false);
    takeNewEarlyReflections(input, early);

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
    const bool dispersed = appliedDispersion > 0.0f || dispersionRunning;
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
    const Signal32 output = outputBuffer;

    writeToOutputs(output);
    trimInputHistory();
    if (bypassed)
        resetSignalPath(false); // the threaded input queue holds input still to come: it stays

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

void Reverberation::takeNewEarlyReflections(const Signal32& input, Signal32& early)
{
    std::shared_ptr<EarlyReflections> generator;
    std::swap(generator, builtEarlyReflections);
    if (generator == nullptr && ! isNonRealtime())
        earlyReflectionsUpdater.takeResult(generator);
    if (generator == nullptr)
        return;
    // Built for formats that have changed since: dropped.
    if (generator->getInputFormat() != inputFormat || generator->getOutputFormat() != outputFormat)
        return;

    std::atomic_store(&earlyReflections, generator);
    if (! ready)
        return; // a preset is loading: no crossfade, the new generator takes over at the next block

    // The new generator continues from the input that precedes this block: the newest samples before it,
    // as many as its response reaches back. Older ones are of no use to any generator from now on.
    const int n = input.getNumSamples();
    const int before = inputHistoryLength - n;
    const int length = std::min(before, generator->getNumOfSamplesInIR());
    inputHistoryLength = std::max(length, 0) + n;
    if (length > 0)
        generator->setDelayLine(inputHistory, -n - length, length);
    reserveInputHistory(generator->getNumOfSamplesInIR());

    const Signal32 fresh = generator->process(input, false);
    crossfade(early, fresh, earlyBuffer);
    early = earlyBuffer;
}

Signal32 Reverberation::processLateReverb(const Signal32& x)
{
    const Signal32 late = currentLateReverb.load()->process(x, false);
    if (outgoingLateReverb == nullptr)
        return late;

    const Signal32 outgoing = outgoingLateReverb->process(x, false);
    outgoingLateReverb = nullptr;
    crossfade(outgoing, late, lateBuffer);
    return lateBuffer;
}

void Reverberation::applyDispersion(const Signal32& wet)
{
    const int numChannels = outputFormat.getNumChannels();
    const int n = wet.getNumSamples();
    if (! dispersionRunning)
    {
        // The filter was skipped while it held the unit impulse (or has just been reset): it continues from the
        // wet signal that passed meanwhile, not from the history of its last run.
        const int reach = std::min(dispersionResponseLength(), wetHistory.getLength());
        dispersionFilter->setDelayLine(wetHistory, -reach, reach);
    }
    const Signal32 dispersed = dispersionFilter->process(wet);

    if (! pendingDispersionResponse.hasStorage() || pendingDispersionResponse.getNumSamples() == 0)
    {
        prepareBuffer(outputBuffer, numChannels, n);
        for (int c = 0; c < numChannels; ++c)
            vo::copy(dispersed.getReadPointer(c), outputBuffer.getWritePointer(c), n);
        return;
    }

    // The spare filter takes the new response over the wet history of the filter in use: without a crossfade
    // the whole history, this block included; with one, the history before this block, and then this block.
    const Signal32 response = pendingDispersionResponse.createMultichannelSignal(numChannels);
    pendingDispersionResponse = Signal32::empty;
    const auto& history = dispersionFilter->getHistory();
    const int reach = std::max(0, std::min(response.getNumSamples(), history.getLength() - n));
    spareDispersionFilter->setImpulseResponse(response);

    if (! ready)
    {
        spareDispersionFilter->setDelayLine(history, -reach, reach);
        std::swap(dispersionFilter, spareDispersionFilter);
        prepareBuffer(outputBuffer, numChannels, n);
        for (int c = 0; c < numChannels; ++c)
            vo::copy(dispersed.getReadPointer(c), outputBuffer.getWritePointer(c), n);
        return;
    }

    spareDispersionFilter->setDelayLine(history, -reach - n, reach);
    const Signal32 fresh = spareDispersionFilter->process(wet);
    std::swap(dispersionFilter, spareDispersionFilter);
    crossfade(dispersed, fresh, outputBuffer);
}

void Reverberation::writeToOutputs(const Signal32& block)
{
    for (std::size_t i = 0; i < levelAnalyzerOutputs.size(); ++i)
        levelAnalyzerOutputs[i]->write(block);
}

void Reverberation::trimInputHistory()
{
    inputHistoryLength = std::min(inputHistoryLength, earlyReflections->getNumOfSamplesInIR());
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
} // namespace zolt::audio
