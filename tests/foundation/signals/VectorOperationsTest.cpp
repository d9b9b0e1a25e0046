/*
 * Exercises the zolt::vo vector primitives against scalar references computed in the test:
 * element-wise float and complex arithmetic, thresholds, statistics, conversions, resampling and
 * tone generation. Most cases sit in tables of lambdas, so one loop checks each primitive's
 * output, then runs it again in place and compares the two results. Further tests cover the edges:
 * exact rounding with no fused multiply-add over long vectors, counts of zero or below writing
 * nothing, error statuses thrown as std::runtime_error with fixed message texts, and sqrt
 * switching denormals-are-zero on for the calling thread.
 */
#include "foundation/signals/VectorOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace vo = zolt::vo;
using Complex32 = std::complex<float>;

namespace
{
constexpr int length = 37; // not a multiple of any vector width, so loop tails run too

// Builds n floats start, start + step, start + 2 step and so on; ramp(0.5f, 0.75f) begins 0.5,
// 1.25, 2.0.
std::vector<float> ramp(float start, float step, int n = length)
{
    std::vector<float> v(std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = start + step * float(i);
    return v;
}

// Real parts rise by 0.25 and imaginary parts fall by 0.5 per element, so element 2 of
// complexRamp(1, 2) is 1.5 + 1i, and the imaginary parts change sign along the vector.
std::vector<Complex32> complexRamp(float re, float im, int n = length)
{
    std::vector<Complex32> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = { re + 0.25f * float(i), im - 0.5f * float(i) };
    return v;
}

// Returns the what() text of a std::runtime_error that call throws, or the marker string when it
// returns normally; other exception types propagate out of the test.
std::string messageOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "(no exception)";
}

// ErrorsThrowWithTheStatusText compares these with EXPECT_EQ, so any change to the wording breaks
// it.
const std::string sizeError = "IPP exception: ippStsSizeErr: Incorrect value for data size";
const std::string nullError = "IPP exception: ippStsNullPtrErr: Null pointer error";
} // namespace

// Binary element-wise primitives: results and operand orders.
TEST(VectorOperations, BinaryPrimitivesComputeWithTheirOperandOrders)
{
    // Each case pairs a call with the scalar formula it must match; the name labels failures.
    struct Case
    {
        const char* name;
        std::function<void(const float*, const float*, float*, int)> call;
        std::function<float(float, float)> expected;
    };
    // subtract and divide take their operands reversed: with a the first argument, the results are
    // b - a and b / a.
    const Case cases[] = {
        { "add", [](auto a, auto b, auto d, int n) { vo::add(a, b, d, n); }, [](float a, float b) { return a + b; } },
        { "subtract is b - a", [](auto a, auto b, auto d, int n) { vo::subtract(a, b, d, n); }, [](float a, float b) { return b - a; } },
        { "multiply", [](auto a, auto b, auto d, int n) { vo::multiply(a, b, d, n); }, [](float a, float b) { return a * b; } },
        { "divide is b / a", [](auto a, auto b, auto d, int n) { vo::divide(a, b, d, n); }, [](float a, float b) { return b / a; } },
    };
    // a starts at 0.5 and rises, so it is never zero and b / a stays finite; b runs from -3
    // through zero up to 15.
    const auto a = ramp(0.5f, 0.75f);
    const auto b = ramp(-3.0f, 0.5f);
    for (const auto& c : cases)
    {
        std::vector<float> d(length, 0.0f);
        c.call(a.data(), b.data(), d.data(), length);
        // ASSERT_FLOAT_EQ allows a few units in the last place and ends the whole test at the
        // first mismatch, so one failing case hides the cases after it.
        for (int i = 0; i < length; ++i)
            ASSERT_FLOAT_EQ(d[std::size_t(i)], c.expected(a[std::size_t(i)], b[std::size_t(i)])) << c.name << " at " << i;

        // In place on the first operand.
        auto inPlace = a;
        // With the destination aliasing the first source, the result must match the out-of-place
        // one bit for bit, hence EXPECT_EQ rather than a tolerance.
        c.call(inPlace.data(), b.data(), inPlace.data(), length);
        EXPECT_EQ(inPlace, d) << c.name << " in place";
    }
}

