/*
 * Checks the full editor as a whole. It covers the order, names, bounds and texts of the editor's
 * children, and how its sliders, choice boxes and switches are bound to processor parameters. It
 * also covers how the chosen algorithm changes which controls show and are usable, and how edits
 * count in the processor's undo history. The remaining tests cover how the frequency axes and
 * decay grid follow the sample rate, and what the level meter reads. Every test uses the fixture's
 * stereo 48 kHz processor and plug-in editor and finds controls by name.
 */
#include "ui/editors/TamberlynUITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zolt;
using namespace zolt::testing;

namespace
{
// A value a tenth of the way up a parameter's range from its start, or from its end, on its 0.1 grid.
float pick(audio::BaseAudioProcessor& processor, int id, float proportion)
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    processor.getParameterRange(id, minimum, maximum);
    // Interpolates within the range and rounds to tenths. For example, a range of -24 to 12 with
    // proportion 0.3 gives -24 + 10.8 = -13.2, and a range of 0 to 100 with 0.8 gives 80.0.
    return std::round((minimum + proportion * (maximum - minimum)) * 10.0f) / 10.0f;
}
} // namespace

TEST_F(TamberlynUITest, ChildrenInTheirOrderWithTheirNamesBoundsAndTexts)
{
    struct Child
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text; // of a label or a button; null for other kinds
    };
    // Entries follow the editor's child order. An x of -1 marks bounds that depend on the header
    // and are checked separately below. Pairs such as Swirl and Modulation Rate, or Bloom and
    // Modulation Depth, share bounds because the algorithm test shows only one of each pair at a
    // time.
    const Child expected[] = {
        { "header", { 0, 0, 800, 48 }, nullptr },
        { "lowerPanel", { 320, 313, 480, 261 }, nullptr },
        { "upperPanel", { 320, 48, 480, 261 }, nullptr },
        { "timeAxis", { 320, 56, 44, 229 }, nullptr },
        { "ER Boost", { 180, 84, 72, 160 }, nullptr },
        { "Reverb Level", { 100, 84, 72, 160 }, nullptr },
        { "reverbLevelLabel", { 100, 48, 72, 32 }, "Reverb\nlevel (dB)" },
        { "Room Size", { 132, 348, 96, 96 }, nullptr },
        { "roomSizeLabel", { 132, 324, 96, 16 }, "Room size (%)" },
        { "Modulation Rate", { 168, 492, 72, 72 }, nullptr },
        { "modulationRateLabel", { 160, 460, 88, 32 }, "Modulation\nrate (Hz)" },
        { "Modulation Depth", { 248, 492, 72, 72 }, nullptr },
        { "modulationDepthLabel", { 240, 460, 88, 32 }, "Modulation\ndepth (%)" },
        { "Pre-Delay", { 248, 372, 72, 72 }, nullptr },
        { "preDelayLabel", { 240, 332, 88, 32 }, "Pre-delay\n(ms)" },
        { "EarlyReflectionsType", { 136, 290, 176, 22 }, nullptr },
        { "earlyReflectionsModeLabel", { 16, 288, 120, 24 }, "Early reflections:" },
        { "Stereo Spread", { 8, 492, 72, 72 }, nullptr },
        { "stereoSpreadLabel", { 0, 460, 88, 32 }, "Stereo\nspread (%)" },
        { "Dry Level", { 20, 84, 72, 160 }, nullptr },
        { "dryLevelLabel", { 20, 48, 72, 32 }, "Dry level\n(dB)" },
        { "rtFrequencyAxis", { 348, 269, 452, 40 }, nullptr },
        { "reverbTimeEditor", { 364, 72, 420, 197 }, nullptr },
        { "gainAxis", { 320, 317, 44, 233 }, nullptr },
        { "eqFrequencyAxis", { 348, 534, 452, 40 }, nullptr },
        { "equalizerEditor", { 364, 334, 420, 200 }, nullptr },
        { "reverbTimeEditorLabel", { 360, 50, 272, 24 }, "Decay Editor" },
        { "equalizerLabel", { 360, 312, 272, 24 }, "Output Equalizer" },
        { "Reverb Time", { 24, 348, 96, 96 }, nullptr },
        { "reverbTimeLabel", { 24, 324, 96, 16 }, "Reverb time (s)" },
        { "erLevelLabel", { 180, 48, 72, 32 }, "ER\nboost (dB)" },
        { "Dry Mute", { 8, 222, 24, 24 }, "" },
        { "Reverb Mute", { 88, 222, 24, 24 }, "" },
        { "ER Mute", { 168, 222, 24, 24 }, "" },
        { "ignoreLevelsButton", { -1, 8, 24, 24 }, "L" }, // x follows the header's preset controls
        { "lockLevelsButton", { 84, 142, 20, 20 }, "L" },
        { "EQ Low Cut Enable", { 642, 313, 28, 20 }, "LC" },
        { "EQ High Cut Enable", { 754, 313, 28, 20 }, "HC" },
        { "EQ Low Shelf Enable", { 670, 313, 28, 20 }, "LS" },
        { "EQ High Shelf Enable", { 726, 313, 28, 20 }, "HS" },
        { "EQ Peak Enable", { 698, 313, 28, 20 }, "P" },
        { "Decay Low Cut Enable", { 643, 52, 28, 20 }, "LC" },
        { "Decay High Cut Enable", { 755, 52, 28, 20 }, "HC" },
        { "Decay Low Shelf Enable", { 671, 52, 28, 20 }, "LS" },
        { "Decay High Shelf Enable", { 727, 52, 28, 20 }, "HS" },
        { "Decay Peak Enable", { 699, 52, 28, 20 }, "P" },
        { "swirlLabel", { 160, 460, 88, 32 }, "Swirl\n(%)" },
        { "lateReverbModeLabel", { 16, 260, 120, 24 }, "Algorithm:" },
        { "Algorithm", { 136, 262, 176, 22 }, nullptr },
        { "Swirl", { 168, 492, 72, 72 }, nullptr },
        { "Freeze", { 12, 422, 24, 24 }, "" },
        { "bloomLabel", { 240, 460, 88, 32 }, "Bloom\n(%)" },
        { "Bloom", { 248, 492, 72, 72 }, nullptr },
        { "dispersionLabel", { 80, 460, 88, 32 }, "Dispersion\n(%)" },
        { "Dispersion", { 88, 492, 72, 72 }, nullptr },
        { "levelMeter", { 286, 62, 24, 176 }, nullptr },
        { "levelAxis", { 243, 46, 44, 208 }, nullptr },
    };

    // The base's resize corner and the tooltip window of plug-in mode are no controls.
    std::vector<juce::Component*> children;
    // Only components that are neither the resize corner nor the tooltip window are compared
    // against the list.
    for (auto* component : editor->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*>(component) == nullptr
            && dynamic_cast<juce::TooltipWindow*>(component) == nullptr)
            children.push_back(component);
    // This is asserted rather than expected, so the indexed loop never reads past the end of the
    // list.
    ASSERT_EQ(children.size(), std::size(expected));

    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto& e = expected[i];
        auto* component = children[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(component->getName(), e.name);
        // Skips the bounds check for any entry whose x is negative.
        if (e.bounds.getX() >= 0)
        {
            EXPECT_EQ(component->getBounds(), e.bounds);
        }
        if (auto* label = dynamic_cast<juce::Label*>(component))
        {
            EXPECT_EQ(label->getText(), e.text);
            EXPECT_FALSE(label->isEditable());
            EXPECT_EQ(label->getFont().getHeight(), 13.0f);
            EXPECT_FALSE(label->getFont().isBold());
        }
        if (auto* button = dynamic_cast<juce::Button*>(component))
        {
            EXPECT_EQ(button->getButtonText(), e.text);
        }
    }

    // The ignore switch sits in the header strip, 32 pixels left of the preset controls.
    auto& header = child<ProcessorHeaderComponent>("header");
    // The preset box indent comes from the header, so the switch's x is worked out from it rather
    // than fixed in the list.
    EXPECT_EQ(child("ignoreLevelsButton").getBounds(),
              juce::Rectangle<int>(header.getPresetBoxIndent() - 32, 8, 24, 24));

    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 800, 580));
    EXPECT_FALSE(editor->isResizeEnabled());
}

