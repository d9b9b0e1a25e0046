#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zolt::audio
{
class BaseAudioProcessor;
}

// The slider or knob of one processor parameter: takes the parameter's range, step and default, sends every
// change to the processor and brackets the user's edits with gesture begin and end. Double-click (or a click
// with alt) returns to the default. With ctrl, alt or command held, a drag moves a quarter step per pixel and
// the wheel one step, at most every 50 ms. Its component name is the parameter's name, so that the editor
// maps it to the parameter. Message thread only.
class ProcessorParameterSlider : public juce::Slider
{
public:
    explicit ProcessorParameterSlider(const juce::String& name);
    // Closes a gesture that is still open (the editor closed during a drag).
    ~ProcessorParameterSlider() override;

    // Binds and configures the slider without sending anything; also while a gesture is open. For an id the
    // processor has no parameter for, the slider keeps its range and sends nothing.
    void attach(zolt::audio::BaseAudioProcessor* processorToUse, int id);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    // Milliseconds of the high-resolution counter, for the 50 ms spacing of fine adjustments.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    static constexpr double minimumAdjustmentInterval = 50.0;

    static bool isFineAdjustment(const juce::ModifierKeys& modifiers);
    void closeGesture();

    zolt::audio::BaseAudioProcessor* processor = nullptr;
    int parameterIndex = -1;
    float interval = 1.0f;
    float defaultValue = 0.0f;
    juce::Point<int> lastMousePosition;
    double lastAdjustmentTime = 0.0;
    bool wheelFineMode = false;
    // The gesture this slider takes part in, and where it was opened (a later attach may point elsewhere).
    bool gestureOpen = false;
    zolt::audio::BaseAudioProcessor* gestureProcessor = nullptr;
    int gestureParameter = -1;
    // Inside the slider's own drag notifications: a drag, a double-click reset, a wheel step, a typed value.
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProcessorParameterSlider)
};
