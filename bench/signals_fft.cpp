// The real FFT of the vector library against FFTW's own plan executed directly, at 256 to 65536 points.
// Both use estimated plans (the library never measures), so the ratio shows the wrapper's cost: the
// checks, and for the inverse the copy of the spectrum that keeps the caller's input intact. The
// transform made in two stages (SplitFourierTransform) is measured against the signal-level calls: its
// ratio is what spreading a transform over two calls costs.

#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/SplitFourierTransform.h"
#include "foundation/signals/VectorLibraryFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
void fill(float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(0.01f * float(i)) + 0.5f * std::cos(0.37f * float(i));
}

void setCounters(benchmark::State& state, int n)
{
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FftwForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto* in = fftwf_alloc_real(std::size_t(n));
    auto* out = fftwf_alloc_complex(std::size_t(n / 2 + 1));
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    fill(in, n);
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    setCounters(state, n);
}

void BM_FftwInverse(benchmark::State& state)
{
    // FFTW's c2r overwrites its input; executed directly, nothing restores it.
    const int n = int(state.range(0));
    auto* in = fftwf_alloc_complex(std::size_t(n / 2 + 1));
    auto* out = fftwf_alloc_real(std::size_t(n));
    const fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE);
    fill(reinterpret_cast<float*>(in), n + 2);
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    setCounters(state, n);
}

void BM_LibraryForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    zolt::audio::Signal32 x(1, n);
    zolt::audio::ComplexSignal32 spectrum(1, n / 2 + 1);
    fill(x.getWritePointer(0), n);
    zolt::vlib::RealFft<float> fft;
    fft.init(n);
    for (auto _ : state)
    {
        fft.forward(x.getReadPointer(0), spectrum.getWritePointer(0));
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

void BM_LibraryInverse(benchmark::State& state)
{
    const int n = int(state.range(0));
    zolt::audio::ComplexSignal32 spectrum(1, n / 2 + 1);
    zolt::audio::Signal32 x(1, n);
    fill(reinterpret_cast<float*>(spectrum.getWritePointer(0)), n + 2);
    zolt::vlib::RealFft<float> fft;
    fft.init(n);
    for (auto _ : state)
    {
        fft.inverse(spectrum.getReadPointer(0), x.getWritePointer(0));
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

// The signal-level calls as the convolution and the reverbs make them (destination kept across calls).
void BM_FourierTransformForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    zolt::audio::Signal32 x(1, n);
    zolt::audio::ComplexSignal32 spectrum(1, n / 2 + 1);
    fill(x.getWritePointer(0), n);
    zolt::audio::FourierTransform fft;
    for (auto _ : state)
    {
        fft.forwardReal(x, spectrum);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

void BM_FourierTransformInverse(benchmark::State& state)
{
    const int n = int(state.range(0));
    zolt::audio::ComplexSignal32 spectrum(1, n / 2 + 1);
    zolt::audio::Signal32 x(1, n);
    fill(reinterpret_cast<float*>(spectrum.getWritePointer(0)), n + 2);
    zolt::audio::FourierTransform fft;
    for (auto _ : state)
    {
        fft.inverseReal(spectrum, x);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

void BM_SplitForward(benchmark::State& state)
{
    const int n = int(state.range(0));
    zolt::audio::Signal32 x(1, n);
    zolt::audio::ComplexSignal32 spectrum(1, n / 2 + 1);
    fill(x.getWritePointer(0), n);
    zolt::audio::SplitFourierTransform fft;
    fft.allocate(n);
    for (auto _ : state)
    {
        for (int stage = 0; stage < zolt::audio::SplitFourierTransform::numStages; ++stage)
            fft.forwardRealStage(x, 0, spectrum, stage);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

// The spectrum is consumed: each run starts from a copy, as the whole inverse copies it.
void BM_SplitInverse(benchmark::State& state)
{
    const int n = int(state.range(0));
    zolt::audio::ComplexSignal32 source(1, n / 2 + 1);
    zolt::audio::ComplexSignal32 spectrum(1, n / 2 + 1);
    zolt::audio::Signal32 x(1, n);
    fill(reinterpret_cast<float*>(source.getWritePointer(0)), n + 2);
    zolt::audio::SplitFourierTransform fft;
    fft.allocate(n);
    for (auto _ : state)
    {
        std::copy_n(source.getReadPointer(0), n / 2 + 1, spectrum.getWritePointer(0));
        for (int stage = 0; stage < zolt::audio::SplitFourierTransform::numStages; ++stage)
            fft.inverseRealConsumingStage(spectrum, 0, x, stage);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}
} // namespace

BENCHMARK(BM_FftwForward)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_LibraryForward)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_FourierTransformForward)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_FftwInverse)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_LibraryInverse)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_FourierTransformInverse)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_SplitForward)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_SplitInverse)->RangeMultiplier(2)->Range(256, 65536);
