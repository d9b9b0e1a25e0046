// The late reverb "Razare Ziva" (feedback delay network) with the settings of the "Hall" program and both
// decay shelves on (its most expensive path), 48 kHz stereo, against JUCE's juce::Reverb on the same blocks
// in the same run. Per block size, every iteration runs one second of audio through both; the counters are
// those of JuceReverbReference.h. The main time column is ours (manual time).

#include "JuceReverbReference.h"

#include "engine/FdnReverb.h"
#include "engine/ReverberationParameterIds.h"

#include <utility>
#include <vector>

namespace {

using namespace zolt::audio;
namespace ids = reverb_parameters;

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

void BM_FdnAgainstJuceReverb(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    bench::JuceReverbReference reference(blockSize);

    FdnReverb reverb;
    for (const auto& [id, value] : settings)
        reverb.setParameterValue(id, value, nullptr, false);
    reverb.setEstimatedBlockSize(blockSize);
    reverb.setFormat(bench::stereo(), bench::stereo());

    Signal32 block(2, blockSize);

    // Warm up: caches, the post-equaliser's partitions.
    for (int i = 0; i < reference.getBlocksPerSecond(); ++i)
        benchmark::DoNotOptimize(reverb.process(block, false));

    for (auto _ : state)
    {
        double ourSecond = 0.0;
        for (int b = 0; b < reference.getBlocksPerSecond(); ++b)
        {
            reference.fillWithNoise(block);

            const auto start = bench::Clock::now();
            Signal32 tail = reverb.process(block, false);
            benchmark::DoNotOptimize(tail.getReadPointer(0));
            const double ours = bench::secondsSince(start);

            reference.processReference();
            reference.addOurBlock(ours);
            ourSecond += ours;
        }
        state.SetIterationTime(ourSecond);
    }
    reference.report(state);
}

BENCHMARK(BM_FdnAgainstJuceReverb)->Arg(64)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