// Unary element-wise primitives and thresholds.
TEST(VectorOperations, UnaryPrimitivesAndThresholds)
{
    struct Case
    {
        const char* name;
        std::function<void(const float*, float*, int)> call;
        // The reference takes the whole vector and an index because reverse reads element i from
        // the other end.
        std::function<float(const std::vector<float>&, int)> expected;
    };
    // The ramp runs from -4 to 6.8, so each threshold clips some elements and passes others; lo
    // equal to hi is accepted and sets every element to that value.
    const Case cases[] = {
        { "constantMultiply", [](auto s, auto d, int n) { vo::constantMultiply(s, -2.5f, d, n); }, [](auto& x, int i) { return x[i] * -2.5f; } },
        { "constantDivide", [](auto s, auto d, int n) { vo::constantDivide(s, 4.0f, d, n); }, [](auto& x, int i) { return x[i] / 4.0f; } },
        { "sqr", [](auto s, auto d, int n) { vo::sqr(s, d, n); }, [](auto& x, int i) { return x[i] * x[i]; } },
        { "abs", [](auto s, auto d, int n) { vo::abs(s, d, n); }, [](auto& x, int i) { return std::fabs(x[i]); } },
        { "reverse", [](auto s, auto d, int n) { vo::reverse(s, d, n); }, [](auto& x, int i) { return x[x.size() - 1 - std::size_t(i)]; } },
        { "lowerBound", [](auto s, auto d, int n) { vo::lowerBound(s, d, -1.0f, n); }, [](auto& x, int i) { return std::max(x[i], -1.0f); } },
        { "upperBound", [](auto s, auto d, int n) { vo::upperBound(s, d, 2.0f, n); }, [](auto& x, int i) { return std::min(x[i], 2.0f); } },
        { "bound", [](auto s, auto d, int n) { vo::bound(s, d, -1.0f, 2.0f, n); }, [](auto& x, int i) { return std::clamp(x[i], -1.0f, 2.0f); } },
        { "bound with lo equal to hi", [](auto s, auto d, int n) { vo::bound(s, d, 0.5f, 0.5f, n); }, [](auto&, int) { return 0.5f; } },
    };
    const auto x = ramp(-4.0f, 0.3f);
    for (const auto& c : cases)
    {
        std::vector<float> d(length, 0.0f);
        c.call(x.data(), d.data(), length);
        for (int i = 0; i < length; ++i)
            ASSERT_FLOAT_EQ(d[std::size_t(i)], c.expected(x, i)) << c.name << " at " << i;

        auto inPlace = x;
        // In place also covers reverse, whose element i must come from element n - 1 - i of the
        // same buffer while that buffer is being overwritten.
        c.call(inPlace.data(), inPlace.data(), length);
        EXPECT_EQ(inPlace, d) << c.name << " in place";
    }

    // sqrt is tested apart from the table on a ramp from 0, so every input is non-negative; a
    // negative input is checked with the warnings further down.
    const auto positive = ramp(0.0f, 0.5f);
    std::vector<float> roots(length);
    vo::sqrt(positive.data(), roots.data(), length);
    for (int i = 0; i < length; ++i)
        EXPECT_FLOAT_EQ(roots[std::size_t(i)], std::sqrt(positive[std::size_t(i)]));
}

