#include "engine/Reverberation.h"

#include "engine/ChannelMixing.h"
#include "engine/ReverberationParameterIds.h"
#include "engine/ReverberationParameterSet.h"
#include "foundation/DeferredRelease.h"

#include <algorithm>
#include <limits>

namespace zolt::audio
{
namespace ids = reverb_parameters;

Reverberation::Reverberation(bool fullParameterSet)
    : dispersionFilter(std::make_shared<FirFilter>()),
      inputEqualizer(ids::inputEqualizer),
      outputEqualizer(ids::outputEqualizer),
      decayBands(ids::decayBands),
      dryPanning(ids::dryPanning),
      reverbPanning(ids::reverbPanning),
      earlyReflectionsPanning(ids::earlyReflectionsPanning)
{
    defineParameters(fullParameterSet);

    planTransformsAhead();
    DeferredRelease::prepare();
    // Its per-bin curves come from the update worker with the rest of what a change needs.
    randomReverb.setCurvesMadeElsewhere(true);
    currentLateReverb.store(&randomReverb);
    auto initial = std::make_shared<EarlyReflections>();
    initial->setLateReverb(&randomReverb);
    for (std::size_t id = 0; id < earlyReflectionsParameters.size(); ++id)
        earlyReflectionsParameters[id] = initial->hasParameter(int(id));
    std::atomic_store(&earlyReflections, initial);
    previousBlockBypassed = false;
}

void Reverberation::planTransformsAhead()
{
    // In the order preparation needs them: the spectral reverb's frames (the length of the network's design
    // too) and their halves; then, while the early reflections are built, their equaliser response and the
    // partitions of the filter that colours their noise, which the network's post-equaliser (with the pieces
    // it splits a host block of 512 samples into) and the dispersion filter share; last the longest
    // partitions of the early reflections' convolution.
    vlib::RealFft<float>::planAhead({ 16384, 8192, 2048, 128, 256, 512, 1024, 64, 4096 });
}

Reverberation::~Reverberation()
{
    // The pool's jobs and the worker's rebuild read the late reverbs, the formats and the parameters:
    // neither may run once members start to go.
    clearProcessingQueue();
    updateWorker.stop();
}

void Reverberation::defineParameters(bool fullParameterSet)
{
    auto add = [this, fullParameterSet](auto& parameter, int id) {
        ids::define(parameter, id, fullParameterSet);
        registerParameter(id, parameter);
    };
    add(dryLevel, ids::dryLevel);
    add(dryMute, ids::dryMute);
    add(reverbLevel, ids::reverbLevel);
    add(reverbMute, ids::reverbMute);
    add(reverbTime, ids::reverbTime);
    add(earlyReflectionsMute, ids::earlyReflectionsMute);
    add(roomSize, ids::roomSize);
    add(spread, ids::spread);
    add(preDelay, ids::preDelay);
    add(modulationRate, ids::modulationRate);
    add(modulationDepth, ids::modulationDepth);
    add(earlyReflectionsBoost, ids::earlyReflectionsBoost);
    add(earlyReflectionsType, ids::earlyReflectionsType);
    add(algorithm, ids::algorithm);
    add(bloom, ids::bloom);
    add(swirl, ids::swirl);
    add(dispersion, ids::dispersion);
    add(freeze, ids::freeze);

    auto registerAll = [this](int id, ProcessorParameter& parameter) { registerParameter(id, parameter); };
    outputEqualizer.forEachParameter(registerAll);
    decayBands.forEachParameter(registerAll);
    if (fullParameterSet)
    {
        // The reduced set keeps these at their defaults, outside the parameter list.
        inputEqualizer.forEachParameter(registerAll);
        dryPanning.forEachParameter(registerAll);
        reverbPanning.forEachParameter(registerAll);
        earlyReflectionsPanning.forEachParameter(registerAll);
    }
}

ProcessingInfo Reverberation::getProcessingInfo()
{
    ProcessingInfo info;
    const int blockSize = processingBlockSize.load();
    info.outputDelay = blockSize / 2 >= 1 ? blockSize : 0;
    info.latency = 0;
    info.sampleRateRatio = 1.0;
    return info;
}

bool Reverberation::allowChannelCountChange()
{
    return true;
}

std::string Reverberation::getName()
{
    return "Tamberlyn 2";
}

double Reverberation::getTailLengthSeconds()
{
    if (freeze.value.load())
        return std::numeric_limits<double>::infinity();
    const auto generator = std::atomic_load(&earlyReflections);
    const double rate = inputFormat.sampleRate;
    const double early = rate > 0.0 ? double(generator->getNumOfSamplesInIR()) / rate : 0.0;
    return double(preDelay.value.load()) / 1000.0 + early + currentLateReverb.load()->getLongestDecayTime();
}

std::shared_ptr<EarlyReflections> Reverberation::getEarlyReflections() const
{
    return std::atomic_load(&earlyReflections);
}

void Reverberation::setParameterValue(int id, float value, void* source, bool notify)
{
    BaseAudioProcessor::setParameterValue(id, value, source, notify);

    // A shared reference keeps the generator alive should the processing thread swap it meanwhile. The late
    // reverb is read after the engine stored the value: a late reverb that becomes current later copies it.
    if (id >= 0 && std::size_t(id) < earlyReflectionsParameters.size() && earlyReflectionsParameters[std::size_t(id)])
        if (const auto generator = std::atomic_load(&earlyReflections); generator != nullptr)
            generator->setParameterValue(id, value, this, false);
    if (BaseLateReverb* lateReverb = currentLateReverb.load(); lateReverb != nullptr && lateReverb->hasParameter(id))
        lateReverb->setParameterValue(id, value, this, false);
}

void Reverberation::addLevelAnalyzerOutput(BaseAudioWriter* writer)
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    levelAnalyzerOutputs.push_back(writer);
}

