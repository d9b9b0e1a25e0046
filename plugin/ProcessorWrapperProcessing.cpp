// Preparation and block processing of the host bridge. processBlock runs on the host's real-time thread:
// nothing here locks or writes to the console (a caught exception's text waits for the message thread), and
// nothing allocates: the input signals are made at preparation for the longest block. Only the first block of
// an offline render, which has no deadline, resets the processor here.

#include "plugin/ProcessorWrapper.h"
#include "foundation/signals/VectorLibrary.h"


namespace zolt
{
namespace
{
// The bus's first numSamples samples, copied into the signal's storage.
const audio::Signal32& copyToSignal(const juce::AudioBuffer<float>& bus, int numSamples, audio::Signal32& signal)
{
    signal.ensureDimensions(bus.getNumChannels(), numSamples);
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

void ProcessorWrapper::reserveProcessingSignals(int maximumBlockSize)
{
    const int numInputBuses = getBusCount(true);
    inputSignals.resize(static_cast<size_t>(std::max(numInputBuses, 1)));
    for (int bus = 0; bus < numInputBuses; ++bus)
        inputSignals[static_cast<size_t>(bus)] = audio::Signal32(getChannelCountOfBus(true, bus),
                                                                 std::max(maximumBlockSize, 1));
    outputSignals.reserve(static_cast<size_t>(std::max({ getBusCount(false), processor->getNumOfOutputs(), 1 })));
}

void ProcessorWrapper::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    const vlib::ScopedPrefault prefault;
    processor->setEstimatedBlockSize(maximumBlockSize);
    reserveProcessingSignals(maximumBlockSize);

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

        // Only a host that processes before preparing, or after changing the buses, finds another number.
        const int numInputBuses = getBusCount(true);
        if (static_cast<int>(inputSignals.size()) != std::max(numInputBuses, 1))
            inputSignals.resize(static_cast<size_t>(std::max(numInputBuses, 1)));

        if (numInputBuses < 2)
        {
            result = processor->process(copyToSignal(mainInput, numSamples, inputSignals.front()), bypassed);
        }
        else
        {
            for (int bus = 0; bus < numInputBuses; ++bus)
                copyToSignal(getBusBuffer(buffer, true, bus), numSamples, inputSignals[static_cast<size_t>(bus)]);
            outputSignals.clear();
            processor->process(inputSignals, outputSignals, bypassed);
            if (!outputSignals.empty())
                result = outputSignals.front();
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

    // With an output delay the result joins the queue and what comes out is the block from that long ago. What
    // there is not (a short result, a queue still filling, a channel the processor did not produce) comes out
    // silent rather than keeping the input.
    audio::Signal32 output = result;
    int available = std::min(result.getNumSamples(), numSamples);
    if (currentOutputDelay > 0)
    {
        delayQueue.add(result);
        available = delayQueue.getNumSamples() < numSamples ? 0 : numSamples;
        if (available > 0)
            output = delayQueue.get(numSamples);
    }

    auto mainOutput = busView(*this, buffer, false);
    for (int c = 0; c < mainOutput.getNumChannels(); ++c)
    {
        const int copied = c < output.getNumChannels() ? available : 0;
        if (copied > 0)
            juce::FloatVectorOperations::copy(mainOutput.getWritePointer(c), output.getReadPointer(c), copied);
        if (copied < numSamples)
            mainOutput.clear(c, copied, numSamples - copied);
    }
}
} // namespace zolt
