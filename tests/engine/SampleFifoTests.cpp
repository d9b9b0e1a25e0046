#include "engine/SampleFifo.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolt::audio
{
namespace
{

Signal32 ramp(int from, int count)
{
    Signal32 block(1, count);
    for (int i = 0; i < count; ++i)
        block.getWritePointer(0)[i] = static_cast<float>(from + i);
    return block;
}

// The content survives a new capacity, larger or smaller, also when it wraps around the ring; the capacity
// never falls below the content.
TEST(SampleFifo, NewCapacityKeepsTheContent)
{
    SampleFifo fifo;
    fifo.configure(1, 12);
    fifo.add(ramp(0, 10));
    fifo.skip(6);
    fifo.add(ramp(10, 8)); // 6 ... 17, wrapped
    ASSERT_EQ(fifo.getCapacity(), 12);

    for (const int capacity : { 30, 13, 5 })
    {
        fifo.setCapacity(capacity);
        EXPECT_EQ(fifo.getCapacity(), std::max(capacity, 12));
        Signal32 content(1, 12);
        fifo.peek(content, 12);
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(content.getReadPointer(0)[i], static_cast<float>(6 + i)) << capacity << " " << i;
    }
}

// A windowed read of content that wraps around the ring's end: every sample meets the window's sample of its
// own place in the read, across the wrap, and nothing is consumed.
TEST(SampleFifo, WindowedPeekFollowsTheContentAcrossTheRingsWrap)
{
    SampleFifo fifo;
    fifo.configure(2, 8);
    fifo.addSilence(5);
    fifo.skip(4); // one silent sample left at place 4 of 8: the content added next wraps after place 7

    Signal32 block(2, 6);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 6; ++i)
            block.getWritePointer(c)[i] = float(10 * (c + 1) + i);
    fifo.add(block);
    ASSERT_EQ(fifo.getCapacity(), 8);

    const float window[7] = { 5.0f, 0.5f, 2.0f, -1.0f, 4.0f, 0.25f, 3.0f };
    Signal32 windowed(2, 7, 1.0f);
    fifo.peekWindowed(windowed, 7, window);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(windowed.getReadPointer(c)[0], 0.0f) << c;
        for (int i = 1; i < 7; ++i)
            EXPECT_EQ(windowed.getReadPointer(c)[i], block.getReadPointer(c)[i - 1] * window[i]) << c << ", " << i;
    }
    EXPECT_EQ(fifo.getNumSamples(), 7);
}

} // namespace
} // namespace zolt::audio
