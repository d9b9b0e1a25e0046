/*
 * Exercises ProcessorParameterSlider attached to a TestProcessor parameter. Attaching copies
 * range, step, default and current value without sending anything. Each user action sets the
 * parameter inside a balanced begin/value/end gesture that ParameterRecorder logs: a drag, a
 * double or alt click, a fine drag or fine wheel step, typed text, and a value set by the program.
 * The fixture drives the slider's clock through now, so the 50 ms throttling of fine movement can
 * be crossed exactly. flagOpen reads the parameter's gesture flag, to check that every gesture is
 * closed.
 */
#include "ui/editors/EditorTestSupport.h"

#include "plugin/TestProcessor.h"
#include "ui/UiTestSupport.h"
#include "ui/editors/ParameterGesture.h"

#include <gtest/gtest.h>

using namespace zolt;
using namespace zolt::testing;

namespace
{
using Log = std::vector<std::string>;

class ProcessorParameterSliderTest : public UiTest
{
protected:
    ProcessorParameterSliderTest()
    {
        // Rotary with vertical drag, so dragging upwards raises the value; the 60 by 60 bounds put
        // the centre at (30, 30).
        slider->setSliderStyle(juce::Slider::RotaryVerticalDrag);
        slider->setBounds(0, 0, 60, 60);
        slider->attach(&processor, TestProcessor::mixId);
        // The slider reads time only through this clock, so tests advance now in milliseconds to
        // pass or miss the throttle.
        slider->clock = [this] { return now; };
    }

    // Events of one user action; each gets a time of its own, as the slider tells repeated wheel events apart
    // by their time.
    juce::MouseEvent at(float x, float y, juce::ModifierKeys modifiers = {}, int clicks = 1)
    {
        return mouseEvent(*slider, { x, y }, modifiers, clicks, true, { 30.0f, 30.0f });
    }

    void wheel(float deltaX, float deltaY, juce::ModifierKeys modifiers = {}, bool inertial = false,
               bool reversed = false)
    {
        // Value-initialised, so every field not set below stays zero.
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isInertial = inertial;
        details.isReversed = reversed;
        ++eventTime;
        slider->mouseWheelMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, 30.0f },
                                                modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, slider.get(), slider.get(),
                                                juce::Time(eventTime), { 30.0f, 30.0f }, juce::Time(eventTime), 0,
                                                false),
                               details);
    }

    float mix() { return processor.getParameterValue(TestProcessor::mixId); }
    // True while the parameter's gesture is open, whoever opened it.
    bool flagOpen() { return processor.parameters[TestProcessor::mixId]->inGesture; }

    const juce::ModifierKeys ctrl{ juce::ModifierKeys::ctrlModifier };
    TestProcessor processor;
    // Logs each begin, value and end the processor receives as text entries such as "value 0
    // 50.000".
    ParameterRecorder recorder{ processor };
    // Held by pointer so a test can destroy the slider in the middle of a drag.
    std::unique_ptr<ProcessorParameterSlider> slider = std::make_unique<ProcessorParameterSlider>("Mix");
    double now = 1000.0;
    juce::int64 eventTime = 1000;
};
} // namespace

