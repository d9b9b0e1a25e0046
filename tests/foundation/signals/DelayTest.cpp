/*
 * Tests a multichannel delay that keeps the last delay samples of each channel as history between
 * process calls, together with the raised-cosine ramp used to crossfade when the delay changes.
 * block fills easily traced ramps, row copies one channel out, and ramp makes a one-channel sine
 * ramp.
 */
#include "foundation/signals/Delay.h"
#include "foundation/signals/SignalGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zolt::audio;

namespace
{
// Sample i of channel c is start + i + 1000 c.
Signal<float> block(int channels, int samples, float start)
{
    Signal<float> s(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            s.getWritePointer(c)[i] = start + float(i) + 1000.0f * float(c);
    return s;
}

std::vector<float> row(const Signal<float>& s, int channel)
{
    return std::vector<float>(s.getReadPointer(channel), s.getReadPointer(channel) + s.getNumSamples());
}

std::vector<float> ramp(int length, float from, float to)
{
    return row(SignalGenerator<float>::generateSinusRamp(1, length, from, to), 0);
}
} // namespace

TEST(SineRamp, Values)
{
    // Sample i of an n-sample ramp is from + (to - from)(1 - cos(pi i / n)) / 2, so the ramp stops
    // short of to; at i = 1 of 4 that is (1 - 0.7071) / 2 = 0.14645.
    const std::vector<float> rising = ramp(4, 0.0f, 1.0f);
    const float expectedRising[] = { 0.0f, 0.14645f, 0.5f, 0.85355f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rising[std::size_t(i)], expectedRising[i], 1e-5f);

    const Signal<float> falling = SignalGenerator<float>::generateSinusRamp(2, 4, 1.0f, 0.0f);
    ASSERT_EQ(falling.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(falling.getReadPointer(c)[i], 1.0f - expectedRising[i], 1e-5f);

    // Equal ends give a constant, and a length of 1 gives only from.
    EXPECT_EQ(ramp(5, 0.7f, 0.7f), std::vector<float>(5, 0.7f));
    EXPECT_EQ(ramp(1, 0.3f, 0.9f), std::vector<float> { 0.3f });
    EXPECT_EQ(SignalGenerator<float>::generateSinusRamp(2, 0, 0.0f, 1.0f).getNumSamples(), 0);
    EXPECT_EQ(SignalGenerator<float>::generateSinusRamp(0, 8, 0.0f, 1.0f).getNumChannels(), 0);

    // A longer ramp follows the raised cosine; fade-in and fade-out sum to 1.
    const int n = 1000;
    const auto up = ramp(n, -2.0f, 6.0f);
    const auto in = ramp(n, 0.0f, 1.0f), out = ramp(n, 1.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(up[std::size_t(i)], -2.0 + 8.0 * (1.0 - std::cos(M_PI * i / n)) / 2.0, 1e-5);
        ASSERT_NEAR(in[std::size_t(i)] + out[std::size_t(i)], 1.0f, 1e-6f);
    }
}

TEST(Delay, FirstBlockStartsWithDelayZeros)
{
    Delay<float> delay;
    delay.setDelay(5);
    const Signal<float> out = delay.process(block(2, 8, 1.0f));
    ASSERT_EQ(out.getNumChannels(), 2);
    ASSERT_EQ(out.getNumSamples(), 8);
    // The first block has no history, so five zeros come first and only samples 1 to 3 fit;
    // channel 1 carries its offset of 1000.
    EXPECT_EQ(row(out, 0), (std::vector<float> { 0, 0, 0, 0, 0, 1, 2, 3 }));
    EXPECT_EQ(row(out, 1), (std::vector<float> { 0, 0, 0, 0, 0, 1001, 1002, 1003 }));

    // The last 5 samples are the history.
    EXPECT_EQ(row(delay.process(block(2, 5, 100.0f)), 0), (std::vector<float> { 4, 5, 6, 7, 8 }));
}

TEST(Delay, ZeroDelayPassesTheInputThrough)
{
    Delay<float> delay;
    const Signal<float> in = block(1, 6, 3.0f);
    EXPECT_EQ(row(delay.process(in), 0), row(in, 0));

    // A delay of 0 after a longer one drops the history.
    delay.setDelay(3);
    // This block fills a history; setting the delay to 0 then discards it, so the input passes
    // through unchanged.
    delay.process(block(1, 6, 0.0f));
    delay.setDelay(0);
    EXPECT_EQ(row(delay.process(in), 0), row(in, 0));
}

TEST(Delay, ShrinkingCrossfadesOldAndNewTiming)
{
    Delay<float> delay;
    delay.setDelay(8);
    delay.process(block(1, 8, 0.0f)); // history h0 ... h7 = 0 ... 7
    delay.setDelay(4);

    const Signal<float> out = delay.process(block(1, 4, 100.0f));
    const auto fo = ramp(4, 1.0f, 0.0f), fi = ramp(4, 0.0f, 1.0f);
    // Sample i mixes the old timing, history h_i fading out, with the new one, h_{4+i} fading in;
    // at i = 0 that is 0 times 1 plus 4 times 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out.getReadPointer(0)[i], float(i) * fo[std::size_t(i)] + float(4 + i) * fi[std::size_t(i)]);

    // Afterwards the line delays by 4.
    EXPECT_EQ(row(delay.process(block(1, 4, 200.0f)), 0), (std::vector<float> { 100, 101, 102, 103 }));
}

TEST(Delay, GrowingFadesTheHistoryOutAndInLater)
{
    Delay<float> delay;
    delay.setDelay(2);
    delay.process(block(1, 2, 10.0f)); // history h0 = 10, h1 = 11
    delay.setDelay(6);

    const Signal<float> out = delay.process(block(1, 6, 100.0f));
    const auto fo = ramp(6, 1.0f, 0.0f), fi = ramp(6, 0.0f, 1.0f);
    // The two history samples fade out where the old delay of 2 placed them and fade back in at
    // positions 4 and 5 under the new delay of 6; positions 2 and 3 stay silent.
    const std::vector<float> expected { 10.0f * fo[0], 11.0f * fo[1], 0, 0, 10.0f * fi[0], 11.0f * fi[1] };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out.getReadPointer(0)[i], expected[std::size_t(i)]) << i;

    // A delay equal to the block length of 6 returns the previous block.
    EXPECT_EQ(row(delay.process(block(1, 6, 200.0f)), 0), row(block(1, 6, 100.0f), 0));
}

TEST(Delay, ChannelChangeAndResetStartFromSilence)
{
    Delay<float> delay;
    delay.setDelay(3);
    delay.process(block(2, 4, 1.0f));
    delay.process(block(2, 4, 1.0f));

    // The channel count fell from 2 to 1, so the history is dropped and the mono block starts
    // after three zeros.
    const Signal<float> mono = delay.process(block(1, 4, 50.0f));
    EXPECT_EQ(row(mono, 0), (std::vector<float> { 0, 0, 0, 50 }));

    delay.reset();
    EXPECT_EQ(row(delay.process(block(1, 4, 60.0f)), 0), (std::vector<float> { 0, 0, 0, 60 }));

    // An input without samples keeps the history as re-timed and yields no samples.
    EXPECT_EQ(delay.process(Signal<float>(1, 0)).getNumSamples(), 0);
    // After reset, the block 60 to 63 left 61, 62 and 63 as history; the empty block keeps them,
    // and the next three samples return them.
    EXPECT_EQ(row(delay.process(block(1, 3, 0.0f)), 0), (std::vector<float> { 61, 62, 63 }));
}
