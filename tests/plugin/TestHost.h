/*
 * Puts a test processor inside a wrapper and calls the wrapper the way a plugin host would. The
 * host first sets the sample rate and block size, then calls prepareToPlay, then processes blocks
 * filled from a callback. TestHost hands one shared pointer to the wrapper and also keeps it, so a
 * test can set the processor's fields and read its call counters while the wrapper runs it. Buses
 * default to one stereo input and one stereo output.
 */
#pragma once

#include "plugin/ProcessorWrapper.h"
#include "plugin/TestProcessor.h"

#include <memory>

namespace zolt::testing
{
inline ProcessorWrapper::BusesProperties stereoBuses()
{
    return ProcessorWrapper::BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

// The wrapper as a product derives it, with a settable channel limit.
class TestWrapper : public ProcessorWrapper
{
public:
    explicit TestWrapper(std::shared_ptr<TestProcessor> processorToWrap,
                         const ProcessorWrapper::BusesProperties& buses = stereoBuses(), int channelLimit = 14)
        : ProcessorWrapper(processorToWrap, "Test Reverb 2", "Test Reverb 2", 0x54515258, "2.2.1", -1, buses)
    {
        // This is set after the base constructor has run, so each wrapper ends up with the limit
        // its test passed in.
        maxChannels = channelLimit;
    }
};

// Drives a wrapper as a host does.
class TestHost
{
public:
    explicit TestHost(const ProcessorWrapper::BusesProperties& buses = stereoBuses(), int channelLimit = 14)
        : processor(std::make_shared<TestProcessor>())
        , wrapper(processor, buses, channelLimit)
    {
    }

    void prepare(double sampleRate = 48000.0, int maximumBlockSize = 1024)
    {
        // The rate and block size are stored before prepareToPlay, in the order a host uses, so
        // code that reads them while preparing sees the new values.
        wrapper.setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
        wrapper.prepareToPlay(sampleRate, maximumBlockSize);
    }

    // One block whose channel c holds value(c, sample index) and comes back processed.
    template <typename Fill>
    juce::AudioBuffer<float> process(int numSamples, Fill value, bool bypassed = false)
    {
        // Input and output share one buffer, as in a host's processBlock, so the buffer takes the
        // larger channel count; with the default stereo buses that is 2.
        const int channels = std::max(wrapper.getTotalNumInputChannels(), wrapper.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(channels, numSamples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample(c, i, value(c, i));

        juce::MidiBuffer midi;
        if (bypassed)
            wrapper.processBlockBypassed(buffer, midi);
        else
            wrapper.processBlock(buffer, midi);
        return buffer;
    }

    // This is declared before wrapper, so it is built first and is already valid when the
    // wrapper's constructor receives it.
    std::shared_ptr<TestProcessor> processor;
    TestWrapper wrapper;
};
} // namespace zolt::testing