TEST_F(ProcessorParameterSliderTest, AttachTakesRangeStepAndDefaultWithoutSending)
{
    // Set without notification, so the slider must read 440 from the processor rather than take
    // the default 1000.
    processor.setParameterValue(TestProcessor::frequencyId, 440.0f, nullptr, false);

    struct Case
    {
        int id;
        double minimum, maximum, interval, defaultValue, value;
    };
    const Case cases[] = {
        { TestProcessor::mixId, 0.0, 100.0, 0.1, 50.0, 50.0 },
        { TestProcessor::frequencyId, 20.0, 20000.0, 0.001, 1000.0, 440.0 },
        { TestProcessor::programId, 0.0, 3.0, 1.0, 2.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        slider->attach(&processor, c.id);
        EXPECT_EQ(slider->getMinimum(), c.minimum) << c.id;
        EXPECT_EQ(slider->getMaximum(), c.maximum) << c.id;
        EXPECT_NEAR(slider->getInterval(), c.interval, 1e-7) << c.id;
        EXPECT_NEAR(slider->getDoubleClickReturnValue(), c.defaultValue, 1e-4) << c.id;
        EXPECT_NEAR(slider->getValue(), c.value, 1e-3) << c.id;
    }
    // Attaching three times logged nothing.
    EXPECT_TRUE(recorder.log.empty());

    // Not attached, or attached to a gap: nothing is sent.
    ProcessorParameterSlider loose("Mix");
    loose.setValue(20.0, juce::sendNotificationSync);
    slider->attach(&processor, 2);
    slider->setValue(2.0, juce::sendNotificationSync);
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(ProcessorParameterSliderTest, ADragIsOneGestureAlsoWhenTheMouseIsReleasedOutside)
{
    slider->mouseDown(at(30, 30));
    // The press itself does not change the value, so no gesture begins.
    EXPECT_TRUE(recorder.log.empty()); // a press that changes nothing opens nothing

    slider->mouseDrag(at(30, 10));
    slider->mouseDrag(at(30, 0));
    EXPECT_TRUE(flagOpen());
    // Released far outside the slider's bounds; the gesture still ends exactly once.
    slider->mouseUp(at(400, -300));

    ASSERT_GE(recorder.log.size(), 4u);
    EXPECT_EQ(recorder.log.front(), "begin 0");
    EXPECT_EQ(recorder.log.back(), "end 0");
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "begin 0"), 1);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "end 0"), 1);
    EXPECT_GT(mix(), 50.0f);
    EXPECT_FALSE(flagOpen());
}

TEST_F(ProcessorParameterSliderTest, DoubleClickAndAltClickReturnToTheDefault)
{
    processor.setParameterValue(TestProcessor::mixId, 20.0f, nullptr, false);
    // Re-attached so the slider picks up the value 20.
    slider->attach(&processor, TestProcessor::mixId);

    slider->mouseDoubleClick(at(30, 30, {}, 2));
    EXPECT_EQ(recorder.log, (Log{ "begin 0", "value 0 50.000", "end 0" }));

    recorder.log.clear();
    // Already at the default 50, so the click changes nothing and logs nothing.
    slider->mouseDoubleClick(at(30, 30, {}, 2));
    EXPECT_TRUE(recorder.log.empty()); // already at the default

    processor.setParameterValue(TestProcessor::mixId, 20.0f, nullptr, false);
    slider->attach(&processor, TestProcessor::mixId);
    // Alt with the left button; press and release at the same point.
    const juce::ModifierKeys alt{ juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };
    slider->mouseDown(at(30, 30, alt));
    slider->mouseUp(at(30, 30, alt));
    EXPECT_EQ(recorder.log, (Log{ "begin 0", "value 0 50.000", "end 0" }));
}

TEST_F(ProcessorParameterSliderTest, FineDragMovesAQuarterStepPerPixelAtMostEvery50Milliseconds)
{
    // Fine steps are a quarter of the 0.1 interval, 0.025 per pixel.
    slider->mouseDown(at(30, 30, ctrl));

    now += 30.0; // too soon: ignored, and the movement adds up
    slider->mouseDrag(at(30, 20, ctrl));
    EXPECT_EQ(mix(), 50.0f);

    // 60 ms after the press the 20 pixels moved so far apply together: 20 × 0.025 = 0.5, giving
    // 50.5.
    now += 30.0;
    slider->mouseDrag(at(30, 10, ctrl)); // 20 pixels up since the press
    EXPECT_FLOAT_EQ(mix(), 50.5f);

    // Only more than 50 ms since the last applied step counts; these 10 pixels are not applied.
    now += 50.0; // exactly 50 ms: still too soon
    slider->mouseDrag(at(30, 0, ctrl));
    EXPECT_FLOAT_EQ(mix(), 50.5f);

    slider->setSliderStyle(juce::Slider::LinearHorizontal);
    now += 51.0;
    // The distance is now read along x from the press at x 30: 40 pixels × 0.025 = 1.0, giving
    // 51.5.
    slider->mouseDrag(at(70, 0, ctrl)); // along x for a horizontal slider
    EXPECT_FLOAT_EQ(mix(), 51.5f);

    slider->mouseUp(at(70, 0, ctrl));
    EXPECT_EQ(recorder.log, (Log{ "begin 0", "value 0 50.500", "value 0 51.500", "end 0" }));
}

