// What the reverb benchmarks share: 48 kHz stereo, noise blocks fed to ours and to JUCE's juce::Reverb
// alike, and the counters that compare the two in the same run. Every block is timed in CPU time of the
// calling thread, so that other programs on the machine do not count (work on other threads, such as the
// engine's rebuilds, does not count either).
//   ratio_to_juce      CPU time per second of audio, ours / juce::Reverb's
//   mean_block         our mean block, as a fraction of the block's real-time duration
//   p999_block         the 99.9th percentile of our blocks, the same way
//   worst_block        our slowest block, the same way
//   p999_to_mean       p999_block / mean_block: how evenly the work spreads over the blocks
//   juce_worst_block   the worst block of juce::Reverb

#pragma once

#include "foundation/signals/Signal.h"
#include "processing/AudioFormat.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <random>
#include <vector>

namespace bench
{
// CPU time of the calling thread, in seconds.
struct Clock
{
    using time_point = double;

    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }

    // What one reading costs (the least of many back-to-back pairs), taken off every interval.
    static double overhead()
    {
        static const double cost = [] {
            double least = 1.0;
            for (int i = 0; i < 1000; ++i)
            {
                const double start = now();
                least = std::min(least, now() - start);
            }
            return least;
        }();
        return cost;
    }
};

constexpr double sampleRate = 48000.0;

inline double secondsSince(Clock::time_point start)
{
    return std::max(0.0, Clock::now() - start - Clock::overhead());
}

inline zolt::audio::AudioFormat stereo()
{
    zolt::audio::AudioFormat format;
    format.sampleRate = sampleRate;
    format.createDefaultChannelMapping(2);
    return format;
}

class JuceReverbReference
{
public:
    explicit JuceReverbReference(int blockSize)
        : blockSize(blockSize), blockDuration(blockSize / sampleRate), buffer(2, blockSize)
    {
        reverb.setSampleRate(sampleRate);
    }

    int getBlocksPerSecond() const { return static_cast<int>(sampleRate) / blockSize; }

    // Fills the block with new noise and hands juce::Reverb the same samples.
    void fillWithNoise(zolt::audio::Signal32& block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.getWritePointer(c)[i] = buffer.getWritePointer(c)[i] = noise(random);
    }

    // Hands juce::Reverb a copy of the block, for benchmarks that make their input ahead of time.
    void copyToReference(const zolt::audio::Signal32& block)
    {
        for (int c = 0; c < 2; ++c)
            std::copy(block.getReadPointer(c), block.getReadPointer(c) + blockSize, buffer.getWritePointer(c));
    }

    float nextNoiseSample() { return noise(random); }

    // Runs juce::Reverb on its current block.
    void processReference()
    {
        const auto start = Clock::now();
        reverb.processStereo(buffer.getWritePointer(0), buffer.getWritePointer(1), blockSize);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        const double seconds = secondsSince(start);
        referenceTotal += seconds;
        referenceWorst = std::max(referenceWorst, seconds);
    }

    void addOurBlock(double seconds) { ourBlocks.push_back(seconds); }

    double fractionOfBlock(double seconds) const { return seconds / blockDuration; }

    void report(benchmark::State& state)
    {
        double ourTotal = 0.0;
        for (double seconds : ourBlocks)
            ourTotal += seconds;
        std::sort(ourBlocks.begin(), ourBlocks.end());
        const auto percentile = static_cast<std::size_t>(0.999 * static_cast<double>(ourBlocks.size() - 1));
        const double mean = ourTotal / static_cast<double>(ourBlocks.size());
        state.counters["ratio_to_juce"] = ourTotal / referenceTotal;
        state.counters["mean_block"] = fractionOfBlock(mean);
        state.counters["p999_block"] = fractionOfBlock(ourBlocks[percentile]);
        state.counters["worst_block"] = fractionOfBlock(ourBlocks.back());
        state.counters["p999_to_mean"] = ourBlocks[percentile] / mean;
        state.counters["juce_worst_block"] = fractionOfBlock(referenceWorst);
    }

private:
    const int blockSize;
    const double blockDuration;
    juce::Reverb reverb;
    juce::AudioBuffer<float> buffer;
    std::mt19937 random { 1 };
    std::normal_distribution<float> noise { 0.0f, 0.1f };
    std::vector<double> ourBlocks;
    double referenceTotal = 0.0, referenceWorst = 0.0;
};
} // namespace bench
