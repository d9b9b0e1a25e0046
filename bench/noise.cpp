// Cost of the noise generators: one second of audio (48000 values) per channel.
//
// "coreShare" is the fraction of one core that producing one second of noise per second takes (printed
// with an SI prefix: 150u is 0.015 %); the standard library's normal distribution and a plain copy of
// the same number of floats are the references measured in the same run.

#include "foundation/signals/NoiseGenerator.h"
#include "foundation/signals/VectorLibraryRandom.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

constexpr int valuesPerSecond = 48000;

void reportCoreShare(benchmark::State& state, int channels)
{
    // Iterations x channels seconds of audio in the measured time: the inverted rate is the core share.
    state.counters["coreShare"] = benchmark::Counter(channels, benchmark::Counter::kIsIterationInvariantRate
                                                                   | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * channels * valuesPerSecond);
}

template <typename Generator>
void vectorLibrary(benchmark::State& state)
{
    Generator generator;
    generator.initialize(0.0f, 1.0f, 0);
    std::vector<float> values(valuesPerSecond);
    for (auto _ : state)
    {
        generator.generate(values.data(), valuesPerSecond);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    reportCoreShare(state, 1);
}
BENCHMARK_TEMPLATE(vectorLibrary, zolt::vlib::GaussianRandom);
BENCHMARK_TEMPLATE(vectorLibrary, zolt::vlib::UniformRandom);

// The engine's use: stereo, correlated, in blocks of 480 samples (100 per second).
void noiseGeneratorStereoBlocks(benchmark::State& state)
{
    zolt::audio::NoiseGenerator generator;
    generator.initializeGaussian(2, 1.0f, 0.25f, 0);
    zolt::audio::Signal32 block(2, 480);
    for (auto _ : state)
    {
        for (int done = 0; done < valuesPerSecond; done += 480)
            generator.generate(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    reportCoreShare(state, 2);
}
BENCHMARK(noiseGeneratorStereoBlocks);

void referenceStandardNormalDistribution(benchmark::State& state)
{
    std::mt19937 engine(1);
    std::normal_distribution<float> distribution;
    std::vector<float> values(valuesPerSecond);
    for (auto _ : state)
    {
        for (float& value : values)
            value = distribution(engine);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    reportCoreShare(state, 1);
}
BENCHMARK(referenceStandardNormalDistribution);

void referenceCopy(benchmark::State& state)
{
    std::vector<float> source(valuesPerSecond, 1.0f), destination(valuesPerSecond);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), sizeof(float) * valuesPerSecond);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    reportCoreShare(state, 1);
}
BENCHMARK(referenceCopy);

} // namespace
