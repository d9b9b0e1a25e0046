// The reverb engine's periodic pick-up of parameter changes and the rebuild of its early reflections.

#include "engine/Reverberation.h"

#include "engine/ReverberationParameterIds.h"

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
    if (processedTime - lastUpdateTime <= updateInterval || earlyReflectionsUpdater.isUpdatePending())
        return;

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

        if (changed[ids::reverbTime] || changed[ids::roomSize] || changed[ids::bloom]
            || changed[ids::earlyReflectionsBoost] || changed[ids::earlyReflectionsType] || changed[ids::algorithm]
            || anyChanged(changed, ids::inputEqualizer, ids::inputEqualizer + ids::numBandFields - 1)
            || anyChanged(changed, ids::outputEqualizer, ids::outputEqualizer + ids::numBandFields - 1)
            || anyChanged(changed, ids::reverbPanning, ids::earlyReflectionsPanning + ids::numPanningFields - 1))
            postRebuild();

        if (changed[ids::preDelay])
            updatePreDelay();
        if (changed[ids::modulationDepth] || changed[ids::modulationRate])
            setModulation();
        if (changed[ids::dispersion])
            updateDispersionFilter();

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
    // The outgoing reverb keeps sounding for one more block, faded out under the new one; while a preset
    // loads the switch is made at once.
    outgoingLateReverb = ready ? previous : nullptr;

    // Published before the values are copied: a value stored meanwhile either is copied here or is forwarded
    // to the new late reverb by setParameterValue.
    currentLateReverb.store(chosen);
    const int count = getNumOfParameters();
    for (int id = 0; id < count; ++id)
        if (chosen->hasParameter(id) && hasParameter(id))
            chosen->setParameterValue(id, getParameterValue(id), this, false);

    std::atomic_load(&earlyReflections)->setLateReverb(chosen);
}

void Reverberation::postRebuild()
{
    BaseLateReverb* lateReverb = currentLateReverb.load();
    if (isNonRealtime())
    {
        // Offline the rebuild must land in a block that depends on nothing but the audio: this one. What the
        // worker may still deliver from before is of no use any more.
        earlyReflectionsUpdater.cancelPendingJob();
        earlyReflectionsUpdater.discardResult();
        builtEarlyReflections = buildEarlyReflections(lateReverb);
        return;
    }
    // Two pointers: small enough for the job to be stored without allocating.
    earlyReflectionsUpdater.add([this, lateReverb] { return buildEarlyReflections(lateReverb); });
}

std::shared_ptr<EarlyReflections> Reverberation::buildEarlyReflections(BaseLateReverb* lateReverb)
{
    // Runs on the update worker. Parameter values are atomics read straight from the parameter objects; the
    // formats are copied under the main lock, so a format change on another thread is never seen half done.
    auto generator = std::make_shared<EarlyReflections>();
    generator->setLateReverb(lateReverb);
    generator->setMaximumBlockSize(getLongestBlock());
    const std::size_t count = parameters.size();
    for (std::size_t id = 0; id < count; ++id)
    {
        const ProcessorParameter* parameter = parameters[id];
        if (parameter != nullptr && generator->hasParameter(int(id)))
            generator->setParameterValue(int(id), parameter->getAsFloatValue(), this, false);
    }

    AudioFormat input, output;
    {
        std::lock_guard<std::recursive_mutex> lock(processMutex);
        input = inputFormat;
        output = outputFormat;
    }
    generator->setFormat(input, output);
    return generator;
}
} // namespace zolt::audio
