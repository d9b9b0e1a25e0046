/*
 * Hosts a VST 3 bundle through JUCE's VST3PluginFormat: describePlugIn finds the first plug-in
 * description, and loadPlugIn makes an instance from it. Parameter helpers then leave out the
 * bypass parameter, find one by name, and turn a user's text into a normalised value.
 */
#include "tools/hosting/PlugInLoading.h"

namespace zolt::hosting
{
std::unique_ptr<juce::PluginDescription> describePlugIn(const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // A bundle may describe several plug-ins, and only the first is used; it is copied because the
    // OwnedArray deletes its own on return.
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
        return nullptr;
    return std::make_unique<juce::PluginDescription>(*types[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugIn(const juce::File& bundle, double sampleRate, int blockSize,
                                                      juce::String& error)
{
    const auto description = describePlugIn(bundle);
    if (description == nullptr)
    {
        error = "no VST 3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }
    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription(*description, sampleRate, blockSize, error);
}

std::vector<juce::AudioProcessorParameter*> getOwnParameters(juce::AudioProcessor& instance)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            parameters.push_back(parameter);
    return parameters;
}

juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName(1024).equalsIgnoreCase(name))
            return parameter;
    return nullptr;
}

bool getValueForText(juce::AudioProcessorParameter& parameter, const juce::String& text, float& normalisedValue)
{
    const int steps = parameter.getNumSteps();
    if (parameter.isDiscrete() && steps > 1)
        for (int step = 0; step < steps; ++step)
        {
            // Steps are spread evenly from 0 to 1: three steps give 0, 0.5 and 1.
            const float value = static_cast<float>(step) / static_cast<float>(steps - 1);
            if (parameter.getText(value, 1024).trim().equalsIgnoreCase(text.trim()))
            {
                normalisedValue = value;
                return true;
            }
        }

    // Otherwise a plain value ("40", "-12.5 dB"), read by the plug-in.
    const auto trimmed = text.trim();
    // Text that cannot start a number, such as "Hall" for a continuous parameter, is refused
    // rather than handed to the plug-in; "-12.5 dB" passes.
    if (trimmed.isEmpty() || !juce::String("+-.0123456789").containsChar(trimmed[0]))
        return false;
    normalisedValue = parameter.getValueForText(trimmed);
    return true;
}
} // namespace zolt::hosting