TEST_F(ProcessorParameterSliderTest, FineWheelStepsOneIntervalAsAGestureOfItsOwn)
{
    now += 100.0;
    // One interval, 0.1, per accepted event; a positive x delta moves up to 50.1.
    wheel(0.5f, 0.0f, ctrl); // only a horizontal delta: up
    EXPECT_EQ(recorder.log, (Log{ "begin 0", "value 0 50.100", "end 0" }));

    now += 30.0;
    wheel(0.0f, -0.5f, ctrl); // too soon
    now += 60.0;
    // A reversed negative delta counts as up (50.2); the plain one after it moves down again to
    // 50.1.
    wheel(0.0f, -0.5f, ctrl, false, true); // reversed: up
    now += 60.0;
    wheel(0.0f, -0.5f, ctrl);
    EXPECT_FLOAT_EQ(mix(), 50.1f);
    // Three accepted steps give three gestures; the throttled event gives none.
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "begin 0"), 3);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "end 0"), 3);
    EXPECT_FALSE(flagOpen());

    // The momentum tail of the fine movement is dropped, also once the key is released.
    recorder.log.clear();
    now += 60.0;
    // An inertial event without Ctrl follows the fine movement and is dropped.
    wheel(0.0f, 0.5f, {}, true);
    EXPECT_TRUE(recorder.log.empty());

    // A normal wheel step is bracketed by the slider itself.
    wheel(0.0f, 0.5f);
    ASSERT_EQ(recorder.log.size(), 3u);
    EXPECT_EQ(recorder.log.front(), "begin 0");
    EXPECT_EQ(recorder.log.back(), "end 0");
}

TEST_F(ProcessorParameterSliderTest, GesturesStayBalancedWhateverEndsThem)
{
    // Another control opened the gesture: no second begin; the drag's end closes it once.
    audio::beginParameterGesture(processor, TestProcessor::mixId);
    recorder.log.clear();
    slider->mouseDown(at(30, 30));
    slider->mouseDrag(at(30, 10));
    slider->mouseUp(at(30, 10));
    // The drag's end already closed it, so this end adds nothing to the log.
    audio::endParameterGesture(processor, TestProcessor::mixId);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "begin 0"), 0);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "end 0"), 1);

    // Re-attached during a drag (every refresh of the editor does it): the drag's end still closes.
    recorder.log.clear();
    slider->mouseDown(at(30, 30));
    slider->mouseDrag(at(30, 20));
    // Re-attaching in the middle of a drag must keep the slider's record that it opened the
    // gesture.
    slider->attach(&processor, TestProcessor::mixId);
    slider->mouseDrag(at(30, 10));
    slider->mouseUp(at(30, 10));
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "begin 0"), 1);
    EXPECT_EQ(recorder.log.back(), "end 0");

    // A value typed into the text box, or set by the program.
    slider->setTextBoxStyle(juce::Slider::TextBoxBelow, false, 60, 20);
    juce::Label* box = nullptr;
    for (auto* child : slider->getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            box = label;
    ASSERT_NE(box, nullptr);
    recorder.log.clear();
    box->setText("42", juce::sendNotificationSync);
    slider->setValue(43.0, juce::sendNotificationSync);
    EXPECT_EQ(recorder.log, (Log{ "begin 0", "value 0 42.000", "end 0", "begin 0", "value 0 43.000", "end 0" }));

    // The editor closes in the middle of a drag.
    recorder.log.clear();
    slider->mouseDown(at(30, 30));
    slider->mouseDrag(at(30, 10));
    // Destroying the slider mid-drag sends the end and clears the parameter's flag.
    slider.reset();
    EXPECT_EQ(recorder.log.back(), "end 0");
    EXPECT_FALSE(flagOpen());
}
