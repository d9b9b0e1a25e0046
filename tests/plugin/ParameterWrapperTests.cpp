/*
 * Tests the wrapper that shows each processor parameter to the JUCE host as a
 * juce::AudioProcessorParameter: how plain values are normalised, the text and step answers taken
 * from the parameter description, and which changes travel in which direction. HostParameterLog
 * listens on every host parameter and records values and gestures as short strings. Values sent
 * while ScopedHostDisplayUpdate is active are tagged "shown", and the tests compare whole
 * sequences of these strings. The gesture helper acts like an editor by calling every processor
 * listener, and that is how the wrappers learn that a gesture opened or closed. Changes the host
 * did not make, or did not hear about, are left to the host parameter display, whose update pass
 * sends each pending difference.
 */
#include "plugin/HostDisplay.h"
#include "plugin/ParameterWrapper.h"
#include "plugin/TestHost.h"

#include "foundation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zolt;
using namespace zolt::testing;

namespace
{
// Records what the host hears from its parameters.
class HostParameterLog : public juce::AudioProcessorParameter::Listener
{
public:
    // Registers on each parameter the wrapper lists, so the log sees all four host parameters of
    // the test processor.
    explicit HostParameterLog(juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener(this);
    }

    // An entry holds the kind, the host index and the normalised value to three decimals, so a mix
    // of 30 % becomes "value 0 0.300".
    void parameterValueChanged(int index, float value) override
    {
        // A value the plug-in only shows the host is marked as such.
        entries.push_back((ScopedHostDisplayUpdate::isActive() ? "shown " : "value ") + std::to_string(index) + " "
                          + juce::String(value, 3).toStdString());
    }

    // Gestures carry no value and are logged as, for example, "begin 0" or "end 0".
    void parameterGestureChanged(int index, bool starting) override
    {
        entries.push_back((starting ? "begin " : "end ") + std::to_string(index));
    }

    // Holds one string per callback in arrival order. Tests clear it after set-up calls whose
    // traffic should not count.
    std::vector<std::string> entries;
};

// Opens and closes a gesture the way an editor does: on every processor listener.
void gesture(audio::BaseAudioProcessor& processor, int id, bool start)
{
    // The lambda copies id and start. Every registered listener gets the same call, including the
    // ParameterWrapper for that id.
    processor.processorListeners.call([=](audio::BaseAudioProcessor::Listener& listener)
                                      { start ? listener.parameterStartGesture(id) : listener.parameterEndGesture(id); });
}

// Each test gets a fresh TestHost. The reference members bind after host is built because host is
// declared first.
class ParameterWrapperTest : public ::testing::Test
{
protected:
    TestHost host;
    // Host indices 0 to 3 are mix, frequency, program and freeze. Processor ids differ from them
    // because id 2 is a gap, so tests pass TestProcessor ids to the processor and use these
    // references on the host side.
    juce::AudioProcessorParameter& mix = *host.wrapper.getParameters()[0];
    juce::AudioProcessorParameter& frequency = *host.wrapper.getParameters()[1];
    juce::AudioProcessorParameter& program = *host.wrapper.getParameters()[2];
    juce::AudioProcessorParameter& freeze = *host.wrapper.getParameters()[3];
};
} // namespace