void Reverberation::removeLevelAnalyzerOutput(BaseAudioWriter* writer)
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    levelAnalyzerOutputs.erase(std::remove(levelAnalyzerOutputs.begin(), levelAnalyzerOutputs.end(), writer),
                               levelAnalyzerOutputs.end());
}

void Reverberation::setEstimatedBlockSize(int blockSize)
{
    BaseAudioProcessor::setEstimatedBlockSize(blockSize);
    setMaximumBlockSize(blockSize);
}

void Reverberation::setMaximumBlockSize(int samples)
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    maximumBlockSize.store(samples);
    prepareForLongestBlock();
}

int Reverberation::getLongestBlock() const
{
    return std::max(maximumBlockSize.load(), processingBlockSize.load() / 2);
}

void Reverberation::prepareForLongestBlock()
{
    std::lock_guard<std::recursive_mutex> lock(processMutex);
    const int samples = getLongestBlock();
    dispersionFilter->prepare(samples);
    std::atomic_load(&earlyReflections)->setMaximumBlockSize(samples);
    randomReverb.setMaximumBlockSize(samples);
    fdnReverb.setMaximumBlockSize(samples);
    if (formatAccepted)
    {
        reserveInputHistory(std::atomic_load(&earlyReflections)->getNumOfSamplesInIR());
        reserveWorkingStorage();
    }
}

void Reverberation::setProcessingBlockSize(int samples)
{
    if (samples == processingBlockSize.load())
        return;
    processingBlockSize.store(samples);
    if (samples > 0 && threadPool == nullptr)
        threadPool = std::make_unique<zolt::ThreadPool>(1);

    if (inputFormat.getNumChannels() > 0 && inputFormat.sampleRate > 0.0)
    {
        clearProcessingQueue();
        std::lock_guard<std::recursive_mutex> lock(processMutex);
        std::lock_guard<std::recursive_mutex> queueLock(queueMutex);
        blockInputQueue.clear();
    }
    prepareForLongestBlock();
}

Signal32 Reverberation::convertChannelFormat(const Signal32& input)
{
    return zolt::audio::convertChannelFormat(input, inputFormat, outputFormat, dryBuffer);
}

Signal32 Reverberation::applyStereoSpread(const Signal32& x, float s)
{
    Signal32 result;
    zolt::audio::applyStereoSpread(x, s, outputFormat, result);
    return result;
}

Signal32 Reverberation::applySmoothScaling(const std::vector<float>& target, const std::vector<float>& previous,
                                           const Signal32& x)
{
    Signal32 result;
    zolt::audio::applySmoothScaling(target, previous, x, result);
    return result;
}
} // namespace zolt::audio
