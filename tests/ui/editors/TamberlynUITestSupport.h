#pragma once

#include "engine/ReverberationParameterIds.h"
#include "product/TamberlynProcessor.h"
#include "tools/headless/SyntheticMouse.h"
#include "ui/UiTestSupport.h"
#include "ui/editors/EditorTestSupport.h"
#include "ui/editors/TamberlynUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zolt::testing
{
using headless::SyntheticMouse;
using headless::alt;
using headless::ctrl;
using headless::rightButton;
using headless::shift;

namespace reverb = audio::reverb_parameters;

// The full processor with a view of its undo history.
class InspectableTamberlynProcessor : public audio::TamberlynProcessor
{
public:
    size_t getUndoDepth() const { return undoStates.size(); }
    const std::set<int>& getIgnoredParameters() const { return presetParametersToIgnore; }
};

// The full editor on the full processor, stereo at 48 kHz, set up as a host sets it up.
class TamberlynUITest : public UiTest
{
protected:
    TamberlynUITest()
    {
        processor.setFormat(stereo(48000.0), stereo(48000.0));
        editor->setupAsPlugIn();
        dispatchPendingMessages();
    }

    static audio::AudioFormat stereo(double sampleRate)
    {
        audio::AudioFormat format;
        format.createDefaultChannelMapping(2);
        format.sampleRate = sampleRate;
        return format;
    }

    // The editor's child of that name and kind.
    template <typename Kind = juce::Component>
    Kind& child(const juce::String& name)
    {
        for (auto* component : editor->getChildren())
            if (component->getName() == name)
                if (auto* found = dynamic_cast<Kind*>(component))
                    return *found;
        throw std::runtime_error("no child " + name.toStdString());
    }

    EqualizerCurveEditor& equalizer() { return child<EqualizerCurveEditor>("equalizerEditor"); }
    TamberlynUI::ReverbTimeEditor& decayEditor() { return child<TamberlynUI::ReverbTimeEditor>("reverbTimeEditor"); }

    float value(int id) { return processor.getParameterValue(id); }

    // A change from elsewhere (the host, a preset), shown once its message is handled.
    void setFromElsewhere(int id, float newValue)
    {
        processor.setParameterValue(id, newValue, nullptr, true);
        dispatchPendingMessages();
    }

    // A click as the framework delivers it, and what follows from it.
    void click(juce::Button& button)
    {
        button.triggerClick();
        dispatchPendingMessages();
    }

    InspectableTamberlynProcessor processor;
    std::unique_ptr<TamberlynUI> editor = std::make_unique<TamberlynUI>(&processor);
};
} // namespace zolt::testing
