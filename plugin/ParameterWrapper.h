#pragma once

#include "processing/BaseAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace zolt
{
// One processor parameter as the host sees it: normalised to 0..1 (linearly, or through log10 for a
// logarithmic parameter), with the processor's name, unit, text and steps. Host changes go to the processor
// with this wrapper as source; changes made by others inside a gesture go to the host as edits. Every other
// change the host did not make (undo, A/B, a preset, a state, the step a discrete parameter lands on when the
// host sends a value between steps) leaves the host's view out of date until showValueToHost, on the message
// thread, shows it the value.
class ParameterWrapper : public juce::AudioProcessorParameter, public audio::BaseAudioProcessor::Listener
{
public:
    ParameterWrapper(std::shared_ptr<audio::BaseAudioProcessor> processorToWrap, int parameterIndex);
    ~ParameterWrapper() override;

    // Re-reads the description and the normalisation bounds.
    void update();

    // The processor's id of the parameter (the host's index counts only the ids that exist).
    int getParameterId() const { return index; }

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    void parameterChanged(int id, float value, void* source) override;
    void parameterStartGesture(int id) override;
    void parameterEndGesture(int id) override;
    void settingsChanged() override;
    void formatChanged(const audio::AudioFormat& input, const audio::AudioFormat& output) override;

    // Message thread: when the host's view is out of date and the processor's value differs from what the
    // host last sent or was told, tells the host that value as a display update (ScopedHostDisplayUpdate),
    // not as an edit. True when the host was told.
    bool showValueToHost();
    // The host has just read the processor's value itself (a state restore it started).
    void hostReadValue();

    // Plain parameter value to 0..1, not clamped.
    float normalise(float plainValue) const;
    // 0..1 to the plain parameter value.
    float denormalise(float normalisedValue) const;

private:
    std::shared_ptr<audio::BaseAudioProcessor> processor;
    int index;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    audio::ParameterDescription description;
    bool inGesture = false;
    // The normalised value the host last sent or was told, and whether the host may show another value
    // than the processor holds (set from any thread, without a lock).
    std::atomic<float> hostValue { 0.0f };
    std::atomic<bool> hostViewOutOfDate { false };

    bool isLogarithmic() const { return description.scale == audio::ProcessorParameter::logarithmicScale; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ParameterWrapper)
};
} // namespace zolt
