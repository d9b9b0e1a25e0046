#pragma once

#include "foundation/signals/SignalQueue.h"
#include "processing/AudioFormat.h"
#include "processing/BaseAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace zolt
{
// The vendor name put before every plug-in name.
inline const juce::String companyName{ "Zolt Digital" };

// Turns a processor into a plug-in framework processor: forwards preparation, block processing, reset and
// bus-layout questions, and presents each processor parameter to the host through a ParameterWrapper.
// A product derives from it and passes its names, plug-in code, version and buses.
class ProcessorWrapper : public juce::AudioProcessor, public juce::VSTCallbackHandler
{
public:
    // Products and tests describe their buses with it.
    using juce::AudioProcessor::BusesProperties;

    // A negative majorVersion takes the number before the first "." of the version text.
    ProcessorWrapper(std::shared_ptr<audio::BaseAudioProcessor> processorToWrap, const juce::String& pluginName,
                     const juce::String& pluginShortName, std::uint32_t code, const juce::String& versionText,
                     int majorVersionNumber, const BusesProperties& buses);
    ~ProcessorWrapper() override;

    // The vendor name, a blank and the short name.
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    // Processes exactly as processBlock; the processor decides what bypassing means.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    virtual juce::String getShortName() const;
    juce::pointer_sized_int handleVstManufacturerSpecific(juce::int32 index, juce::pointer_sized_int value,
                                                          void* ptr, float opt) override;
    // 1 for the exact text "wantsChannelCountNotifications", else 0.
    juce::pointer_sized_int handleVstPluginCanDo(juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                 float opt) override;

    std::shared_ptr<audio::BaseAudioProcessor> getBaseAudioProcessor() const { return processor; }

    // The format of a host channel set: one speaker per channel, in the set's order.
    static audio::AudioFormat getFormatFromChannelSet(const juce::AudioChannelSet& channelSet, double sampleRate);

    // The bus-layout check for a given host application (the running one in isBusesLayoutSupported): some
    // hosts limit the channel count or must not be offered a change of channel count.
    bool isBusesLayoutSupportedByHost(const BusesLayout& layouts, const juce::File& hostApplication) const;

protected:
    std::shared_ptr<audio::BaseAudioProcessor> processor;
    juce::String name;
    juce::String shortName;
    std::uint32_t pluginCode = 0;
    juce::String version;
    int majorVersion = 0;

    // Largest channel count of the main input and the main output bus.
    int maxChannels = 14;
    // The processor's output delay as last seen by block processing.
    int currentOutputDelay = 0;
    // The latency last reported to the host.
    int reportedLatency = 0;
    // Delays the output of a processor whose output lags by currentOutputDelay samples.
    audio::SignalQueue<audio::Signal32> delayQueue;

private:
    void internalProcess(juce::AudioBuffer<float>& buffer, bool bypassed);
    // Empties the delay queue and, with an output delay, primes it with that many zero samples.
    void restartDelayQueue();
    // The block of a failed processing call comes out silent.
    void silenceAfterFailure(juce::AudioBuffer<float>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProcessorWrapper)
};
} // namespace zolt