TEST_F(ParameterWrapperTest, NormalisesLinearlyAndLogarithmically)
{
    struct Case
    {
        juce::AudioProcessorParameter* parameter;
        int id;
        float plain;
        float normalised;
    };
    // Mix is linear over 0 to 100, so 25 gives 0.25. Frequency is logarithmic over 20 to 20000,
    // three decades, so (log10 200 − log10 20) / 3 = 1/3, and the geometric mean 632.4555 gives
    // 0.5. Program 1 gives 1/3, so its range runs over three steps from 0.
    const Case cases[] = {
        { &mix, TestProcessor::mixId, 25.0f, 0.25f },
        { &mix, TestProcessor::mixId, 0.0f, 0.0f },
        { &mix, TestProcessor::mixId, 100.0f, 1.0f },
        { &frequency, TestProcessor::frequencyId, 200.0f, 1.0f / 3.0f },
        { &frequency, TestProcessor::frequencyId, 632.4555f, 0.5f },
        { &frequency, TestProcessor::frequencyId, 20.0f, 0.0f },
        { &frequency, TestProcessor::frequencyId, 20000.0f, 1.0f },
        { &program, TestProcessor::programId, 1.0f, 1.0f / 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plain);
        // Sets the plain value on the processor's own parameter, then reads it back through the
        // host side.
        host.processor->parameters[static_cast<size_t>(c.id)]->setFromFloatValue(c.plain);
        EXPECT_NEAR(c.parameter->getValue(), c.normalised, 1e-5f);

        // Moves the parameter away from the expected value first, to 20000 for frequency and 0 for
        // the others, so that the following setValue has a change to make.
        host.processor->parameters[static_cast<size_t>(c.id)]->setFromFloatValue(
            c.id == TestProcessor::frequencyId ? 20000.0f : 0.0f);
        c.parameter->setValue(c.normalised);
        // The tolerance is relative to the plain value: 1e-5 of 20000 allows 0.2 Hz, and for a
        // plain 0 the result must be exact.
        EXPECT_NEAR(host.processor->getParameterValue(c.id), c.plain, c.plain * 1e-5f);
    }

    // Writes the raw field, bypassing the setters, so that a negative zero reaches normalisation
    // unchanged.
    host.processor->mix.value = -0.0f;
    EXPECT_FALSE(std::signbit(mix.getValue())) << "-0 is reported as +0";
    // Defaults come from the description. Mix 50 % gives 0.5, and frequency's default (3 − log10
    // 20) / 3 is 1000 Hz on the logarithmic scale.
    EXPECT_FLOAT_EQ(mix.getDefaultValue(), 0.5f);
    EXPECT_NEAR(frequency.getDefaultValue(), (3.0f - std::log10(20.0f)) / 3.0f, 1e-6f);

    // The wrapper does not clamp; the parameter does.
    mix.setValue(1.5f);
    // A normalised 1.5 would be 150 %. The processor parameter limits it to its maximum of 100.
    EXPECT_EQ(host.processor->getParameterValue(TestProcessor::mixId), 100.0f);
}

