// Preparation and block processing of the host bridge. processBlock runs on the host's real-time thread:
// nothing here locks or writes to the console (a caught exception's text waits for the message thread), and
// the per-block signal storage comes from the signal library's pools. Only the first block of an offline
// render, which has no deadline, resets the processor here.

#include "plugin/ProcessorWrapper.h"
#include "foundation/signals/VectorLibrary.h"


namespace zolt
{
namespace
{
audio::Signal32 copyToSignal(const juce::AudioBuffer<float>& bus, int numSamples)
{
    audio::Signal32 signal(bus.getNumChannels(), numSamples);
    for (int c = 0; c < bus.getNumChannels(); ++c)
        juce::FloatVectorOperations::copy(signal.getWritePointer(c), bus.getReadPointer(c), numSamples);
    return signal;
}

juce::AudioBuffer<float> busView(juce::AudioProcessor& owner, juce::AudioBuffer<float>& buffer, bool isInput)
{
    if (owner.getBusCount(isInput) < 1)
        return {};
    return owner.getBusBuffer(buffer, isInput, 0);
}
} // namespace

void ProcessorWrapper::silenceAfterFailure(juce::AudioBuffer<float>& buffer)
{
    if (getTotalNumOutputChannels() > 0)
        buffer.clear();
}

void ProcessorWrapper::restartDelayQueue()
{
    delayQueue.clear();
    if (currentOutputDelay > 0)
        delayQueue.add(audio::Signal32(getTotalNumOutputChannels(), currentOutputDelay, 0.0f));
}

void ProcessorWrapper::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    const vlib::ScopedPrefault prefault;
    processor->setEstimatedBlockSize(maximumBlockSize);

    const auto layout = getBusesLayout();
    auto input = getFormatFromChannelSet(layout.getMainInputChannelSet(), sampleRate);
    auto output = getFormatFromChannelSet(layout.getMainOutputChannelSet(), sampleRate);

    if (input.speakerIds.empty() || output.speakerIds.empty())
    {
        // A side without speakers: the processor gets mono on both sides and is not started.
        for (auto* format : { &input, &output })
        {
            format->speakerIds = { audio::SpeakerId::M };
            format->updateSpeakerDescriptions();
        }
        processor->setFormat(input, output);
        return;
    }

    if (input != processor->getInputFormat() || output != processor->getOutputFormat())
        processor->setFormat(input, output);

    processor->reset();
    offlineRenderStarts.store(false);

    const auto info = processor->getProcessingInfo();
    reportedLatency = info.outputDelay + info.latency;
    setLatencySamples(reportedLatency);

    restartDelayQueue();
}

void ProcessorWrapper::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    internalProcess(buffer, false);
}

void ProcessorWrapper::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    internalProcess(buffer, true);
}

void ProcessorWrapper::internalProcess(juce::AudioBuffer<float>& buffer, bool bypassed)
{
    // Flush-to-zero and denormals-are-zero for this call; the previous mode comes back on every exit.
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    const auto mainInput = busView(*this, buffer, true);

    const auto info = processor->getProcessingInfo();
    if (info.outputDelay + info.latency != reportedLatency)
    {
        reportedLatency = info.outputDelay + info.latency;
        setLatencySamples(reportedLatency);
    }
    if (info.outputDelay != currentOutputDelay)
    {
        currentOutputDelay = info.outputDelay;
        processor->reset();
        restartDelayQueue();
    }

    if (mainInput.getNumChannels() != processor->getInputFormat().getNumChannels())
    {
        buffer.clear();
        return;
    }

    audio::Signal32 result;
    try
    {
        // A render starts from the state a preparation leaves: no tail, no history, noise and modulation
        // from their seeds. Offline, the reset's work on this thread keeps no deadline waiting.
        if (offlineRenderStarts.exchange(false))
        {
            processor->reset();
            restartDelayQueue();
        }

        if (getBusCount(true) < 2)
        {
            result = processor->process(copyToSignal(mainInput, numSamples), bypassed);
        }
        else
        {
            std::vector<audio::Signal32> inputs;
            inputs.reserve(static_cast<size_t>(getBusCount(true)));
            for (int bus = 0; bus < getBusCount(true); ++bus)
                inputs.push_back(copyToSignal(getBusBuffer(buffer, true, bus), numSamples));

            std::vector<audio::Signal32> outputs;
            processor->process(inputs, outputs, bypassed);
            if (!outputs.empty())
                result = outputs.front();
        }
    }
    catch (const std::exception& e)
    {
        processingErrors.record(e.what());
        silenceAfterFailure(buffer);
        return;
    }
    catch (...)
    {
        // Anything else would unwind into the host's audio thread; it gets the same silent block.
        silenceAfterFailure(buffer);
        return;
    }

    audio::Signal32 output;
    if (currentOutputDelay > 0)
    {
        delayQueue.add(result);
        if (delayQueue.getNumSamples() < numSamples)
            output = audio::Signal32(getTotalNumOutputChannels(), numSamples, 0.0f);
        else
            output = delayQueue.get(numSamples);
    }
    else if (result.getNumSamples() < numSamples)
    {
        output = audio::Signal32(result.getNumChannels(), numSamples, 0.0f);
        for (int c = 0; c < result.getNumChannels(); ++c)
            juce::FloatVectorOperations::copy(output.getWritePointer(c), result.getReadPointer(c),
                                              result.getNumSamples());
    }
    else
    {
        output = result;
    }

    // Channels the processor did not produce stay silent rather than keeping the input.
    auto mainOutput = busView(*this, buffer, false);
    for (int c = 0; c < mainOutput.getNumChannels(); ++c)
    {
        if (c < output.getNumChannels() && output.getNumSamples() >= numSamples)
            juce::FloatVectorOperations::copy(mainOutput.getWritePointer(c), output.getReadPointer(c), numSamples);
        else
            mainOutput.clear(c, 0, numSamples);
    }
}
} // namespace zolt
