// The built Tamberlyn Basic 2 bundle, loaded as a host loads it.

#include "plugin/HostedPlugInTests.h"

namespace zolt::testing
{
namespace
{
HostedPlugInExpectations tamberlynBasic()
{
    HostedPlugInExpectations e;
    e.label = "TamberlynBasic2";
    e.module = ZOLT_TAMBERLYN_BASIC_MODULE;
    e.className = "Zolt Digital Tamberlyn Basic 2";
    e.version = "2.2.1";
    e.pluginCode = 0x54515258; // 'TQRX'
    e.versionCode = 0x00020201;
    // "VST" or "VSE", 'TQRX', then "zolt digi" in hexadecimal.
    e.componentClassId = "565354545152587A6F6C742064696769";
    e.controllerClassId = "565345545152587A6F6C742064696769";
    e.parameters = { { "Program", 4, "Hall" }, { "Mix", 0, "100.0 %" } };
    e.stateParameterCount = 2;
    e.presetName = "Reset";
    e.settings = { { "Program", 1.0f / 3.0f }, { "Mix", 0.4f } };
    e.shortestTail = 2.4; // Hall's reverb time
    return e;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Bundle, HostedPlugInTest, ::testing::Values(tamberlynBasic()),
                         [](const auto& info) { return info.param.label; });

// A host that runs the plug-in at a rate it cannot serve gets silence: neither a crash nor a hang.
TEST(HostedTamberlynBasic, RatesBelowTheLowestServedGiveSilence)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    for (double rate : { 4.0, 6.0, 48.0 })
    {
        juce::String error;
        auto instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, 64, error);
        ASSERT_NE(instance, nullptr) << error;
        instance->prepareToPlay(rate, 64);
        const auto output = processInBlocks(*instance, makeTestSignal(TestSignal::noise, 2, 256, rate), 64);
        EXPECT_EQ(output.getMagnitude(0, output.getNumSamples()), 0.0f) << rate << " Hz";
    }
}
} // namespace zolt::testing