TEST(VectorOperations, ComplexPrimitives)
{
    const auto a = complexRamp(1.0f, 2.0f);
    const auto b = complexRamp(-0.5f, 0.25f);
    const Complex32 c { 0.5f, -1.5f };

    // accumulated starts at 1 - 1i because multiplyAndAdd adds the product to what the destination
    // already holds, and the checks below expect p + (1 - 1i).
    std::vector<Complex32> product(length), accumulated(length, Complex32 { 1.0f, -1.0f }), scaled(length);
    vo::multiply(a.data(), b.data(), product.data(), length);
    vo::multiplyAndAdd(a.data(), b.data(), accumulated.data(), length);
    vo::constantMultiply(a.data(), c, scaled.data(), length);

    std::vector<float> magnitudes(length), phases(length);
    vo::calcMagnitudes(a.data(), magnitudes.data(), length);
    vo::calcPhases(a.data(), phases.data(), length);

    // Complex products here allow 1e-4; exact results are demanded separately in
    // KernelsRoundEachProductAndSumOnTheirOwn.
    for (std::size_t i = 0; i < std::size_t(length); ++i)
    {
        const Complex32 p = a[i] * b[i];
        EXPECT_NEAR(product[i].real(), p.real(), 1e-4f);
        EXPECT_NEAR(product[i].imag(), p.imag(), 1e-4f);
        EXPECT_NEAR(accumulated[i].real(), p.real() + 1.0f, 1e-4f);
        EXPECT_NEAR(accumulated[i].imag(), p.imag() - 1.0f, 1e-4f);
        EXPECT_NEAR(scaled[i].real(), (a[i] * c).real(), 1e-4f);
        EXPECT_NEAR(scaled[i].imag(), (a[i] * c).imag(), 1e-4f);
        EXPECT_FLOAT_EQ(magnitudes[i], std::abs(a[i]));
        // Phases must follow atan2(imag, real), which puts them in [-pi, pi].
        EXPECT_FLOAT_EQ(phases[i], std::atan2(a[i].imag(), a[i].real()));
    }

    // Polar to cartesian and back.
    std::vector<Complex32> polar(length);
    // Feeding the computed magnitudes and phases back in must rebuild a within 1e-4, so the two
    // directions agree on their conventions.
    vo::convertPolarToCartesian(magnitudes.data(), phases.data(), polar.data(), length);
    for (std::size_t i = 0; i < std::size_t(length); ++i)
    {
        EXPECT_NEAR(polar[i].real(), a[i].real(), 1e-4f);
        EXPECT_NEAR(polar[i].imag(), a[i].imag(), 1e-4f);
    }

    const auto real = ramp(-1.0f, 0.5f);
    // Pre-filled with 9 + 9i, so a stale imaginary part would show: every result must have an
    // imaginary part of exactly 0.
    std::vector<Complex32> widened(length, Complex32 { 9.0f, 9.0f });
    vo::convertRealToComplex(real.data(), widened.data(), length);
    for (std::size_t i = 0; i < std::size_t(length); ++i)
        EXPECT_EQ(widened[i], Complex32(real[i], 0.0f));
}

// The convolution's and spectral loops' kernels run in a wider build on processors that have one: each
// element must still round every product and sum on its own (no fused multiply-add), so that the output
// is the same on every processor. Values with cancellation make a fused build differ in many elements.
TEST(VectorOperations, KernelsRoundEachProductAndSumOnTheirOwn)
{
    constexpr int n = 1003; // many vector steps and a tail
    std::vector<Complex32> a(n), b(n), sum(n);
    std::vector<float> x(n), y(n);
    // A fixed seed makes the inputs the same on every run and every processor.
    unsigned state = 12345u;
    const auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32; the top 24 bits divided by 2^24 give [0, 1),
        // scaled to [-1, 1), and since a float holds 24 bits of mantissa the conversion is exact.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) * 2.0f - 1.0f;
    };
    for (int i = 0; i < n; ++i)
    {
        a[std::size_t(i)] = { next(), next() };
        b[std::size_t(i)] = { next(), next() };
        sum[std::size_t(i)] = { next(), next() };
        x[std::size_t(i)] = next();
        y[std::size_t(i)] = next();
    }
    // Each operation stored on its own: a volatile keeps the compiler from fusing the references.
    const auto product = [](Complex32 p, Complex32 q) {
        // The real part is rr - ii and the imaginary part ri + ir, each of the four products
        // rounded to float before the sum.
        volatile float rr = p.real() * q.real(), ii = p.imag() * q.imag();
        volatile float ri = p.real() * q.imag(), ir = p.imag() * q.real();
        return Complex32(rr - ii, ri + ir);
    };

    // accumulated is a copy of sum because multiplyAndAdd adds into its destination.
    std::vector<Complex32> products(n), accumulated = sum, scaled(n);
    std::vector<float> sums(n), realProducts(n), realScaled(n);
    const Complex32 c { 0.3f, -0.7f };
    vo::multiply(a.data(), b.data(), products.data(), n);
    vo::multiplyAndAdd(a.data(), b.data(), accumulated.data(), n);
    vo::constantMultiply(a.data(), c, scaled.data(), n);
    vo::add(x.data(), y.data(), sums.data(), n);
    vo::multiply(x.data(), y.data(), realProducts.data(), n);
    vo::constantMultiply(x.data(), 0.3f, realScaled.data(), n);
    for (std::size_t i = 0; i < std::size_t(n); ++i)
    {
        const Complex32 p = product(a[i], b[i]);
        // ASSERT_EQ demands bit equality, so a single rounding difference in any of the 1003
        // elements fails the test.
        ASSERT_EQ(products[i], p) << i;
        // The reference adds the separately rounded product to the starting value, one rounding
        // per sum.
        ASSERT_EQ(accumulated[i], Complex32(sum[i].real() + p.real(), sum[i].imag() + p.imag())) << i;
        ASSERT_EQ(scaled[i], product(a[i], c)) << i;
        ASSERT_EQ(sums[i], x[i] + y[i]) << i;
        ASSERT_EQ(realProducts[i], x[i] * y[i]) << i;
        ASSERT_EQ(realScaled[i], x[i] * 0.3f) << i;
    }
}

