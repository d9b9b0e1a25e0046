// The late reverb "Zoziz Oriz" plus the early reflections with the settings of the "Hall" program, 48 kHz
// stereo, against JUCE's juce::Reverb on the same blocks in the same run.
//
// Per block size, every iteration runs one second of audio through both. Counters:
//   ratio_to_juce      CPU time per second of audio, ours / juce::Reverb's
//   worst_block        the slowest single block of ours, as a fraction of the block's real-time duration
//   p999_block         the 99.9th percentile of the same (a worst block far above it was the scheduler's)
//   late_worst, early_worst   the slowest block of the late reverb and of the early reflections alone
//   juce_worst_block   the worst block of juce::Reverb
// The main time column is ours (manual time).

#include "engine/EarlyReflections.h"
#include "engine/RandomReverb.h"
#include "engine/ReverberationParameterIds.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace zolt::audio;
namespace ids = reverb_parameters;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;

// The "Hall" program's values for the ids the late reverb and the early reflections declare.
const std::vector<std::pair<int, float>> hallSettings = {
    { ids::earlyReflectionsType, 2.0f },
    { ids::reverbTime, 2.4000001f },
    { ids::roomSize, 56.0f },
    { ids::swirl, -100.0f },
    { ids::bloom, 120.0f },
    { ids::decayBands + ids::lowShelfEnable, 1.0f },
    { ids::decayBands + ids::lowShelfFrequency, 66.24538421630859f },
    { ids::decayBands + ids::lowShelfLevel, 123.9402389526367f },
    { ids::decayBands + ids::lowShelfSlope, 35.94981002807617f },
    { ids::decayBands + ids::highShelfSlope, 87.41075134277344f },
    { ids::decayBands + ids::highCutFrequency, 2291.69775390625f },
    { ids::decayBands + ids::highCutSlope, 43.44532012939453f },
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

void applyHall(BaseAudioProcessor& processor)
{
    for (const auto& [id, value] : hallSettings)
        if (processor.hasParameter(id))
            processor.setParameterValue(id, value, nullptr, false);
}

void BM_HallAgainstJuceReverb(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    const int blocksPerSecond = static_cast<int>(sampleRate) / blockSize;
    const double blockDuration = blockSize / sampleRate;

    RandomReverb lateReverb;
    lateReverb.setNoiseSeed(1);
    applyHall(lateReverb);
    lateReverb.setFormat(stereo(), stereo());
    EarlyReflections earlyReflections;
    earlyReflections.setLateReverb(&lateReverb);
    applyHall(earlyReflections);
    earlyReflections.setFormat(stereo(), stereo());

    juce::Reverb juceReverb;
    juceReverb.setSampleRate(sampleRate);

    // As the host bridge does around every processing call.
    const juce::ScopedNoDenormals noDenormals;

    std::mt19937 engine(1);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    Signal32 block(2, blockSize, 0.0f);
    juce::AudioBuffer<float> juceBlock(2, blockSize);

    // Warm up: caches, the convolver's partitions, the reverb's envelope.
    for (int i = 0; i < blocksPerSecond; ++i)
    {
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < blockSize; ++j)
                block.getWritePointer(c)[j] = noise(engine);
        benchmark::DoNotOptimize(lateReverb.process(block, false));
        benchmark::DoNotOptimize(earlyReflections.process(block, false));
    }

    double ourTotal = 0.0, juceTotal = 0.0, juceWorst = 0.0, lateWorst = 0.0, earlyWorst = 0.0;
    std::vector<double> blockTimes;
    for (auto _ : state)
    {
        double ourSecond = 0.0;
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.getWritePointer(c)[i] = juceBlock.getWritePointer(c)[i] = noise(engine);

            const auto start = Clock::now();
            Signal32 late = lateReverb.process(block, false);
            benchmark::DoNotOptimize(late.getReadPointer(0));
            const auto middle = Clock::now();
            Signal32 early = earlyReflections.process(block, false);
            benchmark::DoNotOptimize(early.getReadPointer(0));
            const auto end = Clock::now();
            const double ours = std::chrono::duration<double>(end - start).count();
            lateWorst = std::max(lateWorst, std::chrono::duration<double>(middle - start).count());
            earlyWorst = std::max(earlyWorst, std::chrono::duration<double>(end - middle).count());
            blockTimes.push_back(ours);

            const auto juceStart = Clock::now();
            juceReverb.processStereo(juceBlock.getWritePointer(0), juceBlock.getWritePointer(1), blockSize);
            benchmark::DoNotOptimize(juceBlock.getReadPointer(0));
            const double theirs = std::chrono::duration<double>(Clock::now() - juceStart).count();

            ourSecond += ours;
            juceTotal += theirs;
            juceWorst = std::max(juceWorst, theirs);
        }
        ourTotal += ourSecond;
        state.SetIterationTime(ourSecond);
    }

    std::sort(blockTimes.begin(), blockTimes.end());
    const auto percentile = static_cast<std::size_t>(0.999 * static_cast<double>(blockTimes.size() - 1));
    state.counters["ratio_to_juce"] = ourTotal / juceTotal;
    state.counters["worst_block"] = blockTimes.back() / blockDuration;
    state.counters["p999_block"] = blockTimes[percentile] / blockDuration;
    state.counters["late_worst"] = lateWorst / blockDuration;
    state.counters["early_worst"] = earlyWorst / blockDuration;
    state.counters["juce_worst_block"] = juceWorst / blockDuration;
}

BENCHMARK(BM_HallAgainstJuceReverb)->Arg(64)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
