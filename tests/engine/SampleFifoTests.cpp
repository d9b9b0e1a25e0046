#include "engine/SampleFifo.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolt::audio {
namespace {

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

} // namespace
} // namespace zolt::audio
