// What level meters registered with the engine cost its audio thread: two engines with the same settings
// process the same noise blocks, one alone and one with one or two meters registered, timed block by block
// in turn. Between blocks, outside the clock, each meter's timer runs every 40 ms of audio, as the message
// thread would run it.
//   meter_cost_percent   (time with meters / time alone - 1) in percent, over all blocks
//   writers_percent      the time spent in the meters' write calls, timed one by one inside the engine's
//                        blocks, over the time of the engine alone: the meters' cost on the audio thread
//                        without the noise of timing two whole engines (whose block times also vary with the
//                        late reverb's transform blocks, so that their medians say little)
//   heap_per_block       global operator new calls per block of the engine with meters (all threads)
// The main time column is the engine with meters (manual time).

#include "JuceReverbReference.h"
#include "OperatorNewCounter.h"

#include "engine/Reverberation.h"
#include "ui/widgets/LevelMeter.h"

#include <chrono>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace zolt::audio;

// Times the meter's intake of each block; registered with the engine in the meter's place.
class TimedWriter : public BaseAudioWriter
{
public:
    explicit TimedWriter(BaseAudioWriter& writer) : writer(writer) {}

    void write(const Signal32& block) override
    {
        const auto start = bench::Clock::now();
        writer.write(block);
        seconds += bench::secondsSince(start);
    }

    double seconds = 0.0;

private:
    BaseAudioWriter& writer;
};

void prepare(Reverberation& engine)
{
    engine.getRandomReverb().setNoiseSeed(1);
    engine.setFormat(bench::stereo(), bench::stereo());
}

void BM_EngineWithLevelMeters(benchmark::State& state)
{
    // The meters are components with timers: they need the message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    const int numMeters = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    const int blocksPerSecond = int(bench::sampleRate) / blockSize;
    const int blocksPerTimer = std::max(1, int(0.04 * bench::sampleRate) / blockSize);

    Reverberation alone(false);
    Reverberation metered(false);
    prepare(alone);
    prepare(metered);
    std::vector<std::unique_ptr<LevelMeter>> meters;
    std::vector<std::unique_ptr<TimedWriter>> writers;
    for (int m = 0; m < numMeters; ++m)
    {
        // As the editors configure theirs.
        auto meter = std::make_unique<LevelMeter>();
        meter->setViewMode(LevelMeter::compactView);
        meter->setFormat(bench::stereo());
        meter->setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
        meter->setOversamplingFactor(m == 0 ? 1 : 4);
        writers.push_back(std::make_unique<TimedWriter>(*meter));
        metered.addLevelAnalyzerOutput(writers.back().get());
        meters.push_back(std::move(meter));
    }

    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<Signal32> inputs(static_cast<std::size_t>(blocksPerSecond));
    auto makeInputs = [&] {
        for (auto& input : inputs)
        {
            input = Signal32(2, blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    input.getWritePointer(c)[i] = noise(random);
        }
    };

    long blocks = 0;
    auto runTimers = [&] {
        if (++blocks % blocksPerTimer == 0)
            for (auto& meter : meters)
                meter->timerCallback();
    };

    // Warm up both: caches, transform plans, the first state update and the rebuild it starts.
    for (int pass = 0; pass < 2; ++pass)
    {
        makeInputs();
        for (const auto& input : inputs)
        {
            benchmark::DoNotOptimize(alone.process(input, false));
            benchmark::DoNotOptimize(metered.process(input, false));
            runTimers();
        }
        while (alone.isRebuildPending() || metered.isRebuildPending())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    std::vector<double> aloneTimes, meteredTimes;
    std::int64_t heapCalls = 0;
    for (auto& writer : writers)
        writer->seconds = 0.0;
    for (auto _ : state)
    {
        makeInputs();
        double meteredSecond = 0.0;
        for (const Signal32& input : inputs)
        {
            auto timeAlone = [&] {
                const auto start = bench::Clock::now();
                {
                    const Signal32 output = alone.process(input, false);
                    benchmark::DoNotOptimize(output.getReadPointer(0));
                }
                aloneTimes.push_back(bench::secondsSince(start));
            };
            auto timeMetered = [&] {
                const auto heapBefore = bench::countOperatorNewCalls();
                const auto start = bench::Clock::now();
                {
                    const Signal32 output = metered.process(input, false);
                    benchmark::DoNotOptimize(output.getReadPointer(0));
                }
                const double seconds = bench::secondsSince(start);
                heapCalls += bench::countOperatorNewCalls() - heapBefore;
                meteredTimes.push_back(seconds);
                meteredSecond += seconds;
            };
            // Taking turns at going first, so that neither gains from the other's warm caches.
            if (blocks % 2 == 0)
            {
                timeAlone();
                timeMetered();
            }
            else
            {
                timeMetered();
                timeAlone();
            }
            runTimers();
        }
        state.SetIterationTime(meteredSecond);
    }

    double writersTotal = 0.0;
    for (auto& writer : writers)
    {
        metered.removeLevelAnalyzerOutput(writer.get());
        writersTotal += writer->seconds;
    }
    const double aloneTotal = std::accumulate(aloneTimes.begin(), aloneTimes.end(), 0.0);
    const double meteredTotal = std::accumulate(meteredTimes.begin(), meteredTimes.end(), 0.0);
    state.counters["meter_cost_percent"] = 100.0 * (meteredTotal / aloneTotal - 1.0);
    state.counters["writers_percent"] = 100.0 * writersTotal / aloneTotal;
    state.counters["heap_per_block"] = double(heapCalls) / double(meteredTimes.size());
}

BENCHMARK(BM_EngineWithLevelMeters)
    ->ArgsProduct({ { 0, 1, 2 }, { 64, 256, 1024 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
