#pragma once

#include "foundation/signals/Signal.h"
#include "processing/BaseAudioProcessor.h"
#include "ui/UiTestSupport.h"
#include "ui/editors/ProcessorParameterSlider.h"
#include "ui/editors/ProcessorUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zolt::testing
{
// What an editor of the tests did; it outlives the editor, so that a call after the editor closed is seen.
struct EditorLog
{
    std::vector<std::pair<int, float>> parameterUpdates;
    int fullUpdates = 0;
    bool calledOffTheMessageThread = false;
};

// A small editor of the tests' own: a slider per parameter, named after it, two buttons named "Program 1"
// and "Program 2", a toggle named "Freeze", and a slider named after parameter 0 inside a group component.
class TestEditor : public audio::ProcessorUI
{
public:
    TestEditor(audio::BaseAudioProcessor* processorToEdit, std::shared_ptr<EditorLog> editorLog, int width = 300,
               int height = 200)
        : ProcessorUI(processorToEdit)
        , log(std::move(editorLog))
    {
        for (int id = 0; id < processor->getNumOfParameters(); ++id)
            if (processor->hasParameter(id))
            {
                auto slider = std::make_unique<ProcessorParameterSlider>(
                    juce::String::fromUTF8(processor->getParameterDescription(id).name.c_str()));
                slider->attach(processor, id);
                addAndMakeVisible(*slider);
                sliders.emplace_back(id, std::move(slider));
            }

        for (auto* button : { &programOne, &programTwo })
            addAndMakeVisible(*button);
        addAndMakeVisible(freeze);
        addAndMakeVisible(group);
        group.addAndMakeVisible(nestedSlider);

        setSize(width, height);
    }

    void updateParameterControl(int id, float value) override
    {
        note();
        log->parameterUpdates.emplace_back(id, value);
        ProcessorUI::updateParameterControl(id, value);
    }

    void updateParameterControls() override
    {
        note();
        ++log->fullUpdates;
        for (auto& [id, slider] : sliders)
            slider->attach(processor, id);
    }

    void paint(juce::Graphics& g) override { paintBackground(g, getWidth(), getHeight()); }

    ProcessorParameterSlider* sliderFor(int id)
    {
        for (auto& [sliderId, slider] : sliders)
            if (sliderId == id)
                return slider.get();
        return nullptr;
    }

    using ProcessorUI::constrainer;
    using ProcessorUI::performPresetMenuCommand;
    using ProcessorUI::preferencesPanel;
    using ProcessorUI::presetMenu;
    using ProcessorUI::tooltipWindow;

    std::shared_ptr<EditorLog> log;
    std::vector<std::pair<int, std::unique_ptr<ProcessorParameterSlider>>> sliders;
    juce::TextButton programOne{ "Program 1" };
    juce::TextButton programTwo{ "Program 2" };
    juce::ToggleButton freeze{ "Freeze" };
    juce::GroupComponent group{ "Group" };
    juce::Slider nestedSlider{ "Mix (nested)" };

private:
    void note()
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            log->calledOffTheMessageThread = true;
    }
};

// The menu as lines: "[header]", "id name", "id name (disabled)", "id name (ticked)", "--", "> sub-menu" with its
// items indented.
inline std::vector<std::string> describeMenu(const juce::PopupMenu& menu, const std::string& indent = {})
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
    {
        const auto& entry = item.getItem();
        const auto name = entry.text.toStdString();
        if (entry.isSectionHeader)
            lines.push_back(indent + "[" + name + "]");
        else if (entry.isSeparator)
            lines.push_back(indent + "--");
        else if (entry.subMenu != nullptr)
        {
            lines.push_back(indent + "> " + name);
            for (const auto& line : describeMenu(*entry.subMenu, indent + "  "))
                lines.push_back(line);
        }
        else
            lines.push_back(indent + std::to_string(entry.itemID) + " " + name + (entry.isEnabled ? "" : " (disabled)")
                            + (entry.isTicked ? " (ticked)" : ""));
    }
    return lines;
}

// A mouse event of the main mouse source on the component.
inline juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> position,
                                   juce::ModifierKeys modifiers = {}, int clicks = 1, bool dragged = false,
                                   juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, now, downPosition, now, clicks, dragged);
}

// Records gestures and changes of a processor's parameters as text, in order.
class ParameterRecorder : public audio::BaseAudioProcessor::Listener
{
public:
    explicit ParameterRecorder(audio::BaseAudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~ParameterRecorder() override { processor.removeListener(this); }

    void parameterChanged(int id, float value, void*) override
    {
        log.push_back("value " + std::to_string(id) + " " + juce::String(value, 3).toStdString());
    }
    void parameterStartGesture(int id) override { log.push_back("begin " + std::to_string(id)); }
    void parameterEndGesture(int id) override { log.push_back("end " + std::to_string(id)); }

    std::vector<std::string> log;

private:
    audio::BaseAudioProcessor& processor;
};

// A block of noise at about -10 dBFS.
inline audio::Signal32 noiseBlock(juce::Random& random, int channels = 2, int samples = 512)
{
    audio::Signal32 block(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            block.getWritePointer(c)[i] = 0.3f * (2.0f * random.nextFloat() - 1.0f);
    return block;
}

// Opens and closes editors of the processor one after another while another thread processes noise, about five
// times as fast as real time, so that the meters' queues never overflow. Each editor closes only once the audio
// thread has written to its meter.
template <typename Editor, typename Processor>
void openAndCloseEditorsWhileAudioRuns(Processor& processor, int rounds)
{
    std::atomic<bool> stop{ false };
    std::thread audio(
        [&]
        {
            juce::Random random(5);
            const auto block = noiseBlock(random, 2, 256);
            while (!stop.load())
            {
                processor.process(block, false);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    struct Join
    {
        std::atomic<bool>& stop;
        std::thread& audio;
        ~Join()
        {
            stop.store(true);
            audio.join();
        }
    } join{ stop, audio };

    for (int round = 0; round < rounds; ++round)
    {
        auto opened = std::make_unique<Editor>(&processor);
        opened->setupAsPlugIn();
        ASSERT_TRUE(dispatchUntil([&] { return opened->getLevelMeter().getNumQueuedSamples() > 0; })) << round;
    }
}
} // namespace zolt::testing
