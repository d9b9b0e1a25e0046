/*
 * Binds a slider to one processor parameter and turns its value changes into parameter changes
 * bracketed by a gesture. attach copies range, step and default from the parameter's description.
 * valueChanged opens a gesture on the first change and keeps it open only while the slider reports
 * a drag, which startedDragging and stoppedDragging mark. Fine drag and wheel adjustments bypass
 * the base handling, step by the parameter's interval and are spaced by the replaceable clock.
 */
#include "ui/editors/ProcessorParameterSlider.h"

#include "processing/BaseAudioProcessor.h"
#include "ui/editors/ParameterGesture.h"

#include <cmath>

ProcessorParameterSlider::ProcessorParameterSlider(const juce::String& name) : juce::Slider(name) {}

ProcessorParameterSlider::~ProcessorParameterSlider()
{
    closeGesture();
}

void ProcessorParameterSlider::attach(zolt::audio::BaseAudioProcessor* processorToUse, int id)
{
    processor = processorToUse;
    parameterIndex = id;

    if (processor == nullptr || !processor->hasParameter(id))
        return;

    const auto description = processor->getParameterDescription(id);
    defaultValue = description.defaultValue;
    // Two decimals give an interval of 0.1 squared, which is 0.01.
    interval = std::pow(0.1f, static_cast<float>(description.decimals));

    setRange(description.minValue, description.maxValue, interval);
    setValue(processor->getParameterValue(id), juce::dontSendNotification);
    setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
}

bool ProcessorParameterSlider::isFineAdjustment(const juce::ModifierKeys& modifiers)
{
    return modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown();
}

void ProcessorParameterSlider::valueChanged()
{
    if (processor == nullptr || !processor->hasParameter(parameterIndex))
        return;

    // Where the gesture began is stored, so closeGesture ends it on that processor and parameter
    // even after a later attach.
    if (!gestureOpen)
    {
        zolt::audio::beginParameterGesture(*processor, parameterIndex);
        gestureOpen = true;
        gestureProcessor = processor;
        gestureParameter = parameterIndex;
    }

    processor->setParameterValue(parameterIndex, static_cast<float>(getValue()), nullptr, true);

    // A change outside the slider's drag notifications (a fine wheel step, a value set by the program)
    // is a gesture of its own.
    if (!dragging)
        closeGesture();
}

void ProcessorParameterSlider::startedDragging()
{
    // A press that changes nothing opens no gesture: the first change does.
    dragging = true;
}

void ProcessorParameterSlider::stoppedDragging()
{
    dragging = false;
    closeGesture();
}

void ProcessorParameterSlider::closeGesture()
{
    if (!gestureOpen)
        return;

    gestureOpen = false;
    zolt::audio::endParameterGesture(*gestureProcessor, gestureParameter);
}

void ProcessorParameterSlider::mouseDown(const juce::MouseEvent& e)
{
    juce::Slider::mouseDown(e);
    lastMousePosition = e.getPosition();
    // Stamping the time of the press means a fine drag event within 50 ms of it is ignored.
    lastAdjustmentTime = clock();
}

void ProcessorParameterSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!isFineAdjustment(e.mods))
    {
        juce::Slider::mouseDrag(e);
        return;
    }

    const double now = clock();
    if (now - lastAdjustmentTime <= minimumAdjustmentInterval)
        return; // the movement adds up until the next accepted event

    const bool alongX = getSliderStyle() == RotaryHorizontalDrag || isHorizontal();
    // Upward movement counts as positive. With an interval of 0.01, moving 8 pixels right on a
    // horizontal slider adds 8 × 0.01 × 0.25 = 0.02.
    const int distance = alongX ? e.x - lastMousePosition.x : lastMousePosition.y - e.y;
    setValue(getValue() + distance * interval * 0.25, juce::sendNotificationSync);

    lastMousePosition = e.getPosition();
    lastAdjustmentTime = now;
}

void ProcessorParameterSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!isFineAdjustment(e.mods))
    {
        // The momentum tail of a fine wheel movement never reaches the normal handling.
        if (!wheel.isInertial)
        {
            // A normal wheel move ends fine mode, so its momentum tail reaches the base handling
            // again.
            wheelFineMode = false;
            juce::Slider::mouseWheelMove(e, wheel);
        }
        else if (!wheelFineMode)
        {
            juce::Slider::mouseWheelMove(e, wheel);
        }
        return;
    }

    wheelFineMode = true;
    const double now = clock();
    if (now - lastAdjustmentTime <= minimumAdjustmentInterval)
        return;

    if (!wheel.isInertial)
    {
        // Each accepted fine event moves one interval, whatever the size of deltaY; a reversed
        // wheel flips the sign.
        const float step = (wheel.deltaY >= 0.0f ? interval : -interval) * (wheel.isReversed ? -1.0f : 1.0f);
        setValue(getValue() + step, juce::sendNotificationSync);
    }
    // Inertial events make no step but still restart the 50 ms spacing.
    lastAdjustmentTime = now;
}
