/*
 * Tests the basic reverb editor against its processor: the layout and text of its children, the
 * reduced header strip, the upgrade seal, the mix knob and level meter, the fixed window size,
 * undo and host gestures for program clicks and mix drags, host automation, the meter's view of
 * the output, and the colours the host uses to highlight controls. Each test gets a fixture whose
 * processor runs at 48 kHz stereo and whose editor is set up as a plug-in. Clicks go through the
 * message queue like real clicks. The editor lights program buttons only after pending messages
 * are handled, so most checks on the lit button wait with dispatchUntil.
 */
#include "ui/editors/EditorTestSupport.h"

#include "product/ProductTestSupport.h"
#include "engine/ReverberationParameterIds.h"
#include "product/TamberlynBasicProcessor.h"
#include "product/TamberlynProcessor.h"
#include "ui/UiTestSupport.h"
#include "ui/editors/HeaderTestSupport.h"
#include "ui/editors/TamberlynBasicUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace zolt;
using namespace zolt::testing;
using audio::TamberlynBasicProcessor;

namespace
{
constexpr int programId = TamberlynBasicProcessor::programParameterId;
constexpr int mixId = TamberlynBasicProcessor::mixParameterId;

// Builds a format with the default channel mapping for the given channel count; for example,
// formatOf(1, 44100.0) gives mono at 44.1 kHz.
audio::AudioFormat formatOf(int channels, double sampleRate = 48000.0)
{
    audio::AudioFormat format;
    format.createDefaultChannelMapping(channels);
    format.sampleRate = sampleRate;
    return format;
}

// The processor must be given its formats before the editor is set up as a plug-in, because the
// meter takes the processor's output format during set-up.
class TamberlynBasicUITest : public UiTest
{
protected:
    TamberlynBasicUITest()
    {
        processor.setFormat(formatOf(2), formatOf(2));
        editor->setupAsPlugIn();
    }

    // The program whose button is lit, or -1 when not exactly one is.
    int litProgram()
    {
        // Stays -1 when no button is lit; a second lit button returns -1 at once, so a result of 0
        // to 3 means exactly one button is lit.
        int lit = -1;
        for (int program = 0; program < 4; ++program)
            if (editor->getProgramButton(program).getToggleState())
            {
                if (lit >= 0)
                    return -1;
                lit = program;
            }
        return lit;
    }

    // The program parameter is held as a float, so it is rounded to get the program index.
    int program() { return juce::roundToInt(processor.getParameterValue(programId)); }

    // A click as the framework delivers it: the button's click message, handled on the message thread.
    void click(juce::Button& button)
    {
        // triggerClick only posts the click, so the handler has not run until the pending messages
        // are dispatched.
        button.triggerClick();
        dispatchPendingMessages();
    }

    // Declared before the editor, so the processor is built first and destroyed after the editor,
    // which holds a raw pointer to it.
    TamberlynBasicProcessor processor;
    std::unique_ptr<TamberlynBasicUI> editor = std::make_unique<TamberlynBasicUI>(&processor);
};
} // namespace

