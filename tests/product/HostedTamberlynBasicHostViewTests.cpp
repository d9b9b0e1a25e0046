// What a host shows of the built Tamberlyn Basic 2 bundle's parameters: the step a host's value lands on,
// shown to the host without an edit it would record, and no echo of the values the host set itself. Loaded
// through JUCE's VST 3 hosting, and driven through its VST 3 interfaces as a DAW drives it.

#include "plugin/DirectVst3Host.h"
#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zolt::testing
{
namespace
{
// Records every value the host's parameters announce, as the host's automation and display would see them.
class HostParameterLog : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostParameterLog(juce::AudioProcessor& instance) : parameters(instance.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener(this);
    }

    ~HostParameterLog() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener(this);
    }

    void parameterValueChanged(int index, float value) override
    {
        entries.push_back(std::to_string(index) + " " + juce::String(value, 4).toStdString());
    }

    void parameterGestureChanged(int index, bool starting) override
    {
        entries.push_back((starting ? "begin " : "end ") + std::to_string(index));
    }

    std::vector<std::string> entries;

private:
    juce::Array<juce::AudioProcessorParameter*> parameters;
};

class HostedTamberlynBasicHostView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, blockSize, error);
        ASSERT_NE(instance, nullptr) << error;
        instance->prepareToPlay(rate, blockSize);
        program = findParameter(*instance, "Program");
        mix = findParameter(*instance, "Mix");
        ASSERT_TRUE(program != nullptr && mix != nullptr);
    }

    // One block, in which the host passes the values it set on to the plug-in.
    void play() { processInBlocks(*instance, makeTestSignal(TestSignal::noise, 2, blockSize, rate), blockSize); }

    // Runs the message loop long enough for the plug-in to show the host what it has to show, several times
    // over.
    static void letThePlugInShowItsValues()
    {
        const auto until = juce::Time::getMillisecondCounter() + 300;
        while (juce::Time::getMillisecondCounter() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    PrivateUserFolders folders;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* program = nullptr;
    juce::AudioProcessorParameter* mix = nullptr;
};
// Waits until the condition holds, without a message loop: a plug-in driven directly runs its own message
// thread. False when it never does (the limit only ends a test whose event never comes).
bool waitUntil(const std::function<bool()>& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
} // namespace

TEST_F(HostedTamberlynBasicHostView, AProgramBetweenStepsIsShownAtTheStepInEffect)
{
    const struct
    {
        float sent;
        float shown;
        const char* text;
    } cases[] = {
        { 0.892f, 1.0f, "Lush hall" },
        { 0.1f, 0.0f, "Plate" },
        { 0.2f, 1.0f / 3.0f, "Room" },
        { 0.5f, 1.0f / 3.0f, "Room" }, // half a step from Room is not a change
        { 0.7f, 2.0f / 3.0f, "Hall" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sent);
        program->setValueNotifyingHost(c.sent);
        play();
        EXPECT_TRUE(dispatchUntil([&] { return program->getValue() == c.shown; }))
            << "the host still reads " << program->getValue();
        EXPECT_EQ(program->getCurrentValueAsText(), c.text);
    }
}

TEST_F(HostedTamberlynBasicHostView, ValuesTheHostSetAreNotSentBack)
{
    HostParameterLog log(*instance);
    mix->setValueNotifyingHost(0.25f);
    mix->setValueNotifyingHost(0.3333f);
    program->setValueNotifyingHost(1.0f / 3.0f);
    play();
    letThePlugInShowItsValues();
    play();
    letThePlugInShowItsValues();

    const auto mixIndex = std::to_string(mix->getParameterIndex());
    const auto programIndex = std::to_string(program->getParameterIndex());
    EXPECT_EQ(log.entries, (std::vector<std::string>{ mixIndex + " 0.2500", mixIndex + " 0.3333",
                                                      programIndex + " 0.3333" }));
    EXPECT_EQ(mix->getValue(), 0.3333f);
    EXPECT_EQ(program->getCurrentValueAsText(), "Room");
}

TEST(DirectTamberlynBasicHostView, TheStepInEffectIsShownToTheHostNotReportedAsAnEdit)
{
    const PrivateUserFolders folders;
    DirectVst3Instance plugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), 48000.0, 256);
    ASSERT_TRUE(plugIn.ok());
    const auto program = plugIn.findParameter("Program");
    const auto mix = plugIn.findParameter("Mix");
    ASSERT_NE(program, Steinberg::Vst::kNoParamId);
    ASSERT_NE(mix, Steinberg::Vst::kNoParamId);
    plugIn.process();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plugIn.handler.clear();

    // A host automating inside process(), its controller told first (as JUCE's hosting does): a step and a
    // continuous value need nothing from the plug-in.
    const auto automate = [&](Steinberg::Vst::ParamID id, double value) {
        plugIn.setParamNormalized(id, value);
        plugIn.process({ { id, value } });
    };
    automate(mix, 0.25);
    automate(program, 1.0 / 3.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plugIn.process();
    EXPECT_EQ(plugIn.handler.calls(), std::vector<std::string>{});

    // A value between steps: the host is asked to read the values again, and reads the step in effect.
    automate(program, 0.892);
    const auto reread = "restartComponent " + std::to_string(Steinberg::Vst::kParamValuesChanged);
    EXPECT_TRUE(waitUntil([&] { return !plugIn.handler.calls().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Once, or once more when the host's value reached the plug-in again after the first time.
    for (const auto& call : plugIn.handler.calls())
        EXPECT_EQ(call, reread);
    EXPECT_EQ(plugIn.getParamNormalized(program), 1.0);
    EXPECT_EQ(plugIn.getParamNormalized(mix), 0.25);
}
} // namespace zolt::testing