TEST_F(TamberlynUITest, TheFullProcessorMakesThisEditor)
{
    EXPECT_TRUE(processor.hasUserInterface());
    // The unique_ptr owns the created editor, so it is deleted when the test ends even if the cast
    // fails.
    std::unique_ptr<audio::ProcessorUI> made(processor.createUserInterface());
    auto* full = dynamic_cast<TamberlynUI*>(made.get());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getProcessor(), &processor);
    EXPECT_EQ(full->getBounds(), juce::Rectangle<int>(0, 0, 800, 580));
}

TEST_F(TamberlynUITest, SlidersTakeTheirParametersAndKeepTheirShape)
{
    constexpr auto linear = juce::Slider::LinearVertical;
    constexpr auto rotary = juce::Slider::RotaryVerticalDrag;
    struct Case
    {
        const char* name;
        int id;
        juce::Slider::SliderStyle style;
        int textBoxWidth;
        double skew;
    };
    // The level sliders are vertical bars and the rest are rotary knobs. A skew below 1 gives more
    // of a knob's travel to the low end of its range.
    const Case cases[] = {
        { "Dry Level", reverb::dryLevel, linear, 50, 1.0 },
        { "Reverb Level", reverb::reverbLevel, linear, 50, 1.0 },
        { "ER Boost", reverb::earlyReflectionsBoost, linear, 50, 1.0 },
        { "Room Size", reverb::roomSize, rotary, 60, 0.7 },
        { "Modulation Rate", reverb::modulationRate, rotary, 60, 0.7 },
        { "Modulation Depth", reverb::modulationDepth, rotary, 60, 0.7 },
        { "Pre-Delay", reverb::preDelay, rotary, 60, 0.4 },
        { "Reverb Time", reverb::reverbTime, rotary, 60, 0.5 },
        { "Stereo Spread", reverb::spread, rotary, 60, 1.0 },
        { "Swirl", reverb::swirl, rotary, 60, 1.0 },
        { "Bloom", reverb::bloom, rotary, 60, 1.0 },
        { "Dispersion", reverb::dispersion, rotary, 60, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& slider = child<ProcessorParameterSlider>(c.name);
        EXPECT_EQ(slider.getSliderStyle(), c.style);
        EXPECT_EQ(slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE(slider.isTextBoxEditable());
        EXPECT_EQ(slider.getTextBoxWidth(), c.textBoxWidth);
        EXPECT_EQ(slider.getTextBoxHeight(), 20);
        // The skew stays when the parameter's range arrives.
        EXPECT_DOUBLE_EQ(slider.getSkewFactor(), c.skew);

        float minimum = 0.0f;
        float maximum = 0.0f;
        processor.getParameterRange(c.id, minimum, maximum);
        // The slider's span must equal the processor's range exactly.
        EXPECT_EQ(slider.getMinimum(), minimum);
        EXPECT_EQ(slider.getMaximum(), maximum);
        EXPECT_NEAR(slider.getValue(), value(c.id), 1e-4);
        EXPECT_EQ(editor->getControlParameterIndex(&slider), c.id);
    }
}

TEST_F(TamberlynUITest, EverySliderMovesItsParameterAndFollowsAChangeFromElsewhere)
{
    const std::pair<const char*, int> sliders[] = {
        { "Dry Level", reverb::dryLevel },
        { "Reverb Level", reverb::reverbLevel },
        { "ER Boost", reverb::earlyReflectionsBoost },
        { "Room Size", reverb::roomSize },
        { "Modulation Rate", reverb::modulationRate },
        { "Modulation Depth", reverb::modulationDepth },
        { "Pre-Delay", reverb::preDelay },
        { "Reverb Time", reverb::reverbTime },
        { "Stereo Spread", reverb::spread },
        { "Swirl", reverb::swirl },
        { "Bloom", reverb::bloom },
        { "Dispersion", reverb::dispersion },
    };

    for (const auto& [name, id] : sliders)
    {
        SCOPED_TRACE(name);
        auto& slider = child<ProcessorParameterSlider>(name);

        // Both values come from pick, so they lie on the 0.1 grid inside the range. Taking 0.3 and
        // 0.8 of the way up keeps the two apart.
        const float edited = pick(processor, id, 0.3f);
        // A synchronous edit reaches the processor without any message dispatch.
        slider.setValue(edited, juce::sendNotificationSync);
        EXPECT_NEAR(value(id), edited, 1e-4);

        const float automated = pick(processor, id, 0.8f);
        // The processor's change reaches the slider only once setFromElsewhere has dispatched its
        // message.
        setFromElsewhere(id, automated);
        EXPECT_NEAR(slider.getValue(), automated, 1e-4);
    }
}

TEST_F(TamberlynUITest, ChoicesSetTheirParametersAndShowTheItemOfTheValue)
{
    auto& models = child<juce::ComboBox>("EarlyReflectionsType");
    auto& algorithms = child<juce::ComboBox>("Algorithm");
    ASSERT_EQ(models.getNumItems(), 15);
    ASSERT_EQ(algorithms.getNumItems(), 2);
    EXPECT_EQ(algorithms.getItemText(0), "Zoziz Oriz");
    EXPECT_EQ(algorithms.getItemText(1), "Razare Ziva");

    const std::pair<float, const char*> shown[] = { { 0.0f, "Room" }, { 10.0f, "Tiles" }, { 14.0f, "Reverse" } };
    for (const auto& [model, text] : shown)
    {
        setFromElsewhere(reverb::earlyReflectionsType, model);
        // Item ids are the value plus one, because a juce ComboBox id of 0 means no selection. For
        // example, model 10 shows item 11, Tiles.
        EXPECT_EQ(models.getSelectedId(), static_cast<int>(model) + 1);
        EXPECT_EQ(models.getText(), text);
    }

    // Items 5, 12 and 1 set the values 4, 11 and 0.
    for (int item : { 5, 12, 1 })
    {
        SCOPED_TRACE(item);
        ParameterRecorder recorder(processor);
        models.setSelectedId(item, juce::sendNotificationSync);
        EXPECT_EQ(value(reverb::earlyReflectionsType), static_cast<float>(item - 1));
        // One gesture, which the host bridge passes on as a user edit.
        ASSERT_EQ(recorder.log.size(), 3u);
        // The begin and end entries name id 7, the early reflections type, with a single value
        // entry between them.
        EXPECT_EQ(recorder.log.front(), "begin 7");
        EXPECT_EQ(recorder.log.back(), "end 7");
    }

    for (int algorithm : { 1, 0 })
    {
        // Algorithm 1 is item id 2. The other algorithm is then set from the processor side, and
        // the box must follow to id (1 - algorithm) + 1, which is 2 - algorithm.
        algorithms.setSelectedId(algorithm + 1, juce::sendNotificationSync);
        EXPECT_EQ(value(reverb::algorithm), static_cast<float>(algorithm));
        setFromElsewhere(reverb::algorithm, static_cast<float>(1 - algorithm));
        EXPECT_EQ(algorithms.getSelectedId(), 2 - algorithm);
    }
}

TEST_F(TamberlynUITest, EverySwitchSetsItsParameterAndShowsWhatTheProcessorHolds)
{
    struct Case
    {
        const char* name;
        int id;
        bool tickedMeansOne; // a mute switch is ticked while its signal is on, that is while the mute is 0
    };
    const Case cases[] = {
        { "Dry Mute", reverb::dryMute, false },
        { "Reverb Mute", reverb::reverbMute, false },
        { "ER Mute", reverb::earlyReflectionsMute, false },
        { "Freeze", reverb::freeze, true },
        { "EQ Low Cut Enable", reverb::outputEqualizer + reverb::lowCutEnable, true },
        { "EQ Low Shelf Enable", reverb::outputEqualizer + reverb::lowShelfEnable, true },
        { "EQ Peak Enable", reverb::outputEqualizer + reverb::peakEnable, true },
        { "EQ High Shelf Enable", reverb::outputEqualizer + reverb::highShelfEnable, true },
        { "EQ High Cut Enable", reverb::outputEqualizer + reverb::highCutEnable, true },
        { "Decay Low Cut Enable", reverb::decayBands + reverb::lowCutEnable, true },
        { "Decay Low Shelf Enable", reverb::decayBands + reverb::lowShelfEnable, true },
        { "Decay Peak Enable", reverb::decayBands + reverb::peakEnable, true },
        { "Decay High Shelf Enable", reverb::decayBands + reverb::highShelfEnable, true },
        { "Decay High Cut Enable", reverb::decayBands + reverb::highCutEnable, true },
    };
    setFromElsewhere(reverb::algorithm, 0.0f); // every decay band can be switched

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& button = child<juce::Button>(c.name);
        EXPECT_EQ(editor->getControlParameterIndex(&button), c.id);

        for (float held : { 0.0f, 1.0f })
        {
            setFromElsewhere(c.id, held);
            // Traced: a mute held at 1 is unticked, since true == false is false, while Freeze
            // held at 1 is ticked.
            const bool ticked = (held == 1.0f) == c.tickedMeansOne;
            ASSERT_EQ(button.getToggleState(), ticked);

            // A click asks for the other state, as one gesture; the switch shows what comes back.
            ParameterRecorder recorder(processor);
            click(button);
            EXPECT_EQ(value(c.id), 1.0f - held);
            // Exactly three entries are logged: begin, a value printed with three decimals, and
            // end. So a click is one gesture carrying one change.
            EXPECT_EQ(recorder.log, (std::vector<std::string>{ "begin " + std::to_string(c.id),
                                                               "value " + std::to_string(c.id) + " "
                                                                   + (held == 1.0f ? "0.000" : "1.000"),
                                                               "end " + std::to_string(c.id) }));
            // The new state may come back only through a message, so messages are dispatched until
            // the switch shows it.
            ASSERT_TRUE(dispatchUntil([&] { return button.getToggleState() == !ticked; }));
        }
    }
}

TEST_F(TamberlynUITest, ASwitchThatDoesNotFlipItselfShowsTheChangeOnlyWhenItComesBack)
{
    auto& freeze = child<juce::Button>("Freeze");
    setFromElsewhere(reverb::freeze, 0.0f);

    // Calling buttonClicked directly skips the button's own toggle, so at first only the processor
    // changes. The switch shows the change once the message is handled.
    editor->buttonClicked(&freeze);
    EXPECT_EQ(value(reverb::freeze), 1.0f);
    EXPECT_FALSE(freeze.getToggleState());
    dispatchPendingMessages();
    EXPECT_TRUE(freeze.getToggleState());

    // A mute switch has flipped itself when it is told: a click on a ticked Dry Mute mutes the dry signal.
    auto& dryMute = child<juce::Button>("Dry Mute");
    setFromElsewhere(reverb::dryMute, 1.0f);
    ASSERT_FALSE(dryMute.getToggleState());
    // A click through the framework flips the mute switch to ticked, and the editor turns that
    // into a mute value of 0.
    click(dryMute);
    EXPECT_TRUE(dryMute.getToggleState());
    EXPECT_EQ(value(reverb::dryMute), 0.0f);
}

TEST_F(TamberlynUITest, TheAlgorithmChoosesItsKnobsAndDecayBands)
{
    const auto visible = [this](const char* name) { return child(name).isVisible(); };
    const char* const zozizOrizOnly[] = { "Swirl", "swirlLabel", "Bloom", "bloomLabel" };
    const char* const razareZivaOnly[] = { "Modulation Rate", "modulationRateLabel", "Modulation Depth",
                                           "modulationDepthLabel" };
    const char* const cutsAndPeak[] = { "Decay Low Cut Enable", "Decay Peak Enable", "Decay High Cut Enable" };
    // Four decay bands are switched on, so disabled switches can be seen reading unticked even
    // though their parameters hold 1.
    for (int enable : { reverb::lowCutEnable, reverb::peakEnable, reverb::highCutEnable, reverb::lowShelfEnable })
        setFromElsewhere(reverb::decayBands + enable, 1.0f);

    // Algorithm 1 hides Swirl and Bloom, shows the modulation knobs, and disables the cut and peak
    // decay switches, while the low shelf switch keeps its tick.
    setFromElsewhere(reverb::algorithm, 1.0f);
    for (const char* name : zozizOrizOnly)
        EXPECT_FALSE(visible(name)) << name;
    for (const char* name : razareZivaOnly)
        EXPECT_TRUE(visible(name)) << name;
    for (const char* name : cutsAndPeak)
    {
        EXPECT_FALSE(child<juce::Button>(name).isEnabled()) << name;
        EXPECT_FALSE(child<juce::Button>(name).getToggleState()) << name;
    }
    EXPECT_TRUE(child<juce::Button>("Decay Low Shelf Enable").getToggleState());

    // The choice switches the knobs at once, before the change comes back.
    child<juce::ComboBox>("Algorithm").setSelectedId(1, juce::sendNotificationSync);
    for (const char* name : zozizOrizOnly)
        EXPECT_TRUE(visible(name)) << name;
    for (const char* name : razareZivaOnly)
        EXPECT_FALSE(visible(name)) << name;
    for (const char* name : cutsAndPeak)
    {
        EXPECT_TRUE(child<juce::Button>(name).isEnabled()) << name;
        EXPECT_TRUE(child<juce::Button>(name).getToggleState()) << name;
    }
}

TEST_F(TamberlynUITest, EveryEditIsOneUndoStepAndARefreshIsNone)
{
    const auto depth = [this] { return processor.getUndoDepth(); };

    // The ignore and lock switches are included, and each click must add exactly one step.
    for (const char* name : { "Dry Mute", "Freeze", "EQ Peak Enable", "Decay Low Shelf Enable", "ignoreLevelsButton",
                              "lockLevelsButton" })
    {
        const auto before = depth();
        click(child<juce::Button>(name));
        EXPECT_EQ(depth(), before + 1) << name;
    }

    for (const char* name : { "EarlyReflectionsType", "Algorithm" })
    {
        auto& box = child<juce::ComboBox>(name);
        const auto before = depth();
        // Switching between ids 1 and 2 makes sure the selection really changes, whatever the box
        // held.
        box.setSelectedId(box.getSelectedId() == 1 ? 2 : 1, juce::sendNotificationSync);
        EXPECT_EQ(depth(), before + 1) << name;
    }

    // A drag is one step from its start, however far it goes.
    auto& knob = child<ProcessorParameterSlider>("Room Size");
    const auto before = depth();
    // Each event is at x 48 with its drag starting at y 40, so the two upward moves belong to one
    // drag.
    const auto at = [&](float y) { return mouseEvent(knob, { 48.0f, y }, {}, 1, true, { 48.0f, 40.0f }); };
    knob.mouseDown(at(40.0f));
    knob.mouseDrag(at(30.0f));
    knob.mouseDrag(at(10.0f));
    knob.mouseUp(at(10.0f));
    EXPECT_EQ(depth(), before + 1);

    const auto afterEdits = depth();
    // A change from elsewhere, a refresh of all controls and a reset to defaults, with messages
    // dispatched, must leave the depth where the edits left it.
    setFromElsewhere(reverb::reverbTime, 5.0f);
    editor->updateParameterControls();
    processor.resetToDefaultSettings();
    dispatchPendingMessages();
    EXPECT_EQ(depth(), afterEdits);
}

TEST_F(TamberlynUITest, TheFrequencyRangeReachesHalfTheSampleRate)
{
    const auto frequencyAxes = [](TamberlynUI& ui)
    {
        std::vector<types::Range<double>> ranges;
        // Picks the two axes whose names end in FrequencyAxis. The reference cast throws if such a
        // child is not an Axis.
        for (auto* component : ui.getChildren())
            if (component->getName().endsWith("FrequencyAxis"))
                ranges.push_back(dynamic_cast<Axis&>(*component).getValueRange());
        return ranges;
    };

    // Before the host tells a rate, 48 kHz is assumed.
    InspectableTamberlynProcessor unprepared;
    // This processor has had no setFormat call, yet its axes still run from 20 Hz to 24 kHz.
    TamberlynUI first(&unprepared);
    EXPECT_EQ(frequencyAxes(first), (std::vector<types::Range<double>>(2, { 20.0, 24000.0 })));

    // A new rate shows with the next refresh.
    EXPECT_EQ(frequencyAxes(*editor), (std::vector<types::Range<double>>(2, { 20.0, 24000.0 })));
    processor.setFormat(stereo(96000.0), stereo(96000.0));
    // The axes change only when the controls are refreshed after the new format. At 96 kHz they
    // then end at 48 kHz.
    editor->updateParameterControls();
    EXPECT_EQ(frequencyAxes(*editor), (std::vector<types::Range<double>>(2, { 20.0, 48000.0 })));
}

TEST_F(TamberlynUITest, TheDecayGridMarksEveryDecadeStepUpToTheTopOfTheRange)
{
    // Vertical lines in a colour of their own, counted along the top row of the decay editor.
    const auto gridColumns = [this](double sampleRate)
    {
        processor.setFormat(stereo(sampleRate), stereo(sampleRate));
        editor->updateParameterControls();
        auto& decay = decayEditor();
        // Painting the grid lime makes its lines stand out in row 1 of the picture.
        decay.setColour(CurveEditor::gridColourId, juce::Colours::lime);
        const auto image = paintComponent(decay);

        std::vector<float> centres;
        int runStart = -1;
        // x runs one past the width and reads black there, so a green run touching the right edge
        // is still closed and counted.
        for (int x = 0; x <= image.getWidth(); ++x)
        {
            const auto c = x < image.getWidth() ? image.getPixelAt(x, 1) : juce::Colours::black;
            // A pixel counts as grid when its green exceeds both its red and its blue by more than
            // 40.
            const bool green = c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40;
            if (green && runStart < 0)
                runStart = x;
            if (!green && runStart >= 0)
            {
                // A run's centre is the mean of its first and last green columns. For example, a
                // run from 10 to 12 ends when x is 13, giving 0.5 * (10 + 13 - 1) = 11.
                centres.push_back(0.5f * static_cast<float>(runStart + x - 1));
                runStart = -1;
            }
        }
        return centres;
    };
    // 20, 30, ... 90, 100, 200, ... 900, 1000, ... Hz below the top of the range.
    const auto gridFrequencies = [](float top)
    {
        std::vector<float> frequencies;
        for (float decade = 10.0f; decade < top; decade *= 10.0f)
            for (int step = decade == 10.0f ? 2 : 1; step <= 9 && step * decade < top; ++step)
                frequencies.push_back(step * decade);
        return frequencies;
    };

    for (const auto& [rate, lastLine] : { std::pair<double, float>(48000.0, 20000.0f), { 96000.0, 40000.0f } })
    {
        SCOPED_TRACE(rate);
        const float top = static_cast<float>(rate / 2.0);
        const auto frequencies = gridFrequencies(top);
        ASSERT_EQ(frequencies.back(), lastLine);

        const auto found = gridColumns(rate);
        ASSERT_EQ(found.size(), frequencies.size());
        const float width = static_cast<float>(decayEditor().getWidth());
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], std::log10(frequencies[i] / 20.0f) / std::log10(top / 20.0f) * (width - 1.0f) + 1.0f,
                        1.0f)
                << frequencies[i];
    }
}

