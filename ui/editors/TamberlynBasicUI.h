#pragma once

#include "ui/editors/ProcessorHeaderComponent.h"
#include "ui/editors/ProcessorParameterSlider.h"
#include "ui/editors/ProcessorUI.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/LevelMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zolt::audio
{
class TamberlynBasicProcessor;
}

// The editor of Tamberlyn Basic 2: a fixed window of 512 x 456 with the header strip (without preset
// navigation), a bar of four program buttons, the mix knob with its labels, a compact output level meter with
// its scale, and a picture button that opens the page about the full version installed with the plug-in.
//
// The program buttons never toggle themselves: a click stores an undo state and sets Program, and the
// processor's notification lights the button of the value the processor then holds. The level meter is one
// of the processor's output writers from construction until the destructor takes it out, before it goes.
class TamberlynBasicUI : public zolt::audio::ProcessorUI, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    static constexpr int editorWidth = 512;
    static constexpr int editorHeight = 456;

    explicit TamberlynBasicUI(zolt::audio::TamberlynBasicProcessor* processorToEdit);
    ~TamberlynBasicUI() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Hands the output format to the level meter at once, on the thread that changed the formats.
    void formatChanged(const zolt::audio::AudioFormat& input, const zolt::audio::AudioFormat& output) override;
    // Lights the button of the current program and shows the current mix.
    void updateParameterControls() override;

    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;

    // The picture of the button that leads to the full version, drawn at the given edge length.
    static juce::Image createUpgradePicture(int size);
    // The page about the full version in a plug-in bundle: Contents/Resources/Help/FullVersion.html.
    static juce::File getUpgradePage(const juce::File& bundle);

    ProcessorHeaderComponent& getHeader() { return *header; }
    juce::TextButton& getProgramButton(int program);
    ProcessorParameterSlider& getMixSlider() { return *mixSlider; }
    LevelMeter& getLevelMeter() { return *levelMeter; }
    Axis& getLevelAxis() { return *levelAxis; }
    juce::ImageButton& getUpgradeButton() { return *awardButton; }

private:
    zolt::audio::TamberlynBasicProcessor* const basicProcessor;

    std::unique_ptr<ProcessorHeaderComponent> header;
    std::unique_ptr<juce::TextButton> hallButton;
    std::unique_ptr<juce::TextButton> plateButton;
    std::unique_ptr<juce::TextButton> roomButton;
    std::unique_ptr<ProcessorParameterSlider> mixSlider;
    std::unique_ptr<juce::Label> mixLabel;
    std::unique_ptr<LevelMeter> levelMeter;
    std::unique_ptr<Axis> levelAxis;
    std::unique_ptr<juce::Label> dryLabel;
    std::unique_ptr<juce::Label> wetLabel;
    std::unique_ptr<juce::TextButton> lushHallButton;
    std::unique_ptr<juce::ImageButton> awardButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TamberlynBasicUI)
};