TEST_F(TamberlynBasicUITest, ChildrenInTheirOrderWithTheirNamesBoundsAndTexts)
{
    constexpr int left = juce::Button::ConnectedOnLeft;
    constexpr int right = juce::Button::ConnectedOnRight;
    struct Child
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text; // the button or label text
        const char* tooltip;
        int connectedEdges;
    };
    // Listed in the order the editor adds its children, which is not the order of the programs:
    // Hall comes first but sits third in the bar, and Lush hall comes after the labels.
    const Child expected[] = {
        { "header", { 0, 0, 512, 48 }, nullptr, nullptr, 0 },
        { "Program", { 256, 56, 120, 28 }, "Hall", "Click to use a concert hall reverb simulation", left | right },
        { "Program", { 16, 56, 120, 28 }, "Plate", "Click to use a mechanical plate reverb simulation", right },
        { "Program", { 136, 56, 120, 28 }, "Room", "Click to use a room reverb simulation", left | right },
        { "Mix", { 88, 136, 332, 304 }, nullptr, "The reverb mix in percent from dry at 0% to all wet at 100%", 0 },
        { "", { 88, 104, 332, 24 }, "Reverb mix (%)", nullptr, 0 },
        { "levelMeter", { 57, 111, 24, 305 }, nullptr, nullptr, 0 },
        { "levelAxis", { 14, 95, 44, 337 }, nullptr, nullptr, 0 },
        { "dryLabel", { 96, 392, 72, 24 }, "Dry", nullptr, 0 },
        { "", { 344, 392, 72, 24 }, "Wet", nullptr, 0 },
        { "Program", { 376, 56, 120, 28 }, "Lush hall", "Click to use a dreamy phantasy hall reverb simulation", left },
        { "awardButton", { 400, 336, 96, 96 }, "new button",
          "Click here to learn more about the full version of Tamberlyn 2 and how to upgrade", 0 },
    };

    // The base's resize corner comes first and is hidden; the tooltip window of plug-in mode is no control.
    std::vector<juce::Component*> controls;
    // Hidden children, such as the base's resize corner, are skipped, so the expected list only
    // has to hold the visible controls.
    for (auto* child : editor->getChildren())
        if (child->isVisible())
            controls.push_back(child);
    // The count is checked with ASSERT so that indexing expected[i] below cannot run past the
    // array.
    ASSERT_EQ(controls.size(), std::size(expected));

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& e = expected[i];
        auto* child = controls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(child->getName(), e.name);
        EXPECT_EQ(child->getBounds(), e.bounds);
        if (auto* button = dynamic_cast<juce::Button*>(child))
        {
            EXPECT_EQ(button->getButtonText(), e.text);
            EXPECT_EQ(button->getConnectedEdgeFlags(), e.connectedEdges);
            // The lit state follows the processor's program and not the click, so a click must not
            // toggle the button by itself.
            EXPECT_FALSE(button->getClickingTogglesState());
        }
        if (auto* label = dynamic_cast<juce::Label*>(child))
        {
            EXPECT_EQ(label->getText(), e.text);
            EXPECT_FALSE(label->isEditable());
        }
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(child))
        {
            // A null tooltip in the table means an empty one, because the text getter never
            // returns null.
            EXPECT_EQ(client->getTooltip(), e.tooltip ? e.tooltip : "");
        }
    }

    // The program bar runs from 16 to 496 in the order Plate, Room, Hall, Lush hall.
    for (int program = 0; program < 4; ++program)
        EXPECT_EQ(editor->getProgramButton(program).getX(), 16 + 120 * program);
}

TEST_F(TamberlynBasicUITest, TheHeaderStripUndoesAndComparesWithoutPresetNavigation)
{
    auto& header = editor->getHeader();
    for (const auto* name : { "previousPresetButton", "nextPresetButton", "currentPresetButton", "searchPresetButton" })
        EXPECT_FALSE(findControl(header, name).isVisible()) << name;
    for (const auto* name : { "undoButton", "redoButton", "aSettingsButton", "bSettingsButton", "menuButton" })
        EXPECT_TRUE(findControl(header, name).isVisible()) << name;

    // The strip works on this editor's processor: its undo takes a program click back.
    click(editor->getProgramButton(0));
    // The undo button is enabled by a later message, so the test waits for it before clicking.
    ASSERT_TRUE(dispatchUntil([&] { return findControl(header, "undoButton").isEnabled(); }));
    click(findControl(header, "undoButton"));
    // Program 2, Hall, was active before the click on program 0, so undo returns to it.
    EXPECT_EQ(program(), 2);
    EXPECT_TRUE(dispatchUntil([&] { return litProgram() == 2; }));
}

TEST_F(TamberlynBasicUITest, TheSealStoresAnUndoStateAndLeavesTheProgram)
{
    // This test program lies in no bundle, so there is no page to open (the hosted tests open it).
    EXPECT_EQ(TamberlynBasicUI::getUpgradePage(juce::File()), juce::File());
    // The seal is the upgrade button. Even with no page to open, its click stores an undo state.
    click(editor->getUpgradeButton());
    EXPECT_TRUE(editor->getSettingsManager()->canUndo());
    EXPECT_EQ(program(), 2);
    EXPECT_EQ(litProgram(), 2);
}

