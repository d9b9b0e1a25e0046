// Partitioned convolution against a plain uniformly partitioned FFT convolution.
//
// A stereo input convolved with two stereo 12000-tap responses and summed over the inputs (the
// early-reflection case), at 48 kHz in blocks of 64, 256 and 1024. "load" is CPU seconds per second
// of audio. "heap_per_block" counts operator new calls and "aligned_system_allocs" the aligned
// allocator's trips to the system allocator during the timed steady state.

#include "OperatorNewCounter.h"

#include "foundation/signals/FirFilter.h"
#include "foundation/signals/VectorLibrary.h"
#include "foundation/signals/VectorLibraryFFT.h"
#include "foundation/signals/VectorOperations.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using zolt::audio::Signal32;
using Complex = std::complex<float>;

constexpr double sampleRate = 48000.0;
constexpr int numTaps = 12000;
constexpr int numInputs = 2;
constexpr int numOutputs = 2;

Signal32 noise(int channels, int length, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    Signal32 s(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            s.getWritePointer(c)[i] = uniform(random);
    return s;
}

std::vector<Signal32> responses()
{
    return { noise(numInputs, numTaps, 1), noise(numInputs, numTaps, 2) };
}

// The reference: uniform partitions of the block size and a frequency-domain delay line of input
// spectra, overlap-save with transforms of twice the block size; one forward transform per input and
// one inverse per output each block.
class UniformConvolution
{
public:
    UniformConvolution(const std::vector<Signal32>& irs, int blockSize)
        : B(blockSize), bins(blockSize + 1), numPartitions((numTaps + blockSize - 1) / blockSize)
    {
        fft.init(2 * B);
        std::vector<float> slice(size_t(2 * B));
        spectra.resize(size_t(numOutputs * numInputs * numPartitions), std::vector<Complex>(size_t(bins)));
        for (int j = 0; j < numOutputs; ++j)
            for (int c = 0; c < numInputs; ++c)
                for (int p = 0; p < numPartitions; ++p)
                {
                    std::fill(slice.begin(), slice.end(), 0.0f);
                    const int count = std::min(B, numTaps - p * B);
                    for (int k = 0; k < count; ++k)
                        slice[size_t(k)] = irs[size_t(j)].getReadPointer(c)[p * B + k] / float(2 * B);
                    fft.forward(slice.data(), responseSpectrum(j, c, p));
                }
        window.assign(size_t(numInputs), std::vector<float>(size_t(2 * B), 0.0f));
        delayLine.assign(size_t(numInputs * numPartitions), std::vector<Complex>(size_t(bins)));
        sum.resize(size_t(bins));
        time.resize(size_t(2 * B));
    }

    void process(const Signal32& x, Signal32& y)
    {
        newest = (newest + numPartitions - 1) % numPartitions;
        for (int c = 0; c < numInputs; ++c)
        {
            auto& w = window[size_t(c)];
            std::copy(w.begin() + B, w.end(), w.begin());
            std::copy(x.getReadPointer(c), x.getReadPointer(c) + B, w.begin() + B);
            fft.forward(w.data(), delayLine[size_t(c * numPartitions + newest)].data());
        }
        for (int j = 0; j < numOutputs; ++j)
        {
            std::fill(sum.begin(), sum.end(), Complex());
            for (int c = 0; c < numInputs; ++c)
                for (int p = 0; p < numPartitions; ++p)
                    zolt::vo::multiplyAndAdd(delayLine[size_t(c * numPartitions + (newest + p) % numPartitions)].data(),
                                             responseSpectrum(j, c, p), sum.data(), bins);
            fft.inverse(sum.data(), time.data());
            std::copy(time.begin() + B, time.end(), y.getWritePointer(j));
        }
    }

private:
    Complex* responseSpectrum(int j, int c, int p) { return spectra[size_t((j * numInputs + c) * numPartitions + p)].data(); }

    int B, bins, numPartitions, newest = 0;
    zolt::vlib::RealFft<float> fft;
    std::vector<std::vector<Complex>> spectra, delayLine;
    std::vector<std::vector<float>> window;
    std::vector<Complex> sum;
    std::vector<float> time;
};

// Runs process(block) over a long stream of distinct blocks and reports load and allocations.
template <typename Process>
void measure(benchmark::State& state, Process&& process)
{
    const int blockSize = int(state.range(0));
    const int numBlocks = 64;
    const Signal32 input = noise(numInputs, blockSize * numBlocks, 3);
    std::vector<Signal32> blocks;
    for (int b = 0; b < numBlocks; ++b)
        blocks.push_back(input.extractSection(b * blockSize, blockSize));

    // Warm up past the first fill of every queue and scratch buffer (a few seconds of audio).
    for (int b = 0; b < int(4 * sampleRate) / blockSize; ++b)
        process(blocks[size_t(b % numBlocks)]);

    const auto heapBefore = bench::countOperatorNewCalls();
    const auto systemBefore = zolt::vlib::getSystemAllocationCount();
    long processed = 0;
    for (auto _ : state)
        process(blocks[size_t(processed++ % numBlocks)]);

    state.counters["load"] = benchmark::Counter(double(processed) * blockSize / sampleRate,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_per_block"] = double(bench::countOperatorNewCalls() - heapBefore) / double(processed);
    state.counters["aligned_system_allocs"] = double(zolt::vlib::getSystemAllocationCount() - systemBefore);
}

void Partitioned(benchmark::State& state)
{
    zolt::audio::FirFilter filter;
    filter.setMultipleIRs(responses());
    Signal32 y;
    measure(state, [&](const Signal32& x) {
        y = filter.processSummed(x);
        benchmark::DoNotOptimize(y.getReadPointer(0));
    });
}

void PartitionedLoadDistributed(benchmark::State& state)
{
    zolt::audio::FirFilter filter;
    filter.setLoadDistribution(true, 4);
    filter.setMultipleIRs(responses());
    Signal32 y;
    measure(state, [&](const Signal32& x) {
        y = filter.processSummed(x);
        benchmark::DoNotOptimize(y.getReadPointer(0));
    });
}

void UniformReference(benchmark::State& state)
{
    UniformConvolution reference(responses(), int(state.range(0)));
    Signal32 y(numOutputs, int(state.range(0)));
    measure(state, [&](const Signal32& x) {
        reference.process(x, y);
        benchmark::DoNotOptimize(y.getReadPointer(0));
    });
}
} // namespace

BENCHMARK(UniformReference)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(Partitioned)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(PartitionedLoadDistributed)->Arg(64)->Arg(256)->Arg(1024);
