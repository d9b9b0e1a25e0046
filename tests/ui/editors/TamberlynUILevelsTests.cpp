/*
 * Checks the editor's two level switches. One makes a preset load leave the dry and reverb levels
 * as they are. The other ties the dry and reverb level sliders together. Each test presses the
 * switches with click and changes parameters with setFromElsewhere, and both of these dispatch
 * pending messages, so a change coming back from the processor is shown before anything is
 * checked. The ignore switch acts by handing a set of parameter ids to the processor, which the
 * fixture reads back through getIgnoredParameters.
 */
#include "ui/editors/TamberlynUITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace zolt;
using namespace zolt::testing;

namespace
{
constexpr int ignoreLevels = TamberlynUI::ignoreLevelsPropertyId;
constexpr int lockLevels = TamberlynUI::lockLevelsPropertyId;
} // namespace

TEST_F(TamberlynUITest, AFirstEditorStartsWithBothSwitchesOffAndKeepsThem)
{
    EXPECT_FALSE(child<juce::Button>("ignoreLevelsButton").getToggleState());
    EXPECT_FALSE(child<juce::Button>("lockLevelsButton").getToggleState());
    EXPECT_TRUE(processor.getIgnoredParameters().empty());
    // A count of one shows the ignore property is stored from construction. The next lines ask
    // with a default of true, so reading false proves a stored false rather than a fallback.
    EXPECT_EQ(editor->PropertyContainer::properties.count(ignoreLevels), 1u);
    EXPECT_FALSE(editor->getProperty<bool>(ignoreLevels, true));
    EXPECT_FALSE(editor->getProperty<bool>(lockLevels, true));

    // Saved with the editor's settings; the fixed size is not.
    std::vector<std::tuple<int, std::string>> keys;
    editor->getPersistentProperties(keys);
    // The expected order is tooltips, then lock, then ignore, as the editor reports them.
    EXPECT_EQ(keys, (std::vector<std::tuple<int, std::string>>{
                        { audio::ProcessorUI::showTooltipsPropertyId, "EnableTooltips" },
                        { lockLevels, "LockLevels" },
                        { ignoreLevels, "IgnoreLevels" } }));
}

