// Threaded processing: half blocks on the engine's pool, the output running a block size behind.

#include "engine/ReverberationTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zolt::audio;
using namespace zolt::audio::testing;

namespace
{
// The output lengths of `calls` calls with host blocks of hostBlock samples.
std::vector<int> outputLengths(Reverberation& engine, int hostBlock, int calls)
{
    std::vector<int> lengths;
    const NoiseSource noise(2);
    for (int i = 0; i < calls; ++i)
        lengths.push_back(engine.process(noise.block(i, hostBlock), false).getNumSamples());
    return lengths;
}

// Appends channel 0 and 1 of a block to a stream.
void append(std::vector<std::vector<float>>& stream, const Signal32& y)
{
    stream.resize(2);
    for (int c = 0; c < y.getNumChannels(); ++c)
        stream[std::size_t(c)].insert(stream[std::size_t(c)].end(), y.getReadPointer(c), y.getReadPointer(c) + y.getNumSamples());
}
} // namespace

TEST(ReverberationThreadingTest, HalfBlocksGoToThePoolAndComeBackABlockLater)
{
    struct Case
    {
        int blockSize;
        int hostBlock;
        int calls;
        std::function<int(int)> expected; // output length of call i
    };
    const Case cases[] = {
        { 0, 100, 5, [](int) { return 100; } },
        { 1, 100, 5, [](int) { return 100; } },  // no half block to hand out: direct
        { -8, 100, 5, [](int) { return 100; } }, // likewise
        { 512, 256, 6, [](int i) { return i == 0 ? 0 : 256; } },
        // 1024-sample jobs from 64-sample blocks: the 16th call submits the first, the 32nd collects it.
        { 2048, 64, 80, [](int i) { return i >= 31 && (i - 31) % 16 == 0 ? 1024 : 0; } },
        // Host blocks longer than the block size: several jobs per call, all but the newest collected.
        { 1024, 2048, 4, [](int i) { return i == 0 ? 1536 : 2048; } },
    };
    for (const Case& c : cases)
    {
        Reverberation engine(false);
        prepare(engine);
        engine.setProcessingBlockSize(c.blockSize);
        const std::string what = "block size " + std::to_string(c.blockSize) + ", host blocks " + std::to_string(c.hostBlock);
        EXPECT_EQ(engine.getProcessingInfo().outputDelay, c.blockSize >= 2 ? c.blockSize : 0) << what;

        const std::vector<int> lengths = outputLengths(engine, c.hostBlock, c.calls);
        for (int i = 0; i < c.calls; ++i)
            ASSERT_EQ(lengths[std::size_t(i)], c.expected(i)) << what << ", call " << i;
    }
}

TEST(ReverberationThreadingTest, ThreadedOutputIsTheDirectOutputLater)
{
    Reverberation threaded(false), direct(false);
    for (Reverberation* e : { &threaded, &direct })
    {
        set(*e, ids::dryMute, 0.0f);
        prepare(*e);
    }
    threaded.setProcessingBlockSize(1024);

    // The pool processes 512-sample half blocks, as the direct engine does with 512-sample host blocks.
    const NoiseSource noise(2);
    std::vector<std::vector<float>> threadedStream, directStream;
    for (int i = 0; i < 64; ++i)
        append(threadedStream, threaded.process(noise.block(i, 128), false));
    for (int i = 0; i < 16; ++i)
    {
        Signal32 x(2, 512);
        for (int part = 0; part < 4; ++part)
        {
            const Signal32 piece = noise.block(4 * i + part, 128);
            for (int c = 0; c < 2; ++c)
                std::copy(piece.getReadPointer(c), piece.getReadPointer(c) + 128, x.getWritePointer(c) + 128 * part);
        }
        append(directStream, direct.process(x, false));
    }

    ASSERT_EQ(threadedStream[0].size(), 64u * 128u - 1024u + 512u);
    for (int c = 0; c < 2; ++c)
        for (std::size_t k = 0; k < threadedStream[0].size(); ++k)
            ASSERT_EQ(threadedStream[c][k], directStream[c][k]) << "channel " << c << " sample " << k;
}

