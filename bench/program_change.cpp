// What a change of Program costs on the audio thread, through the plug-in as a host drives it: made by its
// entry point, prepared at 48 kHz stereo, fed noise at the pace of real time (each block waits for its turn,
// so the engine's update worker runs beside it as it would in a host), with Program set on the audio thread
// before the block, as a VST 3 host that plays delivers it inside the process call. The programs follow a walk
// through every ordered pair, one change every second. Thread CPU time of the audio thread:
//   change_to_steady      the block the change lands in (the set and the block) / the median steady block;
//                         the largest over all changes
//   change_median_to_steady  the same for the median change: what a change costs without the machine's
//                         spikes, which steady_worst_to_steady shows in the same run
//   transition_to_steady  the slowest block of the second after a change (the worker's result taken, the
//                         crossfades) / the median steady block; the largest over all changes
//   steady_worst_to_steady  the slowest steady block (half a second before each change) / the median steady
//                         block: how uneven the engine's own work is without any change
//   steady_block          the median block as a fraction of its real-time duration
//   swap_after_ms         the median time from the change to the block that starts the engine's swap to the
//                         new program (the worker's rebuild; the swap's settling and crossfade follow), in
//                         audio time; swap_after_worst_ms the longest
// The main time column is the mean of the change blocks.

#include "JuceReverbReference.h"

#include "plugin/ProcessorWrapper.h"
#include "product/TamberlynBasicProcessor.h"
#include "product/TamberlynProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void BM_ProgramChange(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> plugIn(createPluginFilter());
    plugIn->setRateAndBufferSizeDetails(bench::sampleRate, n);
    plugIn->prepareToPlay(bench::sampleRate, n);
    juce::AudioProcessorParameter* program = nullptr;
    for (auto* parameter : plugIn->getParameters())
        if (parameter->getName(32) == "Program")
            program = parameter;
    if (program == nullptr)
    {
        state.SkipWithError("no Program parameter");
        return;
    }

    auto* wrapper = dynamic_cast<zolt::ProcessorWrapper*>(plugIn.get());
    auto* basic = wrapper != nullptr
                      ? dynamic_cast<zolt::audio::TamberlynBasicProcessor*>(wrapper->getBaseAudioProcessor().get())
                      : nullptr;
    if (basic == nullptr)
    {
        state.SkipWithError("not the basic processor");
        return;
    }
    const zolt::audio::Reverberation& engine = basic->getInnerProcessor();

    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    juce::AudioBuffer<float> buffer(2, n);
    juce::MidiBuffer midi;
    const auto blockDuration = std::chrono::duration<double>(double(n) / bench::sampleRate);
    auto due = std::chrono::steady_clock::now();
    // One block at the pace of real time; the change, if any, is set first, on this thread.
    const auto runBlock = [&](float changeTo) {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < n; ++k)
                buffer.setSample(c, k, noise(random));
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockDuration);
        std::this_thread::sleep_until(due);
        const double start = bench::Clock::now();
        if (changeTo >= 0.0f)
            program->setValue(changeTo);
        plugIn->processBlock(buffer, midi);
        return bench::secondsSince(start);
    };

    constexpr int walk[] = { 0, 1, 2, 3, 0, 2, 1, 3, 2, 0, 3, 1, 0 };
    const int blocksPerSecond = static_cast<int>(bench::sampleRate) / n;
    std::vector<double> steady, changes, swapsAfter;
    double worstTransition = 0.0, worstSteady = 0.0;
    for (auto _ : state)
    {
        runBlock(float(walk[0]) / 3.0f);
        for (int b = 0; b < 2 * blocksPerSecond; ++b)
            runBlock(-1.0f);
        for (std::size_t s = 1; s < std::size(walk); ++s)
        {
            std::vector<double> before;
            for (int b = 0; b < blocksPerSecond / 2; ++b)
                before.push_back(runBlock(-1.0f));
            const double steadyBlock = median(before);
            worstSteady = std::max(worstSteady, *std::max_element(before.begin(), before.end()) / steadyBlock);
            steady.insert(steady.end(), before.begin(), before.end());

            const int swapsBefore = engine.getNumSwaps();
            const double change = runBlock(float(walk[s]) / 3.0f);
            changes.push_back(change);
            state.SetIterationTime(change);
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                worstTransition = std::max(worstTransition, runBlock(-1.0f) / steadyBlock);
                // The swap starts with the block after the one that took the rebuild: b + 2 blocks after the change
                // block started.
                if (engine.getNumSwaps() > swapsBefore && swapsAfter.size() < changes.size())
                    swapsAfter.push_back(double(b + 2) * blockDuration.count() * 1000.0);
            }
        }
    }

    const double steadyBlock = median(steady);
    double meanChange = 0.0;
    for (const double change : changes)
        meanChange += change;
    meanChange /= double(std::max<std::size_t>(changes.size(), 1));
    state.counters["change_to_steady"] = *std::max_element(changes.begin(), changes.end()) / steadyBlock;
    state.counters["change_median_to_steady"] = median(changes) / steadyBlock;
    state.counters["transition_to_steady"] = worstTransition;
    state.counters["steady_worst_to_steady"] = worstSteady;
    state.counters["steady_block"] = steadyBlock / blockDuration.count();
    if (!swapsAfter.empty())
    {
        state.counters["swap_after_ms"] = median(swapsAfter);
        state.counters["swap_after_worst_ms"] = *std::max_element(swapsAfter.begin(), swapsAfter.end());
    }
    state.SetLabel("mean change " + std::to_string(meanChange * 1e6) + " us");
    plugIn->releaseResources();
}

BENCHMARK(BM_ProgramChange)->Arg(64)->Arg(512)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