TEST_F(TamberlynBasicUITest, KnobMeterAndScaleAreSetUpForTheOutput)
{
    auto& knob = editor->getMixSlider();
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(knob.isTextBoxEditable());
    EXPECT_EQ(knob.getTextBoxWidth(), 80);
    EXPECT_EQ(knob.getTextBoxHeight(), 20);
    EXPECT_EQ(knob.getMinimum(), 0.0);
    EXPECT_EQ(knob.getMaximum(), 100.0);
    // Compared with a tolerance because 0.1 has no exact binary representation.
    EXPECT_NEAR(knob.getInterval(), 0.1, 1e-7);
    EXPECT_EQ(knob.getValue(), 100.0); // the processor's Mix, shown since the set-up

    auto& meter = editor->getLevelMeter();
    EXPECT_EQ(meter.getViewMode(), LevelMeter::compactView);
    EXPECT_EQ(meter.getPeakHoldTime(), 5.0f);
    EXPECT_EQ(meter.findColour(BaseTheme::meterBackgroundColourId).getARGB(), 0x1000000au);
    EXPECT_EQ(meter.getMode(), LevelMeter::digitalFullScale);
    EXPECT_EQ(meter.getScaleMid(), -60.0f);
    EXPECT_EQ(meter.getScaleBottom(), -60.0f);
    EXPECT_EQ(meter.getOversamplingFactor(), 1);
    EXPECT_EQ(meter.getFormat().getNumChannels(), 2);

    auto& axis = editor->getLevelAxis();
    // The axis spans -60 to 0 dB, matching the meter's bottom of -60 dB and its full-scale mode.
    EXPECT_EQ(axis.getValueRange(), (types::Range<double>(-60.0, 0.0)));
}

TEST_F(TamberlynBasicUITest, TheWindowKeepsItsSizeAndStoresNone)
{
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 512, 456));
    EXPECT_FALSE(editor->isResizeEnabled());
    // Child 0 is the base's resize corner. It stays hidden because resizing is off.
    EXPECT_FALSE(editor->getChildComponent(0)->isVisible()); // the resize corner

    // Stored or applied sizes are not taken.
    editor->setProperty(audio::ProcessorUI::uiWidthPropertyId, 800, true);
    // Passing true for the last argument applies the size at once. The bounds still stay 512 x
    // 456.
    editor->setProperty(audio::ProcessorUI::uiHeightPropertyId, 600, true);
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 512, 456));

    std::vector<std::tuple<int, std::string>> keys;
    // Only the tooltip switch is stored with the plug-in's state. The width and height keys are
    // left out, so a stored size can never come back.
    editor->getPersistentProperties(keys);
    EXPECT_EQ(keys, (std::vector<std::tuple<int, std::string>>{
                        { audio::ProcessorUI::showTooltipsPropertyId, "EnableTooltips" } }));
}

TEST_F(TamberlynBasicUITest, AProgramClickIsOneUndoStepAndLightsTheProgramTheProcessorHolds)
{
    ASSERT_EQ(litProgram(), 2); // Hall, the default

    // Holds the program before each click. Iterating 0, 1, 3, 2 visits every program and ends on
    // the default Hall.
    int previous = 2;
    for (int clicked : { 0, 1, 3, 2 })
    {
        SCOPED_TRACE(clicked);
        // Made anew for each click, so its log holds only that click's gesture.
        ParameterRecorder recorder(processor);
        click(editor->getProgramButton(clicked));
        EXPECT_EQ(program(), clicked);
        // One gesture, so that the host hears of it as of any user edit.
        EXPECT_EQ(recorder.log, (std::vector<std::string>{ "begin 0", "value 0 " + std::to_string(clicked) + ".000",
                                                           "end 0" }));
        // Waits because the button is lit from a message that follows the parameter change.
        ASSERT_TRUE(dispatchUntil([&] { return litProgram() == clicked; }));

        // Undo gives the program before the click back, and its button lights again; redo returns.
        editor->getSettingsManager()->undo();
        // The parameter changes at once on undo; only the lit button waits for messages.
        EXPECT_EQ(program(), previous);
        ASSERT_TRUE(dispatchUntil([&] { return litProgram() == previous; }));
        editor->getSettingsManager()->redo();
        ASSERT_TRUE(dispatchUntil([&] { return litProgram() == clicked; }));
        previous = clicked;
    }
}