TEST(VectorOperations, StatisticsAndConversions)
{
    // Sum 2.5, max 5, min -9; the squares add to 9 + 1 + 16 + 2.25 + 25 + 81 + 4 = 138.25.
    const std::vector<float> x { 3.0f, -1.0f, 4.0f, -1.5f, 5.0f, -9.0f, 2.0f };
    const int n = int(x.size());
    EXPECT_FLOAT_EQ(vo::calcSum(x.data(), n), 2.5f);
    EXPECT_FLOAT_EQ(vo::calcMax(x.data(), n), 5.0f);
    EXPECT_FLOAT_EQ(vo::calcMin(x.data(), n), -9.0f);
    // The reference sums in double; every value and square here is exactly representable, so
    // float(squares) is an exact target.
    double squares = 0.0;
    for (float v : x)
        squares += double(v) * v;
    EXPECT_FLOAT_EQ(vo::calcRms(x.data(), n), float(std::sqrt(squares / n)));
    EXPECT_FLOAT_EQ(vo::dotProduct(x.data(), x.data(), n), float(squares));

    const std::vector<double> d { 1.5, -2.0, 0.25 };
    // The double overload must give exactly 6.3125.
    EXPECT_DOUBLE_EQ(vo::dotProduct(d.data(), d.data(), 3), 2.25 + 4.0 + 0.0625);

    std::vector<double> wide(x.size());
    // Widening and then narrowing must return every float unchanged.
    vo::convert32To64(x.data(), wide.data(), n);
    std::vector<float> narrow(x.size());
    vo::convert64To32(wide.data(), narrow.data(), n);
    EXPECT_EQ(narrow, x);
    // 0.1 is not exact in double; narrowing must give the same float as the literal 0.1f.
    const std::vector<double> precise { 0.1 };
    float narrowed = 0.0f;
    vo::convert64To32(precise.data(), &narrowed, 1);
    EXPECT_EQ(narrowed, 0.1f);

    // copy moves overlapping ranges correctly in both directions.
    std::vector<float> shifted { 1, 2, 3, 4, 5, 6 };
    // The destination starts two ahead of the source; a naive forward copy would reread
    // overwritten values and give 1, 2, 1, 2, 1, 2, so copy must handle the overlap.
    vo::copy(shifted.data(), shifted.data() + 2, 4);
    EXPECT_EQ(shifted, (std::vector<float> { 1, 2, 1, 2, 3, 4 }));
    // Destination one behind the source: elements 1 to 5 move down by one and the last element
    // keeps its 4.
    vo::copy(shifted.data() + 1, shifted.data(), 5);
    EXPECT_EQ(shifted, (std::vector<float> { 2, 1, 2, 3, 4, 4 }));

    std::vector<double> doubles(3);
    vo::setToValue(2.5, doubles.data(), 3);
    EXPECT_EQ(doubles, (std::vector<double> { 2.5, 2.5, 2.5 }));
    std::vector<Complex32> complexes(2);
    vo::setToValue(Complex32 { 1.0f, -1.0f }, complexes.data(), 2);
    EXPECT_EQ(complexes[1], Complex32(1.0f, -1.0f));
}

TEST(VectorOperations, ZeroPopulateAndDecimate)
{
    const std::vector<float> x { 1, 2, 3 };
    std::vector<float> up(9, -1.0f);
    // Factor 3, phase 1: each input lands at offset 1 of its group of three, the other slots
    // become zero, and the return is 3 × 3 = 9 samples written.
    EXPECT_EQ(vo::zeroPopulate(x.data(), 3, up.data(), 3, 1), 9);
    EXPECT_EQ(up, (std::vector<float> { 0, 1, 0, 0, 2, 0, 0, 3, 0 }));
    // An empty input gives 0 samples written.
    EXPECT_EQ(vo::zeroPopulate(x.data(), 0, up.data(), 3, 1), 0);

    const std::vector<float> y { 0, 1, 2, 3, 4, 5, 6 };
    std::vector<float> down(3, -1.0f);
    // Factor 3 from phase 2 keeps samples 2 and 5; only two outputs exist, so down[2] keeps its
    // -1.
    vo::decimate(y.data(), 7, down.data(), 3, 2);
    EXPECT_EQ(down, (std::vector<float> { 2, 5, -1 }));
    // Phase 0 keeps samples 0, 3 and 6 and overwrites all three outputs.
    vo::decimate(y.data(), 7, down.data(), 3, 0);
    EXPECT_EQ(down, (std::vector<float> { 0, 3, 6 }));
}

