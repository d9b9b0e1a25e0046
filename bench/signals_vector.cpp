// The element-wise vector primitives on 4096 values against plain loops compiled here with the
// project's flags. The plain complex loops come in two spellings: std::complex arithmetic (what one
// would write first) and the same arithmetic spelled out on float pairs. The library's file is also
// built with -fno-math-errno, which lets its magnitude loop vectorise; the plain magnitude loops here
// keep errno and so stay scalar.

#include "foundation/signals/VectorOperations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr int n = 4096;
// The plain loops get their count at run time, as the library's functions do, so that the compiler
// cannot specialise them for 4096.
volatile int runtimeCount = n;
using Complex = std::complex<float>;

struct Data
{
    Data()
    {
        for (int i = 0; i < n; ++i)
        {
            a[std::size_t(i)] = 0.5f + 0.001f * float(i);
            b[std::size_t(i)] = 1.5f - 0.0002f * float(i);
            ca[std::size_t(i)] = { a[std::size_t(i)], b[std::size_t(i)] };
            cb[std::size_t(i)] = { b[std::size_t(i)], -a[std::size_t(i)] };
        }
    }
    std::vector<float> a = std::vector<float>(n), b = std::vector<float>(n), out = std::vector<float>(n);
    std::vector<Complex> ca = std::vector<Complex>(n), cb = std::vector<Complex>(n), cout = std::vector<Complex>(n);
};

// One set of arrays for every benchmark, so that both sides of a comparison see the same addresses
// (the relative placement of source and destination arrays alone can change a loop's speed).
Data& sharedData()
{
    static Data data;
    return data;
}

template <typename Body>
void run(benchmark::State& state, Body body)
{
    Data& d = sharedData();
    for (auto _ : state)
    {
        body(d);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

__attribute__((noinline)) void plainAdd(const float* a, const float* b, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] + b[i];
}

__attribute__((noinline)) void plainMultiply(const float* a, const float* b, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] * b[i];
}

__attribute__((noinline)) void plainComplexMultiplyAdd(const Complex* a, const Complex* b, Complex* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] += a[i] * b[i];
}

__attribute__((noinline)) void plainPairMultiplyAdd(const Complex* a, const Complex* b, Complex* out, int count)
{
    const auto* x = reinterpret_cast<const float*>(a);
    const auto* y = reinterpret_cast<const float*>(b);
    auto* z = reinterpret_cast<float*>(out);
    for (int i = 0; i < count; ++i)
    {
        z[2 * i] += x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
        z[2 * i + 1] += x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
    }
}

__attribute__((noinline)) void plainComplexMagnitude(const Complex* a, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = std::abs(a[i]);
}

__attribute__((noinline)) void plainPairMagnitude(const Complex* a, float* out, int count)
{
    const auto* x = reinterpret_cast<const float*>(a);
    for (int i = 0; i < count; ++i)
        out[i] = std::sqrt(x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1]);
}

void BM_Add(benchmark::State& s) { run(s, [](Data& d) { zolt::vo::add(d.a.data(), d.b.data(), d.out.data(), n); }); }
void BM_PlainAdd(benchmark::State& s) { run(s, [](Data& d) { plainAdd(d.a.data(), d.b.data(), d.out.data(), runtimeCount); }); }
void BM_Multiply(benchmark::State& s) { run(s, [](Data& d) { zolt::vo::multiply(d.a.data(), d.b.data(), d.out.data(), n); }); }
void BM_PlainMultiply(benchmark::State& s) { run(s, [](Data& d) { plainMultiply(d.a.data(), d.b.data(), d.out.data(), runtimeCount); }); }
void BM_ComplexMultiplyAdd(benchmark::State& s)
{
    run(s, [](Data& d) { zolt::vo::multiplyAndAdd(d.ca.data(), d.cb.data(), d.cout.data(), n); });
}
void BM_PlainComplexMultiplyAdd(benchmark::State& s)
{
    run(s, [](Data& d) { plainComplexMultiplyAdd(d.ca.data(), d.cb.data(), d.cout.data(), runtimeCount); });
}
void BM_PlainPairMultiplyAdd(benchmark::State& s)
{
    run(s, [](Data& d) { plainPairMultiplyAdd(d.ca.data(), d.cb.data(), d.cout.data(), runtimeCount); });
}
void BM_Magnitude(benchmark::State& s) { run(s, [](Data& d) { zolt::vo::calcMagnitudes(d.ca.data(), d.out.data(), n); }); }
void BM_PlainComplexMagnitude(benchmark::State& s) { run(s, [](Data& d) { plainComplexMagnitude(d.ca.data(), d.out.data(), runtimeCount); }); }
void BM_PlainPairMagnitude(benchmark::State& s) { run(s, [](Data& d) { plainPairMagnitude(d.ca.data(), d.out.data(), runtimeCount); }); }
} // namespace

BENCHMARK(BM_Add);
BENCHMARK(BM_PlainAdd);
BENCHMARK(BM_Multiply);
BENCHMARK(BM_PlainMultiply);
BENCHMARK(BM_ComplexMultiplyAdd);
BENCHMARK(BM_PlainComplexMultiplyAdd);
BENCHMARK(BM_PlainPairMultiplyAdd);
BENCHMARK(BM_Magnitude);
BENCHMARK(BM_PlainComplexMagnitude);
BENCHMARK(BM_PlainPairMagnitude);
