/*
 * Checks the generated test signals, their parsing and the level and tail measures of the hosting
 * code, each on a buffer whose numbers are known in advance.
 */
#include "tools/hosting/Rendering.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolt::hosting;

namespace
{
TEST(RenderingTest, GeneratedSignals)
{
    const double rate = 48000.0;
    const auto impulse = makeTestSignal(TestSignal::impulse, 2, 1000, rate);
    EXPECT_EQ(impulse.getSample(0, 0), 1.0f);
    EXPECT_EQ(impulse.getSample(1, 0), 1.0f);
    EXPECT_EQ(getSignalEnd(impulse), 1);

    const auto burst = makeTestSignal(TestSignal::burst, 1, 48000, rate);
    EXPECT_EQ(getSignalEnd(burst), 2400); // 50 ms
    EXPECT_LE(burst.getMagnitude(0, 48000), 0.5f);

    const auto sine = makeTestSignal(TestSignal::sine, 1, 48000, rate);
    // A sine at amplitude 0.25 peaks at 20·log10(0.25) ≈ -12.04 dB and has an RMS level of
    // 0.25/√2, which the next line checks.
    EXPECT_NEAR(getPeakDecibels(sine), -12.04f, 0.01f);
    EXPECT_NEAR(sine.getRMSLevel(0, 0, 48000), 0.25f / std::sqrt(2.0f), 1.0e-4f);

    TestSignal parsed = TestSignal::burst;
    EXPECT_TRUE(parseTestSignal("Noise", parsed));
    EXPECT_EQ(parsed, TestSignal::noise);
    EXPECT_FALSE(parseTestSignal("pink", parsed));

    juce::AudioBuffer<float> silence(2, 10);
    silence.clear();
    // An all-zero buffer reports a floor of -100 dB.
    EXPECT_EQ(getPeakDecibels(silence), -100.0f);
}

TEST(RenderingTest, TheTailRunsUntilTheOutputStaysSixtyDecibelsBelowItsPeak)
{
    // From sample 1000 on, a decay of exactly 60 dB per second in the second channel.
    const double rate = 1000.0;
    juce::AudioBuffer<float> output(2, 5000);
    output.clear();
    output.setSample(0, 10, 0.5f);
    for (int i = 1000; i < 5000; ++i)
        output.setSample(1, i, std::pow(10.0f, -3.0f * static_cast<float>(i - 1000) / 1000.0f));

    // The peak is 1.0 at sample 1000; the level 10^(-3t) reaches 0.001, which is 60 dB down, at t
    // = 1 s, and 30 dB down at 0.5 s.
    EXPECT_NEAR(getTailSeconds(output, 1000, rate), 1.0, 0.002);
    EXPECT_NEAR(getTailSeconds(output, 1000, rate, 30.0f), 0.5, 0.002);
    EXPECT_EQ(getTailSeconds(output, 4999, rate), 0.0); // nothing after the input's end
}
} // namespace
