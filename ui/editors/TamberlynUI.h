#pragma once

#include "foundation/signals/Range.h"
#include "ui/editors/ProcessorHeaderComponent.h"
#include "ui/editors/ProcessorParameterSlider.h"
#include "ui/editors/ProcessorUI.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/EqualizerCurveEditor.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/LevelMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace zolt::audio
{
class TamberlynProcessor;
}

// The editor of the full reverb processor: a fixed window of 800 x 580 with a control for every parameter of the
// engine's 56-parameter form. On the left the dry, reverb and early-reflection levels with their switches, the
// algorithm and early-reflection model, the reverb time, room size and pre-delay knobs, a row of character knobs
// and a compact output level meter; on the right the decay editor (the decay time across frequency, in percent of
// the reverb time) and the output equaliser, five bands each, with a row of band switches above each.
//
// Every refresh comes from the processor and only shows its values; the controls, curve handles and switches send
// the user's edits, each inside a gesture and after one undo snapshot. Two switches of the editor's own (kept as
// its properties 0 and 1 and saved with its settings) keep the levels when a preset loads and move the two level
// sliders together.
class TamberlynUI : public zolt::audio::ProcessorUI,
                    public CurveEditor::Listener,
                    public EqualizerCurveEditor::Listener,
                    public juce::Slider::Listener,
                    public juce::ComboBox::Listener,
                    public juce::Button::Listener
{
public:
    static constexpr int editorWidth = 800;
    static constexpr int editorHeight = 580;

    // Editor properties (bool): preset loads keep Dry Level, Dry Mute and Reverb Level; the two level sliders
    // keep their difference.
    static constexpr int ignoreLevelsPropertyId = 0;
    static constexpr int lockLevelsPropertyId = 1;

    // The decay editor: bands whose gain stands for the decay time in percent of the reverb time, shown in dB,
    // with a cursor text in percent.
    class ReverbTimeEditor : public EqualizerCurveEditor
    {
    public:
        void updateCursorText() override;
    };

    explicit TamberlynUI(zolt::audio::TamberlynProcessor* processorToEdit);
    ~TamberlynUI() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Hands the output format to the level meter, on the thread that changed the formats.
    void formatChanged(const zolt::audio::AudioFormat& input, const zolt::audio::AudioFormat& output) override;
    // Shows every parameter's value; sends nothing.
    void updateParameterControls() override;

    void getPersistentProperties(std::vector<std::tuple<int, std::string>>& properties) override;
    void onPropertyChanged(int id, const Variant& value) override;

    // Band edits of the two curve editors, clamped to the parameters' ranges.
    void handleDragStarted(CurveEditor* editor, int id, CurveEditor::Handle& handle) override;
    void handleDragEnded(CurveEditor* editor, int id, CurveEditor::Handle& handle) override;
    void bandDefinitionChanged(EqualizerCurveEditor* editor, int band,
                               EqualizerCurveEditor::BandDefinition& definition) override;
    void resetBand(EqualizerCurveEditor* editor, int band) override;
    void bandGestureChange(bool starting, EqualizerCurveEditor* editor, int band) override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void buttonClicked(juce::Button* button) override;

    // Rebuilds the bands of a curve editor from the parameters, without telling anyone.
    void updateEqualizerBands();
    void updateReverbTimeBands();
    // The decay editor's grid: every 10, 100, 1000 ... Hz across, every 10 % from 50 to 190 % up.
    void updateReverbTimeHandles();
    // Hands the parameters that preset loads keep (none, or the dry and reverb levels) to the settings manager.
    void updateIgnoreList();

    LevelMeter& getLevelMeter() { return *levelMeter; }

private:
    // The first parameter id of the bands of one of the two curve editors; -1 for any other editor.
    int getFirstBandParameter(const CurveEditor* editor) const;
    // Gestures on the parameters of one band of a curve editor (all but its switch); nothing for other editors
    // or bands.
    void setBandGestures(const CurveEditor* editor, int band, bool open);
    // The frequency range from 20 Hz to half the processor's sample rate, on both curve editors and their axes.
    void updateFrequencyRange();

    zolt::audio::TamberlynProcessor* const reverbProcessor;

    std::unique_ptr<ProcessorHeaderComponent> header;
    std::unique_ptr<juce::Component> lowerPanel;
    std::unique_ptr<juce::Component> upperPanel;
    std::unique_ptr<Axis> timeAxis;
    std::unique_ptr<ProcessorParameterSlider> erBoostSlider;
    std::unique_ptr<ProcessorParameterSlider> reverbLevelSlider;
    std::unique_ptr<juce::Label> reverbLevelLabel;
    std::unique_ptr<ProcessorParameterSlider> roomSizeSlider;
    std::unique_ptr<juce::Label> roomSizeLabel;
    std::unique_ptr<ProcessorParameterSlider> modulationRateSlider;
    std::unique_ptr<juce::Label> modulationRateLabel;
    std::unique_ptr<ProcessorParameterSlider> modulationDepthSlider;
    std::unique_ptr<juce::Label> modulationDepthLabel;
    std::unique_ptr<ProcessorParameterSlider> preDelaySlider;
    std::unique_ptr<juce::Label> preDelayLabel;
    std::unique_ptr<juce::ComboBox> earlyReflectionsTypeBox;
    std::unique_ptr<juce::Label> earlyReflectionsModeLabel;
    std::unique_ptr<ProcessorParameterSlider> stereoSpreadSlider;
    std::unique_ptr<juce::Label> stereoSpreadLabel;
    std::unique_ptr<ProcessorParameterSlider> dryLevelSlider;
    std::unique_ptr<juce::Label> dryLevelLabel;
    std::unique_ptr<Axis> rtFrequencyAxis;
    std::unique_ptr<ReverbTimeEditor> reverbTimeEditor;
    std::unique_ptr<Axis> gainAxis;
    std::unique_ptr<Axis> eqFrequencyAxis;
    std::unique_ptr<EqualizerCurveEditor> equalizerEditor;
    std::unique_ptr<juce::Label> reverbTimeEditorLabel;
    std::unique_ptr<juce::Label> equalizerLabel;
    std::unique_ptr<ProcessorParameterSlider> reverbTimeSlider;
    std::unique_ptr<juce::Label> reverbTimeLabel;
    std::unique_ptr<juce::Label> erLevelLabel;
    std::unique_ptr<juce::ToggleButton> dryMuteButton;
    std::unique_ptr<juce::ToggleButton> reverbMuteButton;
    std::unique_ptr<juce::ToggleButton> erMuteButton;
    std::unique_ptr<IconButton> ignoreLevelsButton;
    std::unique_ptr<IconButton> lockLevelsButton;
    std::unique_ptr<IconButton> eqLowCutButton;
    std::unique_ptr<IconButton> eqHighCutButton;
    std::unique_ptr<IconButton> eqLowShelfButton;
    std::unique_ptr<IconButton> eqHighShelfButton;
    std::unique_ptr<IconButton> eqPeakButton;
    std::unique_ptr<IconButton> decayLowCutButton;
    std::unique_ptr<IconButton> decayHighCutButton;
    std::unique_ptr<IconButton> decayLowShelfButton;
    std::unique_ptr<IconButton> decayHighShelfButton;
    std::unique_ptr<IconButton> decayPeakButton;
    std::unique_ptr<juce::Label> swirlLabel;
    std::unique_ptr<juce::Label> lateReverbModeLabel;
    std::unique_ptr<juce::ComboBox> algorithmBox;
    std::unique_ptr<ProcessorParameterSlider> swirlSlider;
    std::unique_ptr<IconButton> freezeButton;
    std::unique_ptr<juce::Label> bloomLabel;
    std::unique_ptr<ProcessorParameterSlider> bloomSlider;
    std::unique_ptr<juce::Label> dispersionLabel;
    std::unique_ptr<ProcessorParameterSlider> dispersionSlider;
    std::unique_ptr<LevelMeter> levelMeter;
    std::unique_ptr<Axis> levelAxis;

    // Hz: 20 to half the sample rate.
    zolt::types::Range<float> frequencyRange;
    // %: the range of the decay times.
    zolt::types::Range<float> decayTimeRange;
    // dB: Dry Level minus Reverb Level when it was last captured.
    float levelsOffset = 0.0f;
    // While one level slider moves the other, the other's notification moves nothing back.
    bool couplingLevels = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TamberlynUI)
};
