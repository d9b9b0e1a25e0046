#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zolt::hosting
{
// The first plug-in of a VST 3 bundle as JUCE's hosting describes it, or null.
std::unique_ptr<juce::PluginDescription> describePlugIn(const juce::File& bundle);

// A new instance of the bundle's first plug-in, or null with the reason in error. Call on the message
// thread.
std::unique_ptr<juce::AudioPluginInstance> loadPlugIn(const juce::File& bundle, double sampleRate, int blockSize,
                                                      juce::String& error);

// The plug-in's own parameters: everything but the bypass parameter that the framework adds.
std::vector<juce::AudioProcessorParameter*> getOwnParameters(juce::AudioProcessor& instance);

juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& instance, const juce::String& name);

// The normalised value that a text stands for: for a discrete parameter the step whose text matches,
// ignoring case ("Hall"); otherwise the parameter's own reading of the text ("40" for 40 %). False when a
// discrete parameter has no such step and the text is no number.
bool getValueForText(juce::AudioProcessorParameter& parameter, const juce::String& text, float& normalisedValue);
} // namespace zolt::hosting
