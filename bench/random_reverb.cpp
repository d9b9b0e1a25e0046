// The late reverb "Zoziz Oriz" plus the early reflections with the settings of the "Hall" program, 48 kHz
// stereo, against JUCE's juce::Reverb on the same blocks in the same run.
//
// Per block size, every iteration runs one second of audio through both. Besides the counters of
// JuceReverbReference.h:
//   late_worst, early_worst   the slowest block of the late reverb and of the early reflections alone
// The main time column is ours (manual time).

#include "JuceReverbReference.h"

#include "engine/EarlyReflections.h"
#include "engine/RandomReverb.h"
#include "engine/ReverberationParameterIds.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace zolt::audio;
namespace ids = reverb_parameters;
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

void applyHall(BaseAudioProcessor& processor)
{
    for (const auto& [id, value] : hallSettings)
        if (processor.hasParameter(id))
            processor.setParameterValue(id, value, nullptr, false);
}

void BM_HallAgainstJuceReverb(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    bench::JuceReverbReference reference(blockSize);

    RandomReverb lateReverb;
    lateReverb.setNoiseSeed(1);
    applyHall(lateReverb);
    lateReverb.setFormat(bench::stereo(), bench::stereo());
    EarlyReflections earlyReflections;
    earlyReflections.setLateReverb(&lateReverb);
    applyHall(earlyReflections);
    earlyReflections.setFormat(bench::stereo(), bench::stereo());

    // As the host bridge does around every processing call.
    const juce::ScopedNoDenormals noDenormals;

    Signal32 block(2, blockSize, 0.0f);

    // Warm up: caches, the convolver's partitions, the reverb's envelope.
    for (int i = 0; i < reference.getBlocksPerSecond(); ++i)
    {
        reference.fillWithNoise(block);
        benchmark::DoNotOptimize(lateReverb.process(block, false));
        benchmark::DoNotOptimize(earlyReflections.process(block, false));
    }

    double lateWorst = 0.0, earlyWorst = 0.0;
    for (auto _ : state)
    {
        double ourSecond = 0.0;
        for (int b = 0; b < reference.getBlocksPerSecond(); ++b)
        {
            reference.fillWithNoise(block);

            const auto start = bench::Clock::now();
            Signal32 late = lateReverb.process(block, false);
            benchmark::DoNotOptimize(late.getReadPointer(0));
            const double lateSeconds = bench::secondsSince(start);
            const auto middle = bench::Clock::now();
            Signal32 early = earlyReflections.process(block, false);
            benchmark::DoNotOptimize(early.getReadPointer(0));
            const double earlySeconds = bench::secondsSince(middle);
            lateWorst = std::max(lateWorst, lateSeconds);
            earlyWorst = std::max(earlyWorst, earlySeconds);

            reference.processReference();
            reference.addOurBlock(lateSeconds + earlySeconds);
            ourSecond += lateSeconds + earlySeconds;
        }
        state.SetIterationTime(ourSecond);
    }
    reference.report(state);
    state.counters["late_worst"] = reference.fractionOfBlock(lateWorst);
    state.counters["early_worst"] = reference.fractionOfBlock(earlyWorst);
}

BENCHMARK(BM_HallAgainstJuceReverb)->Arg(64)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
