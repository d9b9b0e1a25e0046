// The reverb engine's periodic pick-up of parameter changes and what its update worker makes for them.

#include "engine/Reverberation.h"

#include "engine/ReverberationParameterIds.h"
#include "foundation/DeferredRelease.h"
#include "foundation/signals/VectorLibrary.h"

namespace zolt::audio
{
namespace ids = reverb_parameters;

namespace
{
constexpr double updateInterval = 0.1; // seconds of processed audio
} // namespace

bool Reverberation::anyChanged(const ChangedFlags& changed, int first, int last) const
{
    for (int id = first; id <= last && id < int(changed.size()); ++id)
        if (changed[std::size_t(id)])
            return true;
    return false;
}

void Reverberation::updateState()
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    if (processedTime - lastUpdateTime <= updateInterval || updateWorker.isUpdatePending())
        return;
    applyChangedParameters();
}

void Reverberation::applyChangedParameters()
{
    // Each flag is cleared in the same step that reads it: a change arriving while the update runs sets its
    // flag again and is applied next time.
    ChangedFlags changed;
    const std::size_t count = std::min(parameters.size(), changed.size());
    for (std::size_t id = 0; id < count; ++id)
        if (parameters[id] != nullptr && parameters[id]->changed.exchange(false))
            changed.set(id);

    try
    {
        if (changed[ids::algorithm])
            switchLateReverb();

        const bool equalizerChanged =
            anyChanged(changed, ids::inputEqualizer, ids::inputEqualizer + ids::numBandFields - 1)
            || anyChanged(changed, ids::outputEqualizer, ids::outputEqualizer + ids::numBandFields - 1);
        unsigned parts = 0;
        if (changed[ids::reverbTime] || changed[ids::roomSize] || changed[ids::bloom]
            || changed[ids::earlyReflectionsBoost] || changed[ids::earlyReflectionsType] || changed[ids::algorithm]
            || equalizerChanged
            || anyChanged(changed, ids::reverbPanning, ids::earlyReflectionsPanning + ids::numPanningFields - 1))
            parts |= earlyReflectionsPart;
        if (changed[ids::dispersion])
            parts |= dispersionPart;
        // The spectral reverb's decay per bin, its equaliser and the scale its swirl works on; a late reverb
        // that has just become current has the engine's values, which its curves may not follow yet.
        if (changed[ids::reverbTime] || changed[ids::swirl] || changed[ids::algorithm] || equalizerChanged
            || anyChanged(changed, ids::decayBands, ids::decayBands + ids::numBandFields - 1))
            parts |= lateReverbCurvesPart;
        if (parts != 0)
            postRebuild(parts);

        if (changed[ids::preDelay])
            updatePreDelay();
        if (changed[ids::modulationDepth] || changed[ids::modulationRate])
            setModulation();

        const bool reverbPanningChanged =
            anyChanged(changed, ids::reverbPanning, ids::reverbPanning + ids::numPanningFields - 1);
        if (changed[ids::dryLevel] || changed[ids::dryMute]
            || anyChanged(changed, ids::dryPanning, ids::dryPanning + ids::numPanningFields - 1))
            computeDryGains();
        if (changed[ids::reverbLevel] || changed[ids::reverbMute] || reverbPanningChanged)
            computeReverbGains();
        if (changed[ids::reverbLevel] || changed[ids::earlyReflectionsMute] || changed[ids::freeze]
            || reverbPanningChanged)
            computeEarlyReflectionsGains();
    }
    catch (...)
    {
        // Nothing is lost: the next update does the work again.
        for (std::size_t id = 0; id < count; ++id)
            if (changed[id])
                parameters[id]->changed.store(true);
        throw;
    }

    lastUpdateTime = processedTime;
}

void Reverberation::switchLateReverb()
{
    BaseLateReverb* chosen = algorithm.value.load() == ReverbAlgorithm::legacyHall
                                 ? static_cast<BaseLateReverb*>(&fdnReverb)
                                 : static_cast<BaseLateReverb*>(&randomReverb);
    BaseLateReverb* const previous = currentLateReverb.load();
    if (chosen == previous)
        return;
    chosen->reset();
    // The outgoing reverb keeps sounding for the fade, faded out under the new one; while a preset loads the
    // switch is made at once.
    outgoingLateReverb = ready ? previous : nullptr;
    if (ready)
        lateReverbFade.start(0, int(swapFadeTime * inputFormat.sampleRate + 0.5));
    else
        lateReverbFade.stop();

    // Published before the values are copied: a value stored meanwhile either is copied here or is forwarded
    // to the new late reverb by setParameterValue.
    currentLateReverb.store(chosen);
    const int count = getNumOfParameters();
    for (int id = 0; id < count; ++id)
        if (chosen->hasParameter(id) && hasParameter(id))
            chosen->setParameterValue(id, getParameterValue(id), this, false);

    std::atomic_load(&earlyReflections)->setLateReverb(chosen);
}

