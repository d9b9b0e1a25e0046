/*
 * Tests a queue of multichannel signal blocks. Blocks go in with add and come out as one
 * contiguous signal through get or peek, and skip drops samples. The queue reports how many
 * samples and channels it holds. The helpers below build blocks of counting values and turn one
 * channel into a vector, so each expectation compares against a plain arithmetic run. Each test
 * builds its own queue, adds blocks and then reads, checking the remaining sample count after each
 * step to show what a call consumed.
 */
#include "foundation/signals/SignalQueue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zolt::audio;

namespace
{
// Consecutive values start, start + 1, ... in every channel, channel c offset by 1000 c.
Signal32 block(int channels, int samples, float start)
{
    Signal32 s(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            s.getWritePointer(c)[i] = start + float(i) + 1000.0f * float(c);
    return s;
}

// Copies the first count samples of one channel, or the whole channel when count is negative, so a
// partly filled destination can be compared on its filled prefix only.
std::vector<float> row(const Signal32& s, int channel, int count = -1)
{
    const int n = count < 0 ? s.getNumSamples() : count;
    return std::vector<float>(s.getReadPointer(channel), s.getReadPointer(channel) + n);
}

// Expected run start, start + 1, ... of length count; it matches channel 0 of a block built with
// the same start.
std::vector<float> counting(float start, int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back(start + float(i));
    return v;
}
} // namespace

TEST(SignalQueue, ReadsAcrossBlockBoundaries)
{
    SignalQueue<Signal32> queue;
    queue.add(block(2, 100, 0.0f));
    queue.add(block(2, 50, 100.0f));
    EXPECT_EQ(queue.getNumSamples(), 150);
    EXPECT_EQ(queue.getNumChannels(), 2);

    // 120 samples span both blocks: all 100 from the first and 20 from the second, whose values
    // start at 100, so the run 0..119 is unbroken.
    const Signal32 first = queue.get(120);
    EXPECT_EQ(first.getNumChannels(), 2);
    EXPECT_EQ(row(first, 0), counting(0.0f, 120));
    EXPECT_EQ(row(first, 1), counting(1000.0f, 120));
    // 150 - 120 leaves 30 samples, all from the second block.
    EXPECT_EQ(queue.getNumSamples(), 30);

    // Peeking past the total writes only what is queued and consumes nothing.
    Signal32 peeked(2, 40, -1.0f);
    queue.peek(peeked);
    // Channel 1 of the second block starts at 1000 + 100; 20 of its samples are already consumed,
    // so the next value is 1120.
    EXPECT_EQ(row(peeked, 1, 30), counting(1120.0f, 30));
    // Index 30 lies past the 30 queued samples, so it keeps the -1 fill.
    EXPECT_EQ(peeked.getReadPointer(1)[30], -1.0f);
    EXPECT_EQ(peeked.getReadPointer(0)[39], -1.0f);
    EXPECT_EQ(queue.getNumSamples(), 30);

    // Reads the same 10 samples twice: peek leaves them queued, so the following get starts at 120
    // again.
    EXPECT_EQ(row(queue.peek(10), 0), counting(120.0f, 10));
    EXPECT_EQ(row(queue.get(30), 0), counting(120.0f, 30));
    EXPECT_EQ(queue.getNumSamples(), 0);
}

TEST(SignalQueue, QueuedBlocksAreSharedAndProtectedByCopyOnWrite)
{
    SignalQueue<Signal32> queue;
    Signal32 input = block(1, 8, 0.0f);
    queue.add(input);
    input.getWritePointer(0)[0] = 99.0f; // copies first: the queued samples stay
    EXPECT_EQ(row(queue.get(8), 0), counting(0.0f, 8));

    // A destination that shares its storage is copied before it is written.
    queue.add(block(1, 4, 10.0f));
    Signal32 destination(1, 4, 0.0f);
    const Signal32 other = destination;
    // get with a destination fills that signal to its own length, here all 4 samples.
    queue.get(destination);
    EXPECT_EQ(row(destination, 0), counting(10.0f, 4));
    // other still holds the old shared storage, so its zeros show that the write went to a fresh
    // copy.
    EXPECT_EQ(row(other, 0), std::vector<float>(4, 0.0f));
}

TEST(SignalQueue, IgnoresBlocksWithoutStorageOrSamples)
{
    SignalQueue<Signal32> queue;
    // One block has no storage and the other has storage but zero samples; neither is counted.
    queue.add(Signal32::empty);
    queue.add(Signal32(2, 0));
    EXPECT_EQ(queue.getNumSamples(), 0);
    EXPECT_EQ(queue.getNumChannels(), -1) << "not even the channel count is set";

    // A queue that never accepted a block returns an empty signal.
    const Signal32 nothing = queue.get(10);
    EXPECT_FALSE(nothing.hasStorage());
    EXPECT_EQ(nothing.getNumChannels(), 0);
    EXPECT_FALSE(queue.peek(10).hasStorage());
}

TEST(SignalQueue, ChannelCountChangeRestartsTheQueue)
{
    SignalQueue<Signal32> queue;
    queue.add(block(2, 30, 0.0f));
    queue.get(10);
    // A mono block after stereo drops the 20 stereo samples still queued, leaving only the mono
    // block's 20.
    queue.add(block(1, 20, 500.0f));
    EXPECT_EQ(queue.getNumChannels(), 1);
    EXPECT_EQ(queue.getNumSamples(), 20);
    const Signal32 mono = queue.get(20);
    EXPECT_EQ(mono.getNumChannels(), 1);
    EXPECT_EQ(row(mono, 0), counting(500.0f, 20));
}

TEST(SignalQueue, SkipAndClear)
{
    SignalQueue<Signal32> queue;
    queue.add(block(2, 10, 0.0f));
    queue.add(block(2, 10, 10.0f));
    queue.add(block(2, 10, 20.0f));

    // Skipping zero samples changes nothing.
    queue.skip(0);
    EXPECT_EQ(queue.getNumSamples(), 30);
    queue.skip(15); // a whole block and into the next
    EXPECT_EQ(queue.getNumSamples(), 15);
    // After dropping 15, reading resumes at value 15, in the middle of the second block.
    EXPECT_EQ(row(queue.peek(6), 0), counting(15.0f, 6));
    queue.skip(5); // exactly to the end of a block
    // The skip of 5 ended exactly at the second block's end, so this read begins at the third
    // block, whose channel 1 starts at 1000 + 20.
    EXPECT_EQ(row(queue.get(3), 1), counting(1020.0f, 3));

    // Skipping more than is queued stops at zero.
    queue.skip(1000);
    EXPECT_EQ(queue.getNumSamples(), 0);
    EXPECT_EQ(queue.getNumChannels(), 2) << "skipping everything keeps the channel count";
    // A queue that knows its channel count returns a 2-channel signal with no samples, unlike the
    // storage-less signal of a queue that never held a block.
    const Signal32 none = queue.get(0);
    EXPECT_EQ(none.getNumChannels(), 2);
    EXPECT_EQ(none.getNumSamples(), 0);

    queue.add(block(2, 5, 0.0f));
    // Unlike skip, clear also forgets the channel count.
    queue.clear();
    EXPECT_EQ(queue.getNumSamples(), 0);
    EXPECT_EQ(queue.getNumChannels(), -1);
}

TEST(SignalQueue, SteadyStreamKeepsOrderThroughManyBlocks)
{
    // More blocks than the entry ring starts with, read in another blocking.
    SignalQueue<Signal<float>> queue;
    float next = 0.0f, expected = 0.0f;
    // Each round adds 21 samples and reads in fives, so the leftover cycles 1, 2, 3, 4, 0 and
    // reads regularly straddle block edges.
    for (int round = 0; round < 50; ++round)
    {
        for (int k = 0; k < 7; ++k)
        {
            queue.add(block(1, 3, next));
            next += 3.0f;
        }
        while (queue.getNumSamples() >= 5)
        {
            const Signal<float> out = queue.get(5);
            for (int i = 0; i < 5; ++i, expected += 1.0f)
                ASSERT_EQ(out.getReadPointer(0)[i], expected);
        }
    }
}
