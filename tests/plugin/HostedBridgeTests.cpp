// The host bridge around the test processor, built as a bundle and loaded as a host loads it.

#include "plugin/HostedPlugInTests.h"

namespace zolt::testing
{
namespace
{
HostedPlugInExpectations bridgeTestBundle()
{
    HostedPlugInExpectations e;
    e.label = "BridgeTest";
    e.module = ZOLT_BRIDGE_TEST_MODULE;
    e.className = "Zolt Digital Bridge Test";
    e.version = "1.4.2";
    e.pluginCode = 0x5A545354; // 'ZTST'
    e.versionCode = 0x00010402;
    // "VST" or "VSE", the plug-in code, then "zolt digi" in hexadecimal.
    e.componentClassId = "5653545A5453547A6F6C742064696769";
    e.controllerClassId = "5653455A5453547A6F6C742064696769";
    e.parameters = { { "Mix", 0, "50.0 %" },
                     { "Frequency", 0, "1000.000 Hz" },
                     { "Program", 4, "Hall" },
                     { "Freeze", 2, "Off" } };
    e.stateParameterCount = 5;
    e.presetName = "Reset";
    e.settings = { { "Mix", 0.25f }, { "Program", 0.0f }, { "Freeze", 1.0f } };
    return e;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Bundle, HostedPlugInTest, ::testing::Values(bridgeTestBundle()),
                         [](const auto& info) { return info.param.label; });
} // namespace zolt::testing