void Reverberation::postRebuild(unsigned parts)
{
    ++numRequests;
    for (int part = 0; part < numRebuildParts; ++part)
        if ((parts & (1u << part)) != 0)
            partRequests[std::size_t(part)] = numRequests;
    requestedParts |= parts;
    if (isNonRealtime())
    {
        // Offline the rebuild must land in a block that depends on nothing but the audio: this one. What the
        // worker may still deliver from before is of no use any more.
        updateWorker.cancelPendingJob();
        updateWorker.discardResult();
        release(madeOffline);
        madeOffline = makeRebuild(requestedParts, numRequests);
        return;
    }
    // A pointer, the parts and the request: small enough for the job to be stored without allocating.
    updateWorker.add([this, wanted = requestedParts, request = numRequests] { return makeRebuild(wanted, request); });
}

Reverberation::Rebuild Reverberation::makeRebuild(unsigned parts, int request)
{
    // Fresh memory is made present here, where a page fault costs nothing that a block waits for.
    const vlib::ScopedPrefault prefault(! isNonRealtime());

    // Parameter values are atomics read straight from the parameter objects; the formats are copied under the
    // main lock, so a format change on another thread is never seen half done.
    Rebuild made;
    made.parts = parts;
    made.request = request;
    AudioFormat input, output;
    {
        std::lock_guard<std::recursive_mutex> lock(processMutex);
        input = inputFormat;
        output = outputFormat;
        made.rebuildGeneration = rebuildGeneration.load();
        made.longestBlock = getLongestBlock();
    }
    BaseLateReverb* const lateReverb = currentLateReverb.load();
    if ((parts & earlyReflectionsPart) != 0)
        made.earlyReflections = buildEarlyReflections(lateReverb, input, output, made.longestBlock);
    if ((parts & dispersionPart) != 0)
    {
        made.dispersion = dispersion.value.load();
        made.dispersionFilter =
            makeDispersionFilter(made.dispersion, input.sampleRate, output.getNumChannels(), made.longestBlock);
    }
    if ((parts & lateReverbCurvesPart) != 0 && lateReverb == &randomReverb)
        made.lateReverbCurves = randomReverb.makeCurves();

    // A convolution's first block takes the partition for its length and first touches its buffers: that is
    // done here, on a silent block of the length the host uses. The swap then gives each its history anew.
    const int blockLength = lastBlockLength.load(std::memory_order_relaxed);
    if (blockLength > 0 && ! isNonRealtime())
    {
        if (made.earlyReflections != nullptr)
            made.earlyReflections->process(Signal32(input.getNumChannels(), blockLength, 0.0f), false);
        if (made.dispersionFilter != nullptr)
            made.dispersionFilter->process(Signal32(output.getNumChannels(), blockLength, 0.0f));
    }
    return made;
}

std::shared_ptr<EarlyReflections> Reverberation::buildEarlyReflections(BaseLateReverb* lateReverb,
                                                                        const AudioFormat& input,
                                                                        const AudioFormat& output, int longestBlock)
{
    auto generator = std::make_shared<EarlyReflections>();
    generator->setLateReverb(lateReverb);
    generator->setMaximumBlockSize(longestBlock);
    const std::size_t count = parameters.size();
    for (std::size_t id = 0; id < count; ++id)
    {
        const ProcessorParameter* parameter = parameters[id];
        if (parameter != nullptr && generator->hasParameter(int(id)))
            generator->setParameterValue(int(id), parameter->getAsFloatValue(), this, false);
    }
    generator->setFormat(input, output);
    return generator;
}

std::shared_ptr<FirFilter> Reverberation::makeDispersionFilter(float dispersionPercent, double sampleRate,
                                                               int numChannels, int longestBlock)
{
    auto filter = std::make_shared<FirFilter>();
    filter->prepare(longestBlock);
    filter->setImpulseResponse(makeDispersionResponse(dispersionPercent, sampleRate).createMultichannelSignal(numChannels));
    return filter;
}

void Reverberation::release(Rebuild& made)
{
    DeferredRelease::release(std::move(made.earlyReflections));
    DeferredRelease::release(std::move(made.dispersionFilter));
    DeferredRelease::release(std::move(made.lateReverbCurves));
    made.parts = 0;
}
} // namespace zolt::audio
