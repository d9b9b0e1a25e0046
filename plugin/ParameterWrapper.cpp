#include "plugin/ParameterWrapper.h"

#include "plugin/HostDisplay.h"

#include <cmath>

namespace zolt
{
namespace
{
juce::String toJuceString(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}
} // namespace

ParameterWrapper::ParameterWrapper(std::shared_ptr<audio::BaseAudioProcessor> processorToWrap, int parameterIndex)
    : processor(std::move(processorToWrap))
    , index(parameterIndex)
{
    update();
    hostValue.store(getValue());
    processor->addListener(this);
}

ParameterWrapper::~ParameterWrapper()
{
    processor->removeListener(this);
}

void ParameterWrapper::update()
{
    description = processor->getParameterDescription(index);
    processor->getParameterRange(index, minValue, maxValue);
    if (isLogarithmic())
    {
        minValue = std::log10(minValue);
        maxValue = std::log10(maxValue);
    }
}

float ParameterWrapper::normalise(float plainValue) const
{
    const float w = isLogarithmic() ? std::log10(plainValue) : plainValue;
    // Adding 0 turns a -0 result into +0.
    return (w - minValue) / (maxValue - minValue) + 0.0f;
}

float ParameterWrapper::denormalise(float normalisedValue) const
{
    const float p = minValue + (maxValue - minValue) * normalisedValue;
    return isLogarithmic() ? std::pow(10.0f, p) : p;
}

float ParameterWrapper::getValue() const
{
    return normalise(processor->getParameterValue(index));
}

void ParameterWrapper::setValue(float newValue)
{
    processor->setParameterValue(index, denormalise(newValue), this, true);

    // A discrete parameter takes the step nearest to what the host sent; the host is shown that step when it
    // differs. A continuous one keeps the host's value, or its own within half a display step of it, which is
    // not worth showing.
    if (isDiscrete())
    {
        hostValue.store(newValue);
        if (getValue() != newValue)
            hostViewOutOfDate.store(true);
    }
    else
    {
        hostValue.store(getValue());
    }
}

float ParameterWrapper::getDefaultValue() const
{
    return normalise(description.defaultValue);
}

juce::String ParameterWrapper::getName(int maximumStringLength) const
{
    if (maximumStringLength <= 0)
        return {};
    return toJuceString(description.name).substring(0, maximumStringLength);
}

juce::String ParameterWrapper::getLabel() const
{
    return toJuceString(description.unit);
}

int ParameterWrapper::getNumSteps() const
{
    if (!isDiscrete())
        return juce::AudioProcessorParameter::getNumSteps();

    const float span = description.maxValue - description.minValue;
    return static_cast<int>(audio::nearestInteger(static_cast<double>(span))) + 1;
}

bool ParameterWrapper::isDiscrete() const
{
    return description.discrete;
}

juce::String ParameterWrapper::getText(float normalisedValue, int maximumStringLength) const
{
    const auto text = toJuceString(processor->formatParameterValue(index, denormalise(normalisedValue)));
    return maximumStringLength > 0 ? text.substring(0, maximumStringLength) : text;
}

float ParameterWrapper::getValueForText(const juce::String& text) const
{
    return normalise(static_cast<float>(text.getDoubleValue()));
}

bool ParameterWrapper::isAutomatable() const
{
    return description.automatable;
}

bool ParameterWrapper::isMetaParameter() const
{
    return description.meta;
}

void ParameterWrapper::parameterChanged(int id, float value, void* source)
{
    // The host's own change would echo back (setValue looks after the step it lands on).
    if (id != index || source == this)
        return;

    // Changes made by others inside a gesture are the user's edits. Presets, undo and the processor's own
    // changes are not: the host is only shown them, from the message thread.
    if (inGesture && source != processor.get())
    {
        const float edited = normalise(value);
        hostValue.store(edited);
        sendValueChangedMessageToListeners(edited);
        if (getValue() == edited)
            return;
    }
    hostViewOutOfDate.store(true);
}

void ParameterWrapper::parameterStartGesture(int id)
{
    if (id != index)
        return;
    beginChangeGesture();
    inGesture = true;
}

void ParameterWrapper::parameterEndGesture(int id)
{
    if (id != index)
        return;
    endChangeGesture();
    inGesture = false;
}

void ParameterWrapper::settingsChanged()
{
    hostViewOutOfDate.store(true);
}

void ParameterWrapper::formatChanged(const audio::AudioFormat&, const audio::AudioFormat&)
{
    update();
    // A new range may put the same plain value at another normalised one.
    hostViewOutOfDate.store(true);
}

bool ParameterWrapper::showValueToHost()
{
    if (!hostViewOutOfDate.exchange(false))
        return false;

    const float value = getValue();
    if (value == hostValue.load())
        return false;

    hostValue.store(value);
    const ScopedHostDisplayUpdate showing;
    sendValueChangedMessageToListeners(value);
    return true;
}

void ParameterWrapper::hostReadValue()
{
    hostViewOutOfDate.store(false);
    hostValue.store(getValue());
}
} // namespace zolt