TEST_F(TamberlynUITest, IgnoringLevelsKeepsTheDryAndReverbLevelsWhenAPresetLoads)
{
    const int levels[] = { reverb::dryLevel, reverb::dryMute, reverb::reverbLevel, reverb::reverbMute,
                           reverb::earlyReflectionsBoost, reverb::earlyReflectionsMute };
    // Each preset value differs from its current value, so every slot shows which source won after
    // the load.
    const float inPreset[] = { -3.0f, 0.0f, -8.0f, 1.0f, 5.0f, 1.0f };
    const float current[] = { 2.0f, 1.0f, 4.0f, 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 6; ++i)
        setFromElsewhere(levels[i], inPreset[i]);
    const auto preset = processor.createPresetXml("Levels");
    for (int i = 0; i < 6; ++i)
        setFromElsewhere(levels[i], current[i]);

    auto& ignore = child<juce::Button>("ignoreLevelsButton");
    click(ignore);
    EXPECT_TRUE(ignore.getToggleState());
    EXPECT_TRUE(editor->getProperty<bool>(ignoreLevels, false));
    // Only the dry level, dry mute and reverb level are handed over, so the reverb mute and the
    // early reflection pair still load from the preset.
    EXPECT_EQ(processor.getIgnoredParameters(), (std::set<int>{ reverb::dryLevel, reverb::dryMute, reverb::reverbLevel }));

    ASSERT_TRUE(processor.loadPresetXml(preset.get()));
    // Traced: the first three slots keep their current 2, 1 and 4, while the last three take the
    // preset's 1, 5 and 1.
    const float expected[] = { 2.0f, 1.0f, 4.0f, 1.0f, 5.0f, 1.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(value(levels[i]), expected[i]) << levels[i];

    click(ignore);
    EXPECT_FALSE(ignore.getToggleState());
    EXPECT_TRUE(processor.getIgnoredParameters().empty());
    ASSERT_TRUE(processor.loadPresetXml(preset.get()));
    EXPECT_EQ(value(reverb::dryLevel), -3.0f);

    // The list stays with the processor when the editor closes. A new editor starts from none, and its saved
    // setting, when the host reloads it, hands the levels over again.
    click(ignore);
    editor.reset();
    EXPECT_EQ(processor.getIgnoredParameters().size(), 3u);
    // Constructing a new editor empties the processor's set, so the next line sees none until the
    // property is set again.
    editor = std::make_unique<TamberlynUI>(&processor);
    EXPECT_TRUE(processor.getIgnoredParameters().empty());
    editor->setProperty(ignoreLevels, true, true);
    EXPECT_TRUE(child<juce::Button>("ignoreLevelsButton").getToggleState());
    EXPECT_EQ(processor.getIgnoredParameters().size(), 3u);
}

TEST_F(TamberlynUITest, LockedLevelsMoveTogetherWithinTheirRange)
{
    auto& dry = child<ProcessorParameterSlider>("Dry Level");
    auto& wet = child<ProcessorParameterSlider>("Reverb Level");
    // The starting difference is dry -6 minus reverb -10, which gives 4 dB.
    setFromElsewhere(reverb::dryLevel, -6.0f);
    setFromElsewhere(reverb::reverbLevel, -10.0f);
    click(child<juce::Button>("lockLevelsButton"));
    ASSERT_TRUE(child<juce::Button>("lockLevelsButton").getToggleState());

    // A drag moves a slider between the notifications of its start and its end, as typing a value does.
    const auto drag = [](juce::Slider& slider, double to)
    {
        // The scoped notification starts the slider's drag on construction and ends it on
        // destruction, so the lock sees a whole drag around the single setValue.
        const juce::Slider::ScopedDragNotification dragging(slider);
        slider.setValue(to, juce::sendNotificationSync);
    };
    const auto type = [](juce::Slider& slider, const juce::String& text)
    {
        // The slider's text box is a child Label. Setting its text with a synchronous notification
        // makes the slider parse and take the value as if it were typed.
        for (auto* part : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*>(part))
                box->setText(text, juce::sendNotificationSync);
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        float dryLevel, reverbLevel;
    };
    // Traced: wet -4 gives dry 0, and dry 16 gives wet 12. Wet 16 would need dry 20, but dry stops
    // at 18. The next drag starts with a difference of 2, so wet 10 gives dry 12, and a typed dry
    // -2 gives wet -4. Unlocked, wet moves alone to -20. Relocking takes -2 minus -20, which is
    // 18, so wet -30 gives dry -12.
    const Step steps[] = {
        { "the reverb level pulls the dry level along", [&] { drag(wet, -4.0); }, 0.0f, -4.0f },
        { "the dry level pulls the reverb level along", [&] { drag(dry, 16.0); }, 16.0f, 12.0f },
        // The dry level stops at its top; the reverb level stays where the user put it.
        { "the top of the range stops the other", [&] { drag(wet, 16.0); }, 18.0f, 16.0f },
        // The next drag starts from the difference there is now.
        { "a drag start takes the new difference", [&] { drag(wet, 10.0); }, 12.0f, 10.0f },
        { "a typed value moves the other too", [&] { type(dry, "-2"); }, -2.0f, -4.0f },
        { "unlocking frees them", [&] { click(child<juce::Button>("lockLevelsButton")); drag(wet, -20.0); }, -2.0f,
          -20.0f },
        // Locking takes the difference at that moment.
        { "locking takes the difference", [&] { click(child<juce::Button>("lockLevelsButton")); drag(wet, -30.0); },
          -12.0f, -30.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        // The partner's change comes back by message, so messages are dispatched before both the
        // sliders and the processor are checked.
        dispatchPendingMessages();
        EXPECT_NEAR(dry.getValue(), step.dryLevel, 1e-4);
        EXPECT_NEAR(wet.getValue(), step.reverbLevel, 1e-4);
        EXPECT_NEAR(value(reverb::dryLevel), step.dryLevel, 1e-4);
        EXPECT_NEAR(value(reverb::reverbLevel), step.reverbLevel, 1e-4);
    }
}

TEST_F(TamberlynUITest, TheOtherLevelSendsItsChangeAsAGestureOfItsOwn)
{
    click(child<juce::Button>("lockLevelsButton"));
    auto& wet = child<ProcessorParameterSlider>("Reverb Level");

    ParameterRecorder recorder(processor);
    // Each event is at x 36 with its drag starting at y 80. Moving up to y 60 raises the vertical
    // slider's value.
    const auto at = [&](float y) { return mouseEvent(wet, { 36.0f, y }, {}, 1, true, { 36.0f, 80.0f }); };
    wet.mouseDown(at(80.0f));
    wet.mouseDrag(at(60.0f));
    wet.mouseUp(at(60.0f));

    // The dry level's change is closed at once; the reverb level's gesture spans the drag.
    ASSERT_GE(recorder.log.size(), 6u);
    EXPECT_EQ(recorder.log.front(), "begin 2");
    EXPECT_EQ(recorder.log.back(), "end 2");
    const auto dryBegin = std::find(recorder.log.begin(), recorder.log.end(), "begin 0");
    ASSERT_NE(dryBegin, recorder.log.end());
    // Exactly one entry lies between the dry level's begin and end, so its change is opened and
    // closed at once inside the reverb level's gesture.
    EXPECT_EQ(*(dryBegin + 2), "end 0");
    EXPECT_NE(value(reverb::reverbLevel), 0.0f);
    // The dry level ends equal to the reverb level, so the difference taken when the lock was
    // clicked holds through the drag.
    EXPECT_EQ(value(reverb::dryLevel), value(reverb::reverbLevel));
}
