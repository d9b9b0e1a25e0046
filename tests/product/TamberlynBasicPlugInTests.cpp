/*
 * Creates two plug-in instances through the entry point a host calls, with config and data folders
 * inside a temporary home. It checks that each wrapper owns a distinct processor and carries the
 * expected names, that both hold the one shared theme, and that the theme lives until the last
 * instance is gone.
 */
#include "product/TamberlynBasicPlugIn.h"

#include "foundation/TestEnvironment.h"

#include <gtest/gtest.h>

// The module's entry point, declared here so the test creates instances as a host would.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
TEST(TamberlynBasicPlugInTest, EveryInstanceHasItsOwnProcessorAndAllShareOneTheme)
{
    zolt::testing::TemporaryFolder home;
    zolt::testing::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", home.path + "/config");
    environment.set("XDG_DATA_HOME", home.path + "/data");
    const juce::ScopedJuceInitialiser_GUI juce;

    std::unique_ptr<juce::AudioProcessor> first(createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> second(createPluginFilter());
    auto* firstWrapper = dynamic_cast<TamberlynBasicWrapper*>(first.get());
    auto* secondWrapper = dynamic_cast<TamberlynBasicWrapper*>(second.get());
    ASSERT_NE(firstWrapper, nullptr);
    ASSERT_NE(secondWrapper, nullptr);

    EXPECT_NE(firstWrapper->getBaseAudioProcessor(), secondWrapper->getBaseAudioProcessor());
    EXPECT_EQ(firstWrapper->getBaseAudioProcessor()->getName(), "Tamberlyn Basic 2");
    EXPECT_EQ(firstWrapper->getName(), "Zolt Digital Tamberlyn Basic 2");
    EXPECT_EQ(firstWrapper->getShortName(), "Tamberlyn Basic 2");
    EXPECT_EQ(zolt::theme::themeRefCount, 2);

    first.reset();
    EXPECT_NE(zolt::theme::themePtr, nullptr);
    second.reset();
    EXPECT_EQ(zolt::theme::themePtr, nullptr);
    // The instances' settings file lands in the redirected config folder, not the user's.
    EXPECT_TRUE(juce::File(home.path + "/config/Zolt Digital/TamberlynBasic2.prop").existsAsFile());
}
} // namespace
