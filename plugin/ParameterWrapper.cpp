#include "plugin/ParameterWrapper.h"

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
    // Only changes made by others inside a gesture reach the host: a host change would echo back, and
    // state loads, presets and undo are not user edits.
    if (inGesture && id == index && source != this && source != processor.get())
        sendValueChangedMessageToListeners(normalise(value));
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

void ParameterWrapper::formatChanged(const audio::AudioFormat&, const audio::AudioFormat&)
{
    update();
}
} // namespace zolt