TEST_F(TamberlynBasicUITest, ClickingTheCurrentProgramReloadsIt)
{
    auto& inner = processor.getInnerProcessor();
    constexpr int reverbTime = audio::reverb_parameters::reverbTime;
    const float hallTime = inner.getParameterValue(reverbTime);
    // Moving the reverb time away from Hall's value lets the test see that clicking Hall again
    // reloads the program's settings.
    inner.setParameterValue(reverbTime, hallTime + 3.0f, nullptr, true);
    processor.setParameterValue(mixId, 40.0f, nullptr, true);
    dispatchPendingMessages();

    RecordingListener recorder;
    processor.addListener(&recorder);
    click(editor->getProgramButton(2));
    processor.removeListener(&recorder);

    EXPECT_EQ(program(), 2);
    EXPECT_EQ(inner.getParameterValue(reverbTime), hallTime);
    // A reload is reported as a single settings change, not one change per parameter.
    EXPECT_EQ(recorder.settingsChangedCount(), 1);
    EXPECT_EQ(litProgram(), 2);

    // The click stored the settings before it: undo brings back the same program and mix.
    processor.setParameterValue(mixId, 70.0f, nullptr, true);
    editor->getSettingsManager()->undo();
    EXPECT_EQ(program(), 2);
    EXPECT_NEAR(processor.getParameterValue(mixId), 40.0f, 1e-4);
}

TEST_F(TamberlynBasicUITest, HostAutomationLightsTheButtonOnlyOnceTheEditorRefreshes)
{
    int previous = 2;
    for (int automated : { 3, 0, 1, 2 })
    {
        SCOPED_TRACE(automated);
        // Sets the program on another thread, as host automation would, and joins so the value is
        // set before the checks run.
        std::thread automation([&] { processor.setParameterValue(programId, float(automated), nullptr, true); });
        automation.join();

        // Right after the change the editor still lights the previous program; only handling the
        // messages updates it.
        EXPECT_EQ(litProgram(), previous);
        EXPECT_TRUE(dispatchUntil([&] { return litProgram() == automated; }));
        previous = automated;
    }
}

TEST_F(TamberlynBasicUITest, AMixDragIsOneUndoStepInsideOneGesture)
{
    auto& knob = editor->getMixSlider();
    processor.setParameterValue(mixId, 50.0f, nullptr, true);
    dispatchPendingMessages();
    ASSERT_NEAR(knob.getValue(), 50.0, 1e-3);

    ParameterRecorder recorder(processor);
    // Builds a left-button event on the knob whose press position stays at (160, 150). Smaller y
    // values are drags upward, which raise a vertical-drag rotary knob.
    const auto at = [&](float y) { return mouseEvent(knob, { 160.0f, y }, {}, 1, true, { 160.0f, 150.0f }); };
    knob.mouseDown(at(150.0f));
    knob.mouseDrag(at(130.0f));
    knob.mouseDrag(at(100.0f));
    knob.mouseUp(at(100.0f));

    // A drag must yield at least a begin, one value and an end. Only the first and last entries
    // are fixed, because the number of value steps depends on the drag.
    ASSERT_GE(recorder.log.size(), 3u);
    EXPECT_EQ(recorder.log.front(), "begin 1");
    EXPECT_EQ(recorder.log.back(), "end 1");
    const float dragged = processor.getParameterValue(mixId);
    EXPECT_GT(dragged, 50.0f);

    editor->getSettingsManager()->undo();
    EXPECT_NEAR(processor.getParameterValue(mixId), 50.0f, 1e-4);
    ASSERT_TRUE(dispatchUntil([&] { return std::abs(knob.getValue() - 50.0) < 1e-3; }));
    editor->getSettingsManager()->redo();
    EXPECT_NEAR(processor.getParameterValue(mixId), dragged, 1e-4);
    ASSERT_TRUE(dispatchUntil([&] { return std::abs(knob.getValue() - dragged) < 1e-3; }));

    // The slider brackets a wheel step like a drag, so each step is an undo step of its own.
    juce::MouseWheelDetails wheel{};
    // A positive deltaY turns the knob up, so the mix rises above the dragged value.
    wheel.deltaY = 0.5f;
    knob.mouseWheelMove(at(150.0f), wheel);
    EXPECT_GT(processor.getParameterValue(mixId), dragged);
    editor->getSettingsManager()->undo();
    EXPECT_NEAR(processor.getParameterValue(mixId), dragged, 1e-4);
}

