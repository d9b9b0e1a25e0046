// The plug-in entry of the bridge test bundle: the managed test processor in a named wrapper.

#include "plugin/ManagedTestProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_shared<zolt::testing::StateTestProcessor>("Bridge Test");
    return new zolt::testing::NamedTestWrapper(processor, "Bridge Test", "1.4.2", -1, 0x5A545354);
}