TEST(VectorOperations, GenerateSinusoidal)
{
    std::vector<float> tone(4, 9.0f);
    // Magnitude 1, relative frequency 0.25 (four samples per cycle), phase 0: the output is a
    // cosine, 1, 0, -1, 0.
    vo::generateSinusoidal(1.0f, 0.25f, 0.0f, tone.data(), 4);
    const float expected[] = { 1.0f, 0.0f, -1.0f, 0.0f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(tone[std::size_t(i)], expected[i], 1e-6f);

    // Zero, negative and NaN magnitudes give zeros, whatever the other arguments.
    for (float magnitude : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        std::vector<float> zeros(5, 9.0f);
        // The buffer is pre-filled with 9, so the expected zeros show that every element is
        // written, NaN magnitude included.
        vo::generateSinusoidal(magnitude, 0.7f, 0.0f, zeros.data(), 5);
        EXPECT_EQ(zeros, std::vector<float>(5, 0.0f));
    }

    // Start phases outside [0, 2 pi) are reduced: 7 becomes 7 - 2 pi, -1 becomes 2 pi - 1.
    for (float phase : { 7.0f, -1.0f, 3.1415927f })
    {
        const int n = 1000; // long enough to cross the re-anchoring of the phasor
        std::vector<float> shifted(static_cast<std::size_t>(n));
        vo::generateSinusoidal(0.5f, 0.01f, phase, shifted.data(), n);
        // The reference is computed in double; 2e-6 on an amplitude of 0.5 bounds the accumulated
        // error over all 1000 samples.
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(shifted[std::size_t(i)], 0.5 * std::cos(2.0 * M_PI * 0.01 * i + double(phase)), 2e-6)
                << "phase " << phase << " at " << i;
    }
}

// For a count of zero or less nothing is written and value-returning functions give 0.
TEST(VectorOperations, NonPositiveCountsDoNothing)
{
    // The sources hold four valid elements each; with a count of zero or below they must not be
    // read.
    std::vector<float> a(4, 1.0f), b(4, 2.0f);
    std::vector<Complex32> ca(4, Complex32 { 1.0f, 1.0f }), cb(4, Complex32 { 2.0f, 2.0f });
    std::vector<double> da(4, 1.0);
    // Some writers get arguments that are errors for a positive count (dividing by 0, lo above hi,
    // a relative frequency of 0.9), so the count must be checked before the other arguments.
    const std::vector<std::pair<const char*, std::function<void(float*, Complex32*, double*, int)>>> writers = {
        { "add", [&](float* d, Complex32*, double*, int n) { vo::add(a.data(), b.data(), d, n); } },
        { "subtract", [&](float* d, Complex32*, double*, int n) { vo::subtract(a.data(), b.data(), d, n); } },
        { "multiply", [&](float* d, Complex32*, double*, int n) { vo::multiply(a.data(), b.data(), d, n); } },
        { "multiply complex", [&](float*, Complex32* d, double*, int n) { vo::multiply(ca.data(), cb.data(), d, n); } },
        { "multiplyAndAdd", [&](float*, Complex32* d, double*, int n) { vo::multiplyAndAdd(ca.data(), cb.data(), d, n); } },
        { "divide", [&](float* d, Complex32*, double*, int n) { vo::divide(a.data(), b.data(), d, n); } },
        { "constantMultiply", [&](float* d, Complex32*, double*, int n) { vo::constantMultiply(a.data(), 2.0f, d, n); } },
        { "constantMultiply complex", [&](float*, Complex32* d, double*, int n) { vo::constantMultiply(ca.data(), Complex32 { 2, 0 }, d, n); } },
        { "constantDivide by 0", [&](float* d, Complex32*, double*, int n) { vo::constantDivide(a.data(), 0.0f, d, n); } },
        { "sqr", [&](float* d, Complex32*, double*, int n) { vo::sqr(a.data(), d, n); } },
        { "sqrt", [&](float* d, Complex32*, double*, int n) { vo::sqrt(a.data(), d, n); } },
        { "abs", [&](float* d, Complex32*, double*, int n) { vo::abs(a.data(), d, n); } },
        { "reverse", [&](float* d, Complex32*, double*, int n) { vo::reverse(a.data(), d, n); } },
        { "lowerBound", [&](float* d, Complex32*, double*, int n) { vo::lowerBound(a.data(), d, 5.0f, n); } },
        { "upperBound", [&](float* d, Complex32*, double*, int n) { vo::upperBound(a.data(), d, 0.0f, n); } },
        { "bound with lo above hi", [&](float* d, Complex32*, double*, int n) { vo::bound(a.data(), d, 3.0f, 1.0f, n); } },
        { "copy float", [&](float* d, Complex32*, double*, int n) { vo::copy(a.data(), d, n); } },
        { "copy double", [&](float*, Complex32*, double* d, int n) { vo::copy<double>(da.data(), d, n); } },
        { "copy complex", [&](float*, Complex32* d, double*, int n) { vo::copy(ca.data(), d, n); } },
        { "setToValue float", [&](float* d, Complex32*, double*, int n) { vo::setToValue(3.0f, d, n); } },
        { "setToValue double", [&](float*, Complex32*, double* d, int n) { vo::setToValue(3.0, d, n); } },
        { "setToValue complex", [&](float*, Complex32* d, double*, int n) { vo::setToValue(Complex32 { 3, 3 }, d, n); } },
        { "setToZero", [&](float* d, Complex32*, double*, int n) { vo::setToZero(d, n); } },
        { "convertRealToComplex", [&](float*, Complex32* d, double*, int n) { vo::convertRealToComplex(a.data(), d, n); } },
        { "convertPolarToCartesian", [&](float*, Complex32* d, double*, int n) { vo::convertPolarToCartesian(a.data(), b.data(), d, n); } },
        { "calcMagnitudes", [&](float* d, Complex32*, double*, int n) { vo::calcMagnitudes(ca.data(), d, n); } },
        { "calcPhases", [&](float* d, Complex32*, double*, int n) { vo::calcPhases(ca.data(), d, n); } },
        { "convert32To64", [&](float*, Complex32*, double* d, int n) { vo::convert32To64(a.data(), d, n); } },
        { "convert64To32", [&](float* d, Complex32*, double*, int n) { vo::convert64To32(da.data(), d, n); } },
        { "zeroPopulate", [&](float* d, Complex32*, double*, int n) { EXPECT_EQ(vo::zeroPopulate(a.data(), n, d, 2, 0), 0); } },
        { "decimate", [&](float* d, Complex32*, double*, int n) { vo::decimate(a.data(), n, d, 2, 0); } },
        { "generateSinusoidal", [&](float* d, Complex32*, double*, int n) { vo::generateSinusoidal(1.0f, 0.9f, 0.0f, d, n); } },
    };
    for (int n : { 0, -3 })
    {
        for (const auto& [name, call] : writers)
        {
            // Fresh buffers of 7s for every call; a write to any of the three shows up as a
            // changed element.
            std::vector<float> d(4, 7.0f);
            std::vector<Complex32> cd(4, Complex32 { 7.0f, 7.0f });
            std::vector<double> dd(4, 7.0);
            EXPECT_NO_THROW(call(d.data(), cd.data(), dd.data(), n)) << name;
            EXPECT_EQ(d, std::vector<float>(4, 7.0f)) << name;
            EXPECT_EQ(cd, std::vector<Complex32>(4, Complex32(7.0f, 7.0f))) << name;
            EXPECT_EQ(dd, std::vector<double>(4, 7.0)) << name;
        }
        // Reductions return 0 here, unlike calcMax and calcMin, which throw for a count of 0.
        EXPECT_EQ(vo::calcSum(a.data(), n), 0.0f);
        EXPECT_EQ(vo::calcRms(a.data(), n), 0.0f);
        EXPECT_EQ(vo::dotProduct(a.data(), b.data(), n), 0.0f);
        EXPECT_EQ(vo::dotProduct(da.data(), da.data(), n), 0.0);
    }
}

// Errors throw "IPP exception: " with the status text; warnings pass.
TEST(VectorOperations, ErrorsThrowWithTheStatusText)
{
    // x holds a negative value and a zero so that the same vector serves the sqrt warning check.
    std::vector<float> x { 1.0f, -4.0f, 0.0f, 9.0f }, d(4);
    const struct
    {
        const char* name;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        { "calcMax of 0 samples", [&] { vo::calcMax(x.data(), 0); }, sizeError },
        { "calcMin of -1 samples", [&] { vo::calcMin(x.data(), -1); }, sizeError },
        { "calcMax without a buffer", [&] { vo::calcMax(nullptr, 0); }, nullError },
        { "calcMin without a buffer", [&] { vo::calcMin(nullptr, 4); }, nullError },
        { "add without a source", [&] { vo::add(x.data(), nullptr, d.data(), 4); }, nullError },
        { "copy without a destination", [&] { vo::copy<float>(x.data(), nullptr, 4); }, nullError },
        { "constantDivide by 0", [&] { vo::constantDivide(x.data(), 0.0f, d.data(), 4); },
          "IPP exception: ippStsDivByZeroErr: An attempt to divide by zero" },
        { "bound with lo above hi", [&] { vo::bound(x.data(), d.data(), 1.0f, 0.5f, 4); },
          "IPP exception: ippStsThresholdErr: Invalid threshold bounds" },
        { "tone at half the rate", [&] { vo::generateSinusoidal(1.0f, 0.5f, 0.0f, d.data(), 4); },
          "IPP exception: ippStsRelFreqErr: Relative frequency outside [0, 0.5)" },
        { "tone at a negative frequency", [&] { vo::generateSinusoidal(1.0f, -0.1f, 0.0f, d.data(), 4); },
          "IPP exception: ippStsRelFreqErr: Relative frequency outside [0, 0.5)" },
        { "decimate by 0", [&] { vo::decimate(x.data(), 4, d.data(), 0, 0); },
          "IPP exception: ippStsSampleFactorErr: Sampling factor below 1" },
        { "zeroPopulate with phase = factor", [&] { vo::zeroPopulate(x.data(), 2, d.data(), 2, 2); },
          "IPP exception: ippStsSamplePhaseErr: Sampling phase outside [0, factor)" },
    };
    // Matching the full text also fixes the order of the checks: calcMax(nullptr, 0) must report
    // the null pointer, not the size.
    for (const auto& c : cases)
        EXPECT_EQ(messageOf(c.call), c.message) << c.name;

    // Warnings: the IEEE results are stored and nothing is thrown.
    std::vector<float> quotients(4);
    // divide computes the second operand over the first, so the divisors come first, as in
    // BinaryPrimitivesComputeWithTheirOperandOrders.
    const std::vector<float> divisors { 1.0f, 0.0f, 2.0f, 0.0f }, dividends { 3.0f, 1.0f, 4.0f, -1.0f };
    EXPECT_NO_THROW(vo::divide(divisors.data(), dividends.data(), quotients.data(), 4));
    EXPECT_EQ(quotients[0], 3.0f);
    EXPECT_EQ(quotients[1], std::numeric_limits<float>::infinity());
    EXPECT_EQ(quotients[3], -std::numeric_limits<float>::infinity());

    std::vector<float> roots(4);
    // The square root of -4 is stored as NaN without an exception, and the other elements are
    // still computed.
    EXPECT_NO_THROW(vo::sqrt(x.data(), roots.data(), 4));
    EXPECT_EQ(roots[0], 1.0f);
    EXPECT_TRUE(std::isnan(roots[1]));
    EXPECT_EQ(roots[3], 3.0f);
}

TEST(VectorOperations, SqrtTurnsDenormalsAreZeroOnForTheCallingThread)
{
    // The thread's setting is saved so that the test can restore it and not leak it into later
    // tests on this thread.
    const bool before = zolt::vlib::getDenormalsAreZero();
    const float x = 4.0f;
    float y = 0.0f;

    zolt::vlib::setDenormalsAreZero(false);
    // A count of 0 returns before the flag is touched.
    vo::sqrt(&x, &y, 0);
    EXPECT_FALSE(zolt::vlib::getDenormalsAreZero()) << "a count of 0 does nothing";
    vo::sqrt(&x, &y, 1);
    // After a real call returns, denormals-are-zero stays on for this thread.
    EXPECT_TRUE(zolt::vlib::getDenormalsAreZero());
    EXPECT_EQ(y, 2.0f);

    zolt::vlib::setDenormalsAreZero(before);
}
