#include "foundation/signals/CircularBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zolt::audio;

namespace
{
// Two channels counting samples from `first` on (channel 1 negated).
Signal32 ramp(int first, int n)
{
    Signal32 x(2, n);
    for (int t = 0; t < n; ++t)
    {
        x.getWritePointer(0)[t] = float(first + t);
        x.getWritePointer(1)[t] = -float(first + t);
    }
    return x;
}
} // namespace

// A reader that notes where a segment lies as a count of samples advanced finds the same samples later,
// after more blocks and after a block longer than any before has grown the ring (the segment then moves in it).
TEST(CircularBufferTests, SamplesAdvancedAddressTheSameSamplesAcrossGrowth)
{
    CircularBuffer<Signal32> history;
    int written = 0;
    for (const int n : { 4000, 100, 100 }) // the ring of 4096 wraps
    {
        history.add(ramp(written, n));
        history.advance(n);
        written += n;
    }
    const long long segment = history.getNumAdvanced() - 150; // samples 4050 to 4149, across the wrap
    EXPECT_EQ(history.getNumAdvanced(), written);

    for (const int n : { 5000, 7 }) // the first grows the ring past its first length
    {
        history.add(ramp(written, n));
        const int at = static_cast<int>(segment - history.getNumAdvanced());
        std::vector<float> samples(100);
        history.peek(at, 1, samples.data(), 100);
        for (int k = 0; k < 100; ++k)
            ASSERT_EQ(samples[size_t(k)], -float(4050 + k)) << "after a block of " << n << ", sample " << k;
        history.advance(n);
        written += n;
    }
}

// Reading one channel gives what reading all does; a channel the ring lacks reads as silence.
TEST(CircularBufferTests, OneChannelReadsAsAllChannelsDo)
{
    CircularBuffer<Signal32> history;
    history.add(ramp(0, 50));
    history.advance(50);
    history.add(ramp(50, 40));
    Signal32 both(2, 70);
    history.peek(-60, both);
    for (int c = 0; c < 3; ++c)
    {
        std::vector<float> samples(70, 1.0f);
        history.peek(-60, c, samples.data(), 70);
        for (int k = 0; k < 70; ++k)
            ASSERT_EQ(samples[size_t(k)], c < 2 ? both.getReadPointer(c)[k] : 0.0f) << "channel " << c << ", " << k;
    }
}
