// Allocations per created signal, and the cost of creating one: signals of a typical block
// (2 x 512 floats) made and dropped as the update worker and the message thread make them (the audio
// thread makes none), counted at the system allocator (vector-library blocks, and every global operator
// new), against the same pair of allocations made directly from the system allocator.

#include "OperatorNewCounter.h"

#include "foundation/signals/Signal.h"
#include "foundation/signals/VectorLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void reportAllocations(benchmark::State& state, std::int64_t systemBefore, std::int64_t newBefore, int signalsPerIteration)
{
    const double signals = double(state.iterations()) * signalsPerIteration;
    state.counters["vlibSystemAllocsPerSignal"] = double(zolt::vlib::getSystemAllocationCount() - systemBefore) / signals;
    state.counters["operatorNewPerSignal"] = double(bench::countOperatorNewCalls() - newBefore) / signals;
}

void BM_CreateSignal(benchmark::State& state)
{
    const auto systemBefore = zolt::vlib::getSystemAllocationCount();
    const auto newBefore = bench::countOperatorNewCalls();
    for (auto _ : state)
    {
        zolt::audio::Signal32 s(2, 512);
        benchmark::DoNotOptimize(s.getWritePointer(1));
    }
    reportAllocations(state, systemBefore, newBefore, 1);
}

void BM_BlockArithmetic(benchmark::State& state)
{
    // A gain ramp applied to a block and added to another: three signals created per iteration.
    const zolt::audio::Signal32 block(2, 512, 0.25f), ramp(2, 512, 0.5f);
    zolt::audio::Signal32 sum(2, 512, 0.0f);
    const auto systemBefore = zolt::vlib::getSystemAllocationCount();
    const auto newBefore = bench::countOperatorNewCalls();
    for (auto _ : state)
    {
        sum = block * ramp + sum * 0.5f;
        benchmark::DoNotOptimize(sum.getReadPointer(0));
    }
    reportAllocations(state, systemBefore, newBefore, 3);
}

void BM_SystemAllocatorPair(benchmark::State& state)
{
    // What one signal costs when both its blocks (control block and 64-byte-aligned samples) come from
    // the system allocator.
    for (auto _ : state)
    {
        void* samples = nullptr;
        if (posix_memalign(&samples, 64, 2 * 512 * sizeof(float)) != 0)
            state.SkipWithError("no memory");
        void* control = ::operator new(64);
        benchmark::DoNotOptimize(samples);
        benchmark::DoNotOptimize(control);
        ::operator delete(control);
        std::free(samples);
    }
}
} // namespace

BENCHMARK(BM_CreateSignal);
BENCHMARK(BM_BlockArithmetic);
BENCHMARK(BM_SystemAllocatorPair);
