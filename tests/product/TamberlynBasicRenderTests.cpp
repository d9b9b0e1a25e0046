// Offline renders of the basic processor: a reset in offline mode starts every render from the same state,
// whatever played before it, also right after a program change whose early reflections the update worker has
// not delivered yet.

#include "engine/ReverbMeasurements.h"
#include "product/TamberlynBasicProcessor.h"
#include "product/TamberlynProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace zolt::audio
{
namespace
{
constexpr int blockSize = 1024;

Signal32 noise(int samples, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.3f, 0.3f);
    Signal32 x(2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            x.getWritePointer(c)[i] = uniform(random);
    return x;
}

// Real-time blocks of noise, as fast as they come.
void play(TamberlynBasicProcessor& processor, int blocks, unsigned seed)
{
    processor.setNonRealtime(false);
    for (int b = 0; b < blocks; ++b)
        processor.process(noise(512, seed + unsigned(b)), false);
}

// A render as a host starts one: offline, reset, then a burst of noise and its tail.
std::vector<float> render(TamberlynBasicProcessor& processor)
{
    processor.setNonRealtime(true);
    processor.reset();
    std::vector<float> output;
    for (int b = 0; b < 100; ++b)
    {
        const Signal32 input = b >= 3 && b < 20 ? noise(blockSize, 1000 + unsigned(b)) : Signal32(2, blockSize, 0.0f);
        const Signal32 result = processor.process(input, false);
        for (int c = 0; c < 2; ++c)
            output.insert(output.end(), result.getReadPointer(c), result.getReadPointer(c) + blockSize);
    }
    return output;
}

class BasicProcessorRender : public ::testing::TestWithParam<int>
{
protected:
    void prepare(TamberlynBasicProcessor& processor)
    {
        const AudioFormat format = measurements::makeFormat(48000.0, 2);
        ASSERT_TRUE(processor.setFormat(format, format));
        processor.setParameterValue(TamberlynBasicProcessor::mixParameterId, 60.0f, nullptr, true);
    }

    void setProgram(TamberlynBasicProcessor& processor)
    {
        processor.setParameterValue(TamberlynBasicProcessor::programParameterId, float(GetParam()), nullptr, true);
    }
};

TEST_P(BasicProcessorRender, EveryRenderAfterAnOfflineResetComesOutTheSame)
{
    // Settled: the program's early reflections in place, long before the render.
    TamberlynBasicProcessor settled;
    prepare(settled);
    setProgram(settled);
    play(settled, 30, 1);
    for (auto& inner = settled.getInnerProcessor(); inner.isRebuildPending();)
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // not a timing: what a rebuild takes
    play(settled, 30, 2);
    const auto first = render(settled);

    // The same processor after more playing, which moved every generator and left tails behind.
    play(settled, 90, 3);
    EXPECT_EQ(render(settled), first);

    // Hurried: the program chosen a moment before the render, its rebuild on the update worker.
    TamberlynBasicProcessor hurried;
    prepare(hurried);
    play(hurried, 30, 4);
    setProgram(hurried);
    play(hurried, 12, 5); // past the state update that hands the rebuild to the worker
    EXPECT_EQ(render(hurried), first);
}

INSTANTIATE_TEST_SUITE_P(Programs, BasicProcessorRender, ::testing::Values(0, 1, 2, 3));
} // namespace
} // namespace zolt::audio
