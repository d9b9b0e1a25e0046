// The late reverb "Razare Ziva" (feedback delay network) with the settings of the "Hall" program and both
// decay shelves on (its most expensive path), 48 kHz stereo, against JUCE's juce::Reverb on the same blocks
// in the same run.
//
// Per block size, every iteration runs one second of audio through both. Counters:
//   ratio_to_juce      CPU time per second of audio, ours / juce::Reverb's
//   worst_block        the slowest single block of ours, as a fraction of the block's real-time duration
//   juce_worst_block   the same for juce::Reverb
// The main time column is ours (manual time).

#include "engine/FdnReverb.h"
#include "engine/ReverberationParameterIds.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace zolt::audio;
namespace ids = reverb_parameters;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;

const std::vector<std::pair<int, float>> settings = {
    { ids::reverbTime, 2.4000001f },
    { ids::roomSize, 56.0f },
    { ids::decayBands + ids::lowShelfEnable, 1.0f },
    { ids::decayBands + ids::lowShelfFrequency, 66.24538421630859f },
    { ids::decayBands + ids::lowShelfLevel, 123.9402389526367f },
    { ids::decayBands + ids::highShelfEnable, 1.0f },
    { ids::outputEqualizer + ids::highCutFrequency, 3675.7490234375f },
    { ids::outputEqualizer + ids::highCutSlope, 7.171607494354248f },
};

AudioFormat stereo()
{
    AudioFormat format;
    format.sampleRate = sampleRate;
    format.createDefaultChannelMapping(2);
    return format;
}

void BM_FdnAgainstJuceReverb(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    const int blocksPerSecond = static_cast<int>(sampleRate) / blockSize;
    const double blockDuration = blockSize / sampleRate;

    FdnReverb reverb;
    for (const auto& [id, value] : settings)
        reverb.setParameterValue(id, value, nullptr, false);
    reverb.setEstimatedBlockSize(blockSize);
    reverb.setFormat(stereo(), stereo());

    juce::Reverb juceReverb;
    juceReverb.setSampleRate(sampleRate);

    std::mt19937 engine(1);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    Signal32 block(2, blockSize);
    juce::AudioBuffer<float> juceBlock(2, blockSize);

    // Warm up: caches, the post-equaliser's partitions.
    for (int i = 0; i < blocksPerSecond; ++i)
        benchmark::DoNotOptimize(reverb.process(block, false));

    double ourTotal = 0.0, juceTotal = 0.0, ourWorst = 0.0, juceWorst = 0.0;
    for (auto _ : state)
    {
        double ourSecond = 0.0;
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.getWritePointer(c)[i] = juceBlock.getWritePointer(c)[i] = noise(engine);

            const auto start = Clock::now();
            Signal32 tail = reverb.process(block, false);
            benchmark::DoNotOptimize(tail.getReadPointer(0));
            const double ours = std::chrono::duration<double>(Clock::now() - start).count();

            const auto juceStart = Clock::now();
            juceReverb.processStereo(juceBlock.getWritePointer(0), juceBlock.getWritePointer(1), blockSize);
            benchmark::DoNotOptimize(juceBlock.getReadPointer(0));
            const double theirs = std::chrono::duration<double>(Clock::now() - juceStart).count();

            ourSecond += ours;
            juceTotal += theirs;
            ourWorst = std::max(ourWorst, ours);
            juceWorst = std::max(juceWorst, theirs);
        }
        ourTotal += ourSecond;
        state.SetIterationTime(ourSecond);
    }

    state.counters["ratio_to_juce"] = ourTotal / juceTotal;
    state.counters["worst_block"] = ourWorst / blockDuration;
    state.counters["juce_worst_block"] = juceWorst / blockDuration;
}

BENCHMARK(BM_FdnAgainstJuceReverb)->Arg(64)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