TEST_F(ParameterWrapperTest, AnswersFromTheDescription)
{
    // The argument is a maximum length. Four characters give the short name, 100 give the full
    // one, and 0 gives empty text.
    EXPECT_EQ(program.getName(4), "Prog");
    EXPECT_EQ(program.getName(0), "");
    EXPECT_EQ(program.getName(100), "Program");
    EXPECT_EQ(mix.getLabel(), "%");

    // Program has four values and freeze two, and these count as steps. A continuous parameter
    // reports JUCE's default step count.
    EXPECT_EQ(program.getNumSteps(), 4);
    EXPECT_EQ(freeze.getNumSteps(), 2);
    EXPECT_EQ(mix.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_TRUE(program.isDiscrete());
    EXPECT_FALSE(mix.isDiscrete());
    EXPECT_TRUE(mix.isAutomatable());
    EXPECT_FALSE(mix.isMetaParameter());

    // The second argument limits the length: the full text "25.0 %" is cut to "25." at three
    // characters.
    EXPECT_EQ(mix.getText(0.25f, 0), "25.0 %");
    EXPECT_EQ(mix.getText(0.25f, 3), "25.");
    EXPECT_EQ(program.getText(1.0f, 0), "Lush hall");
    EXPECT_EQ(freeze.getText(1.0f, 0), "On");

    // Text is parsed to a plain value and then normalised. Text that is no number reads as 0, and
    // "200 Hz" lands on 1/3 of the logarithmic range.
    EXPECT_FLOAT_EQ(mix.getValueForText("12.5 %"), 0.125f);
    EXPECT_FLOAT_EQ(mix.getValueForText("loud"), 0.0f);
    EXPECT_NEAR(frequency.getValueForText("200 Hz"), 1.0f / 3.0f, 1e-6f);
}

TEST_F(ParameterWrapperTest, HostChangesReachTheProcessorWithoutAnEcho)
{
    HostParameterLog log(host.wrapper);
    // Keeps the change source of the latest processor notification, so the test can tell which
    // object set the value.
    struct SourceListener : audio::BaseAudioProcessor::Listener
    {
        void parameterChanged(int, float, void* changeSource) override { source = changeSource; }
        void* source = nullptr;
    } listener;
    host.processor->addListener(&listener);

    // Opening the gesture is itself forwarded to the host, so the log is cleared afterwards and
    // only what follows counts.
    gesture(*host.processor, TestProcessor::mixId, true);
    log.entries.clear();
    mix.setValue(0.3f); // the host automating inside an open gesture
    EXPECT_FLOAT_EQ(host.processor->getParameterValue(TestProcessor::mixId), 30.0f);
    // The wrapper is named as the change source. Together with the empty log, this shows that the
    // host's own value is not echoed back, even inside an open gesture.
    EXPECT_EQ(listener.source, static_cast<void*>(dynamic_cast<ParameterWrapper*>(&mix)));
    EXPECT_TRUE(log.entries.empty());

    // The processor's own changes are not forwarded either.
    host.processor->setParameterValue(TestProcessor::mixId, 40.0f, host.processor.get(), true);
    // A change whose source is the processor itself stays off the host, even while the gesture is
    // open.
    EXPECT_TRUE(log.entries.empty());
    // The listener is a local, so it has to be removed before it goes out of scope.
    gesture(*host.processor, TestProcessor::mixId, false);
    host.processor->removeListener(&listener);
}

TEST_F(ParameterWrapperTest, EditorGesturesAreForwardedToTheHost)
{
    HostParameterLog log(host.wrapper);
    // Any address other than the processor or a wrapper serves as the editor's change source.
    int editor = 0;

    gesture(*host.processor, TestProcessor::mixId, true);
    host.processor->setParameterValue(TestProcessor::mixId, 10.0f, &editor, true);
    // This frequency change is missing from the expected log: only the parameter whose gesture is
    // open is forwarded.
    host.processor->setParameterValue(TestProcessor::frequencyId, 200.0f, &editor, true);
    host.processor->setParameterValue(TestProcessor::mixId, 20.0f, &editor, true);
    gesture(*host.processor, TestProcessor::mixId, false);

    // Outside a gesture nothing goes out; an end without a begin stays closed.
    host.processor->setParameterValue(TestProcessor::mixId, 30.0f, &editor, true);
    // Ending program's gesture still reaches the host as "end 2", but it opens nothing, so the
    // program change after it is not forwarded.
    gesture(*host.processor, TestProcessor::programId, false);
    host.processor->setParameterValue(TestProcessor::programId, 1.0f, &editor, true);

    // Preset loads and resets bracket each value with a gesture of their own.
    host.processor->resetParameterValue(TestProcessor::mixId);

    // The reset to mix's default of 50 % arrives as its own triple: "begin 0", "value 0 0.500",
    // "end 0".
    EXPECT_EQ(log.entries, (std::vector<std::string>{ "begin 0", "value 0 0.100", "value 0 0.200", "end 0",
                                                      "end 2", "begin 0", "value 0 0.500", "end 0" }));
}

TEST_F(ParameterWrapperTest, RestoredStateIsReadBackWithoutNotifyingTheHost)
{
    auto other = std::make_shared<TestProcessor>();
    other->setParameterValue(TestProcessor::mixId, 75.0f, nullptr, false);
    other->setParameterValue(TestProcessor::programId, 0.0f, nullptr, false);
    // Saves another processor's state into a 1024-byte memory stream and rewinds it, so loadState
    // reads from the start.
    auto state = std::make_shared<files::MemoryStream>(1024);
    other->saveState(state);
    state->setPosition(0);

    HostParameterLog log(host.wrapper);
    // Loading changes the values without any callback to the host. The host side reads the new
    // values when asked, and the log stays empty.
    EXPECT_TRUE(host.processor->loadState(state));
    EXPECT_FLOAT_EQ(mix.getValue(), 0.75f);
    EXPECT_FLOAT_EQ(program.getValue(), 0.0f);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(ParameterWrapperTest, ChangesTheHostDidNotMakeAreShownToItOnce)
{
    // The display compares what the host was last told with the processor's values. update() sends
    // the differences, which the log records as "shown", and its result tells whether anything was
    // sent.
    auto& display = host.wrapper.getHostParameterDisplay();
    HostParameterLog log(host.wrapper);
    int editor = 0;
    auto* const processor = host.processor.get();

    const struct
    {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> shown;
    } cases[] = {
        { "nothing changed", [] {}, {} },
        { "a change outside a gesture",
          [&] { processor->setParameterValue(TestProcessor::mixId, 30.0f, &editor, true); }, { "shown 0 0.300" } },
        { "the processor's own change inside a gesture",
          [&] {
              // The processor's own edit inside a gesture is not sent as a value. The gesture
              // still passes through, and the next update shows the new value.
              gesture(*processor, TestProcessor::freezeId, true);
              processor->setParameterValue(TestProcessor::freezeId, 1.0f, processor, true);
              gesture(*processor, TestProcessor::freezeId, false);
          },
          { "begin 3", "end 3", "shown 3 1.000" } },
        { "values set without notification, then settingsChanged (a state, undo, A/B)",
          [&] {
              // Direct writes give no notification. Then settingsChanged to every listener makes
              // the display compare all parameters, and it finds mix at 0.7 and program at plate,
              // which normalises to 0.
              processor->mix.value = 70.0f;
              processor->program.value = Program::plate;
              processor->processorListeners.call([](audio::BaseAudioProcessor::Listener& l) { l.settingsChanged(); });
          },
          { "shown 0 0.700", "shown 2 0.000" } },
        { "a host value between two steps",
          [&] { program.setValue(0.45f); }, { "shown 2 0.333" } },
        { "a host value on a step, and a continuous one", [&] {
              // A host value that already lies on a step, like 2/3 for program 2, or a value of a
              // continuous parameter, needs no correction. By contrast, 0.45 in the previous case
              // lies between steps and is shown back as 0.333.
              program.setValue(2.0f / 3.0f);
              mix.setValue(0.123f);
          }, {} },
        { "an edit inside a gesture",
          [&] {
              gesture(*processor, TestProcessor::mixId, true);
              // Inside a gesture the edit goes out as a normal value, so the display has nothing
              // left to show.
              processor->setParameterValue(TestProcessor::mixId, 10.0f, &editor, true);
              gesture(*processor, TestProcessor::mixId, false);
          },
          { "begin 0", "value 0 0.100", "end 0" } },
        { "a change back to what the host knows",
          [&] {
              // Ending on the value the host already holds leaves no difference, so the
              // intermediate 20 is never shown.
              processor->setParameterValue(TestProcessor::mixId, 20.0f, &editor, true);
              processor->setParameterValue(TestProcessor::mixId, 10.0f, &editor, true);
          },
          {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.entries.clear();
        // Runs one change, then one update. A second update must find nothing, which shows that
        // each difference is sent only once.
        c.change();
        display.update();
        EXPECT_EQ(log.entries, c.shown);
        log.entries.clear();
        EXPECT_FALSE(display.update()) << "shown a second time";
    }
}

TEST_F(ParameterWrapperTest, AStateTheHostRestoresIsNotShownBack)
{
    auto other = std::make_shared<TestProcessor>();
    // The source processor is saved through its own wrapper, so the block has the format that
    // setStateInformation reads.
    TestWrapper source(other);
    other->setParameterValue(TestProcessor::mixId, 75.0f, nullptr, false);
    other->setParameterValue(TestProcessor::programId, 0.0f, nullptr, false);
    juce::MemoryBlock state;
    source.getStateInformation(state);

    HostParameterLog log(host.wrapper);
    // The host supplied this state itself, so the display finds nothing to show and no value
    // callbacks occur.
    host.wrapper.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_FLOAT_EQ(mix.getValue(), 0.75f);
    EXPECT_FALSE(host.wrapper.getHostParameterDisplay().update());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(ParameterWrapperTest, AFormatChangeRereadsTheRange)
{
    // The wrapper keeps the range it read earlier, so 50 still normalises against 0 to 100 as 0.5.
    // Prepare reads the range again, and 50 of 0 to 200 gives 0.25.
    host.processor->mix.maxValue = 200.0f;
    host.processor->mix.value = 50.0f;
    EXPECT_FLOAT_EQ(mix.getValue(), 0.5f);

    host.prepare(44100.0, 256);
    EXPECT_FLOAT_EQ(mix.getValue(), 0.25f);
}

TEST(ParameterWrapperLifetimeTest, ListensToItsProcessorFromConstructionToDestruction)
{
    auto processor = std::make_shared<TestProcessor>();
    {
        // The wrapper registers as a processor listener in its constructor and removes itself in
        // its destructor. The inner scope ends its lifetime before the emptiness check.
        ParameterWrapper wrapper(processor, TestProcessor::mixId);
        EXPECT_EQ(processor->processorListeners.getListeners(),
                  std::vector<audio::BaseAudioProcessor::Listener*>{ &wrapper });
    }
    EXPECT_TRUE(processor->processorListeners.isEmpty());
}