TEST(ReverberationThreadingTest, BypassOnThePoolKeepsTheQueuedInput)
{
    Reverberation engine(false);
    set(engine, ids::dryMute, 0.0f);
    prepare(engine);
    engine.setProcessingBlockSize(1024);

    // Calls 20 to 39 are bypassed. Their first half block still sounds and resets the engine on the pool
    // thread while input for later half blocks waits in the queue: none of it may be lost.
    const NoiseSource noise(2);
    std::vector<std::vector<float>> in, out;
    for (int i = 0; i < 100; ++i)
    {
        const Signal32 x = noise.block(i, 128);
        append(in, x);
        append(out, engine.process(x, i >= 20 && i < 40));
    }
    ASSERT_EQ(out[0].size(), 100u * 128u - 1024u + 512u);

    // Half blocks that start after the first bypassed one and end within the bypass are the input itself.
    for (std::size_t k = 3072; k < 5120; ++k)
        ASSERT_EQ(out[0][k], in[0][k]) << "sample " << k;
}

TEST(ReverberationThreadingTest, ChangingTheBlockSizeDropsQueuedInputAndKeepsThePool)
{
    Reverberation unformatted(false);
    unformatted.setProcessingBlockSize(512);
    EXPECT_TRUE(unformatted.hasThreadPool());

    Reverberation engine(false);
    prepare(engine);
    EXPECT_FALSE(engine.hasThreadPool());
    engine.setProcessingBlockSize(2048);
    ASSERT_TRUE(engine.hasThreadPool());

    // 640 samples wait for a 1024-sample half block when the size changes; they are dropped.
    outputLengths(engine, 64, 10);
    engine.setProcessingBlockSize(1024);
    EXPECT_EQ(engine.getProcessingInfo().outputDelay, 1024);
    const std::vector<int> lengths = outputLengths(engine, 64, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(lengths[std::size_t(i)], i == 15 ? 512 : 0) << "call " << i;

    engine.setProcessingBlockSize(0);
    EXPECT_TRUE(engine.hasThreadPool());
    EXPECT_EQ(outputLengths(engine, 64, 1)[0], 64);

    // A format change also drops the pending work.
    engine.setProcessingBlockSize(512);
    outputLengths(engine, 256, 3);
    prepare(engine);
    EXPECT_EQ(outputLengths(engine, 256, 2), (std::vector<int>{ 0, 256 }));
}

TEST(ReverberationThreadingTest, AFailedJobIsReportedOnceWhenCollected)
{
    struct ThrowingWriter : BaseAudioWriter
    {
        int calls = 0;
        int failingCall = -1;
        void write(const Signal32&) override
        {
            if (calls++ == failingCall)
                throw std::runtime_error("writer failed");
        }
    };

    Reverberation engine(false);
    prepare(engine);
    ThrowingWriter writer;
    writer.failingCall = 2;
    engine.addLevelAnalyzerOutput(&writer);
    engine.setProcessingBlockSize(512);

    const NoiseSource noise(2);
    EXPECT_EQ(engine.process(noise.block(0, 256), false).getNumSamples(), 0);
    EXPECT_EQ(engine.process(noise.block(1, 256), false).getNumSamples(), 256);
    EXPECT_EQ(engine.process(noise.block(2, 256), false).getNumSamples(), 256);
    EXPECT_THROW(engine.process(noise.block(3, 256), false), std::runtime_error); // collects the third job
    EXPECT_EQ(engine.process(noise.block(4, 256), false).getNumSamples(), 256);

    // Directly, the error leaves the call and the next block runs as usual.
    engine.setProcessingBlockSize(0);
    writer.failingCall = writer.calls;
    EXPECT_THROW(engine.process(noise.block(5, 256), false), std::runtime_error);
    EXPECT_EQ(engine.process(noise.block(6, 256), false).getNumSamples(), 256);
    engine.removeLevelAnalyzerOutput(&writer);
}