TEST_F(TamberlynUITest, TheMeterShowsTheOutputUntilTheEditorCloses)
{
    auto& meter = editor->getLevelMeter();
    EXPECT_EQ(meter.getViewMode(), LevelMeter::compactView);
    EXPECT_EQ(meter.getPeakHoldTime(), 5.0f);
    EXPECT_EQ(meter.findColour(BaseTheme::meterBackgroundColourId).getARGB(), 0x1000000au);
    EXPECT_EQ(meter.getMode(), LevelMeter::digitalFullScale);
    EXPECT_EQ(meter.getOversamplingFactor(), 1);
    EXPECT_EQ(child<Axis>("levelAxis").getValueRange(), (types::Range<double>(-60.0, 0.0)));

    // A fixed seed keeps the noise the same on every run.
    juce::Random random(3);
    for (int block = 0; block < 20; ++block)
        processor.process(noiseBlock(random, 2, 256), false);
    // Calling the timer callback directly makes the meter take its levels without waiting for a
    // timer.
    meter.timerCallback();
    ASSERT_EQ(meter.getPeakLevels().size(), 2u);
    // Each of the two channels must show a peak above 0.01.
    for (float level : meter.getPeakLevels())
        EXPECT_GT(level, 0.01f);

    // Editors come and go while audio runs; each one's meter is written to until it closes.
    editor.reset();
    openAndCloseEditorsWhileAudioRuns<TamberlynUI>(processor, 5);
}
