// Exports of the built Tamberlyn Basic 2 bundle, loaded through JUCE's VST 3 hosting: a host that plays a
// session in real time and then exports it twice gets two files that are the same sample for sample, and the
// same as the export of a fresh instance, whatever it does between the two exports.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zolt::testing
{
namespace
{
constexpr double rate = 48000.0;
constexpr int exportBlockSize = 1024;

// What a host does between two exports, after the first one.
struct BetweenExports
{
    std::string name;
    std::function<void(juce::AudioPluginInstance&)> act;
};

void PrintTo(const BetweenExports& between, std::ostream* stream)
{
    *stream << between.name;
}

// Real-time playing of noise in blocks of varying size, with Mix moved now and then.
void playInRealTime(juce::AudioPluginInstance& instance, double seconds)
{
    instance.setNonRealtime(false);
    const auto noise = makeTestSignal(TestSignal::noise, 2, int(seconds * rate), rate);
    auto* mix = findParameter(instance, "Mix");
    processInBlocks(instance, noise, { 512, 300, 1024, 77 },
                    [mix](int block) { mix->setValueNotifyingHost(block % 7 == 3 ? 0.6f : 0.4f); });
    mix->setValueNotifyingHost(0.4f);
}

// An export as Ardour 7 makes it: the blocks of the session marked offline, no other call before them.
juce::AudioBuffer<float> exportSession(juce::AudioPluginInstance& instance)
{
    instance.setNonRealtime(true);
    const int length = int(3.0 * rate);
    juce::AudioBuffer<float> session(2, length);
    session.clear();
    const auto burst = makeTestSignal(TestSignal::noise, 2, int(0.5 * rate), rate);
    for (int c = 0; c < 2; ++c)
        session.copyFrom(c, int(0.1 * rate), burst, c, 0, burst.getNumSamples());
    return processInBlocks(instance, session, exportBlockSize);
}

// The first frame at which the two differ, -1 when they are the same.
int firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (a.getSample(c, i) != b.getSample(c, i))
                return i;
    return -1;
}

class HostedTamberlynBasicExport : public ::testing::TestWithParam<BetweenExports>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, exportBlockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->prepareToPlay(rate, exportBlockSize);
            findParameter(*instance, "Program")->setValueNotifyingHost(1.0f); // Lush hall: long and moving
            findParameter(*instance, "Mix")->setValueNotifyingHost(0.4f);
        }
        return instance;
    }

    PrivateUserFolders folders;
};

TEST_P(HostedTamberlynBasicExport, TwoExportsOfOneSessionAreTheSameSampleForSample)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    playInRealTime(*instance, 2.0);
    const auto first = exportSession(*instance);
    GetParam().act(*instance);
    const auto second = exportSession(*instance);

    ASSERT_GT(first.getMagnitude(0, first.getNumSamples()), 0.01f);
    EXPECT_EQ(firstDifference(first, second), -1);

    // So does another instance with the same settings, which played something else for another while (the
    // early reflections of its program may still be under way on the update worker).
    auto other = load();
    ASSERT_NE(other, nullptr);
    playInRealTime(*other, 0.25);
    EXPECT_EQ(firstDifference(first, exportSession(*other)), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostedTamberlynBasicExport,
    ::testing::Values(
        BetweenExports{ "DeactivatesActivatesAndPlays",
                        [](juce::AudioPluginInstance& instance)
                        {
                            // Ardour 7: the plug-in is deactivated and activated again at the end of an export.
                            instance.releaseResources();
                            instance.prepareToPlay(rate, exportBlockSize);
                            playInRealTime(instance, 1.0);
                        } },
        BetweenExports{ "Plays", [](juce::AudioPluginInstance& instance) { playInRealTime(instance, 1.0); } },
        BetweenExports{ "StopsAndPlays",
                        [](juce::AudioPluginInstance& instance)
                        {
                            instance.reset(); // processing off and on again
                            playInRealTime(instance, 1.0);
                        } },
        BetweenExports{ "PlaysAndPreparesOffline",
                        [](juce::AudioPluginInstance& instance)
                        {
                            // A host that sets the offline mode up before it activates the plug-in.
                            playInRealTime(instance, 1.0);
                            instance.releaseResources();
                            instance.setNonRealtime(true);
                            instance.prepareToPlay(rate, exportBlockSize);
                        } }),
    [](const ::testing::TestParamInfo<BetweenExports>& info) { return info.param.name; });
} // namespace
} // namespace zolt::testing