TEST_F(TamberlynBasicUITest, TheMeterShowsTheProcessorsOutputInItsFormat)
{
    auto& meter = editor->getLevelMeter();
    // Seeded so that the noise, and thus the levels, are the same on every run.
    juce::Random random(3);
    for (int block = 0; block < 20; ++block)
        processor.process(noiseBlock(random), false);
    // Called directly so the meter reads the levels at once instead of waiting for its timer.
    meter.timerCallback();
    ASSERT_EQ(meter.getPeakLevels().size(), 2u);
    for (float level : meter.getPeakLevels())
        EXPECT_GT(level, 0.01f);

    // A new output format reaches the meter at once, on the thread that set it.
    processor.setFormat(formatOf(1, 44100.0), formatOf(1, 44100.0));
    EXPECT_EQ(meter.getFormat().getNumChannels(), 1);
    EXPECT_EQ(meter.getFormat().sampleRate, 44100.0);
    processor.setFormat(formatOf(2), formatOf(2));
    EXPECT_EQ(meter.getFormat().getNumChannels(), 2);
}

TEST_F(TamberlynBasicUITest, EditorsOpenAndCloseWhileAnotherThreadProcesses)
{
    // The fixture's editor is dropped first, so only the helper's editors are attached to the
    // processor while audio runs on the other thread.
    editor.reset();
    openAndCloseEditorsWhileAudioRuns<TamberlynBasicUI>(processor, 25);
}

TEST_F(TamberlynBasicUITest, TheHostFindsAndHighlightsTheControlsByParameter)
{
    for (int program = 0; program < 4; ++program)
        EXPECT_EQ(editor->getControlParameterIndex(&editor->getProgramButton(program)), programId);
    EXPECT_EQ(editor->getControlParameterIndex(&editor->getMixSlider()), mixId);
    // Controls without a parameter report -1, so the host does not tie them to one.
    for (auto* other : std::initializer_list<juce::Component*>{ &editor->getLevelMeter(), &editor->getLevelAxis(),
                                                                &editor->getUpgradeButton() })
        EXPECT_EQ(editor->getControlParameterIndex(other), -1) << other->getName();

    const auto red = juce::Colours::red;
    // Highlighting the program parameter colours the text of all four program buttons but leaves
    // the mix knob alone.
    editor->setAutomationHighlight(programId, true, red);
    for (int program = 0; program < 4; ++program)
        EXPECT_EQ(editor->getProgramButton(program).findColour(juce::TextButton::textColourOnId), red);
    EXPECT_NE(editor->getMixSlider().findColour(juce::Slider::rotarySliderFillColourId), red);

    editor->setAutomationHighlight(programId, false, red);
    for (int program = 0; program < 4; ++program)
        EXPECT_NE(editor->getProgramButton(program).findColour(juce::TextButton::textColourOnId), red);
}

TEST_F(TamberlynBasicUITest, TheUpgradePictureFillsTheButtonInsideItsBounds)
{
    for (int size : { 96, 192 })
    {
        SCOPED_TRACE(size);
        const auto picture = TamberlynBasicUI::createUpgradePicture(size);
        ASSERT_EQ(picture.getWidth(), size);
        ASSERT_EQ(picture.getHeight(), size);
        // A round seal: the corners stay clear, the middle and the rim are solid.
        for (auto corner : { juce::Point<int>(1, 1), { size - 2, 1 }, { 1, size - 2 }, { size - 2, size - 2 } })
            EXPECT_EQ(picture.getPixelAt(corner.x, corner.y).getAlpha(), 0);
        EXPECT_EQ(picture.getPixelAt(size / 2, size / 2).getAlpha(), 255);
        // Sampled on the vertical centre line at size/16 from the top, which is (48, 6) at size 96
        // and (96, 12) at size 192, inside the rim.
        const auto rim = picture.getPixelAt(size / 2, size / 16);
        EXPECT_EQ(rim.getAlpha(), 255);
        EXPECT_GT(rim.getRed(), rim.getBlue() + 80); // gold
    }

    // The button keeps the picture's proportions and lightens it under the mouse.
    auto& button = editor->getUpgradeButton();
    // The button spans 400..496 and 336..432, so its centre is (448, 384). The probe 42 px above
    // it, at y = 342, lies in the seal's rim.
    const auto centre = button.getBounds().getCentre();
    const auto shade = [&](juce::Button::ButtonState state)
    {
        button.setState(state);
        // Paints the whole editor after setting the state, so the sample shows how the button
        // draws the picture for that state.
        return paintComponent(*editor).getPixelAt(centre.x, centre.y - 42).getBrightness();
    };
    const float normal = shade(juce::Button::buttonNormal);
    EXPECT_GT(shade(juce::Button::buttonOver), normal);
    EXPECT_LT(shade(juce::Button::buttonDown), normal);
}
