/*
 * Tests IirCoefficients designs by evaluating their frequency response, and tests IirFilter32 and
 * IirFilter64 against a double-precision difference equation run from rest. The filters keep
 * per-channel memory across process calls and across coefficient changes of the same order and
 * channel count. They start from silence when the channel count or the filter order changes, or
 * when reset is called. setFilter takes either one design per channel or a channel count with a
 * shared design.
 */
#include "foundation/signals/IirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace zolt::audio;

namespace
{
// |H(e^{iw})| of a transfer function at frequency f.
double magnitudeAt(const IirCoefficients& c, double f, double sampleRate)
{
    // z is e^{-iw}, so power steps through z^k and the two sums give the numerator and denominator
    // on the unit circle.
    const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * f / sampleRate);
    std::complex<double> numerator = 0.0, denominator = 0.0, power = 1.0;
    // Both sums run over b.size() terms, so a must have at least as many taps as b.
    for (size_t k = 0; k < c.b.size(); ++k, power *= z)
    {
        numerator += c.b[k] * power;
        denominator += c.a[k] * power;
    }
    return std::abs(numerator / denominator);
}

// The difference equation a0 y[n] = sum b_k x[n-k] - sum_{k>=1} a_k y[n-k], in double, from rest.
std::vector<double> directForm(const IirCoefficients& c, const std::vector<double>& x)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
    {
        double acc = 0.0;
        // The k <= n limits treat samples before the start as zero, which is what from rest means
        // here.
        for (size_t k = 0; k < c.b.size() && k <= n; ++k)
            acc += c.b[k] * x[n - k];
        for (size_t k = 1; k < c.a.size() && k <= n; ++k)
            acc -= c.a[k] * y[n - k];
        // a0 is divided out here because the taps are not normalised.
        y[n] = acc / c.a[0];
    }
    return y;
}

std::vector<double> noise(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> x(size_t(n), 0.0);
    for (auto& v : x)
        v = float(uniform(random)); // representable in float, so both precisions see the same input
    return x;
}

Signal32 toSignal32(const std::vector<std::vector<double>>& rows)
{
    // Every row must be as long as the first.
    Signal32 s(int(rows.size()), int(rows[0].size()));
    for (size_t c = 0; c < rows.size(); ++c)
        for (size_t i = 0; i < rows[c].size(); ++i)
            s.getWritePointer(int(c))[i] = float(rows[c][i]);
    return s;
}

Signal32 constant(int channels, int n, float value)
{
    return Signal32(channels, n, value);
}

Signal32 run(IirFilter32& filter, const Signal32& x)
{
    Signal32 y(x.getNumChannels(), x.getNumSamples());
    filter.process(x, y);
    return y;
}
} // namespace

TEST(IirCoefficientsTests, DesignsMeetTheirResponses)
{
    const double fs = 48000.0;

    const auto lowPass = IirCoefficients::createLowPass(1000.0, fs, 0.7071);
    // Unit gain at 0 Hz and none at the Nyquist frequency, 24000 Hz.
    EXPECT_NEAR(magnitudeAt(lowPass, 0.0, fs), 1.0, 1e-12);
    EXPECT_NEAR(magnitudeAt(lowPass, 1000.0, fs), 0.7071, 1e-9); // |H| = q at the cut-off
    EXPECT_NEAR(magnitudeAt(lowPass, 24000.0, fs), 0.0, 1e-12);

    for (const double gain : { 0.25, 2.0 })
    {
        const auto low = IirCoefficients::createLowShelf(500.0, gain, fs);
        const auto high = IirCoefficients::createHighShelf(5000.0, gain, fs);
        // A low shelf has the given gain at 0 Hz and unity at Nyquist; a high shelf the reverse.
        EXPECT_NEAR(magnitudeAt(low, 0.0, fs), gain, 1e-12);
        EXPECT_NEAR(magnitudeAt(low, 24000.0, fs), 1.0, 1e-12);
        EXPECT_NEAR(magnitudeAt(high, 0.0, fs), 1.0, 1e-12);
        EXPECT_NEAR(magnitudeAt(high, 24000.0, fs), gain, 1e-12);
        // Half-way (in dB) at the corner, as a slope-1 cookbook shelf is.
        EXPECT_NEAR(magnitudeAt(low, 500.0, fs), std::sqrt(gain), 1e-9);
        EXPECT_NEAR(magnitudeAt(high, 5000.0, fs), std::sqrt(gain), 1e-9);
    }
}

TEST(IirCoefficientsTests, CutoffIsClampedAndUnityShelfIsFlat)
{
    const double fs = 44100.0;
    const auto expectSame = [](const IirCoefficients& x, const IirCoefficients& y) {
        EXPECT_EQ(x.b, y.b);
        EXPECT_EQ(x.a, y.a);
    };
    // A cut-off of 0.6 fs gives exactly the taps of 0.45 fs for each design.
    expectSame(IirCoefficients::createLowPass(0.6 * fs, fs, 2.0), IirCoefficients::createLowPass(0.45 * fs, fs, 2.0));
    expectSame(IirCoefficients::createLowShelf(0.6 * fs, 3.0, fs), IirCoefficients::createLowShelf(0.45 * fs, 3.0, fs));
    expectSame(IirCoefficients::createHighShelf(0.6 * fs, 3.0, fs), IirCoefficients::createHighShelf(0.45 * fs, 3.0, fs));

    // A gain of 1 makes numerator and denominator taps equal, so the response is flat at 1.
    for (const auto& flat : { IirCoefficients::createLowShelf(1000.0, 1.0, fs), IirCoefficients::createHighShelf(1000.0, 1.0, fs) })
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(flat.b[k], flat.a[k], 1e-12);
}

TEST(IirFilterTests, TapLayoutIsNumeratorThenDenominatorUnnormalised)
{
    IirCoefficients c;
    c.b = { 1.0, 2.0, 3.0 };
    c.a = { 4.0, 5.0, 6.0 };
    // b then a, with a0 included and not divided out, converted to the filter's sample type.
    EXPECT_EQ(IirFilter32::getIppTaps(c), (std::vector<float> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(IirFilter64::getIppTaps(c), (std::vector<double> { 1, 2, 3, 4, 5, 6 }));
}

TEST(IirFilterTests, BothPrecisionsFollowTheDifferenceEquation)
{
    const double fs = 48000.0;
    const std::vector<IirCoefficients> designs = { IirCoefficients::createLowPass(20.0, fs, 0.5),
                                                   IirCoefficients::createLowShelf(300.0, 0.3, fs),
                                                   IirCoefficients::createHighShelf(8000.0, 4.0, fs) };
    const std::vector<std::vector<double>> x = { noise(3000, 1), noise(3000, 2), noise(3000, 3) };

    // Single precision: one design per channel, fed in uneven blocks.
    IirFilter32 filter32;
    filter32.setFilter(designs);
    Signal32 input = toSignal32(x);
    std::vector<std::vector<float>> y32(3);
    // Block lengths run 1, 4, 13, 40, 121, 364, 96 and onwards, so the memory must carry across
    // boundaries at uneven positions.
    for (int position = 0, n = 1; position < 3000; position += n, n = n * 3 % 997 + 1)
    {
        // The last block is cut to the samples left.
        n = std::min(n, 3000 - position);
        const Signal32 y = run(filter32, input.extractSection(position, n));
        for (int c = 0; c < 3; ++c)
            y32[size_t(c)].insert(y32[size_t(c)].end(), y.getReadPointer(c), y.getReadPointer(c) + n);
    }

    for (size_t c = 0; c < 3; ++c)
    {
        // Single precision realises the taps rounded to float.
        IirCoefficients rounded = designs[c];
        // Rounding each tap to float makes the reference describe the filter that single precision
        // realises, so a relative tolerance of 1e-5 suffices.
        for (auto* taps : { &rounded.b, &rounded.a })
            for (double& v : *taps)
                v = float(v);
        const auto expected32 = directForm(rounded, x[c]);
        for (size_t i = 0; i < expected32.size(); ++i)
            ASSERT_NEAR(y32[c][i], expected32[i], 1e-5 * (1.0 + std::abs(expected32[i]))) << "channel " << c << " sample " << i;

        const auto expected = directForm(designs[c], x[c]);

        // Double precision: the same design on every channel.
        IirFilter64 filter64;
        // The two-argument form applies one design to both channels.
        filter64.setFilter(2, designs[c]);
        Signal64 in64(2, 3000);
        for (int ch = 0; ch < 2; ++ch)
            std::copy(x[c].begin(), x[c].end(), in64.getWritePointer(ch));
        const Signal64 y64 = filter64.process(in64);
        ASSERT_EQ(y64.getNumChannels(), 2);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(y64.getReadPointer(ch)[i], expected[i], 1e-10) << "design " << c << " sample " << i;
    }
}

TEST(IirFilterTests, CoefficientChangeContinuesFromPresentState)
{
    const double fs = 48000.0;
    IirFilter32 filter;
    filter.setFilter(2, IirCoefficients::createLowShelf(200.0, 4.0, fs));
    // 0.5 through a shelf whose 0 Hz gain is 4 settles at 2.
    Signal32 settled = run(filter, constant(2, 20000, 0.5f));
    ASSERT_NEAR(settled.getReadPointer(0)[19999], 2.0f, 1e-3f); // the shelf's 0 Hz gain

    // A gain change keeps the memory: the output moves on from 2.0 instead of starting from silence,
    // whose first sample would be b0 / a0 * 0.5.
    filter.setFilter(2, IirCoefficients::createLowShelf(200.0, 3.0, fs));
    const Signal32 next = run(filter, constant(2, 20000, 0.5f));
    const auto fresh = directForm(IirCoefficients::createLowShelf(200.0, 3.0, fs), std::vector<double>(1, 0.5));
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR(next.getReadPointer(c)[0], 2.0f, 0.05f);
        EXPECT_GT(std::abs(next.getReadPointer(c)[0] - float(fresh[0])), 0.5f);
        // With gain 3 the output settles at 0.5 * 3 = 1.5.
        EXPECT_NEAR(next.getReadPointer(c)[19999], 1.5f, 1e-3f);
    }

    // Another channel count restarts every channel from silence.
    filter.setFilter(3, IirCoefficients::createLowShelf(200.0, 3.0, fs));
    // A single sample is enough: each channel's first output must equal fresh[0], that is b0 / a0
    // * 0.5.
    const Signal32 restarted = run(filter, constant(3, 1, 0.5f));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(restarted.getReadPointer(c)[0], fresh[0], 1e-6);
}

TEST(IirFilterTests, DoublePrecisionChangeKeepsMemoryUnlessShapeChanges)
{
    const double fs = 48000.0;
    IirFilter64 filter;
    filter.setFilter(1, IirCoefficients::createLowShelf(100.0, 0.5, fs));
    // 1.0 through a shelf of gain 0.5 settles at 0.5.
    filter.process(Signal64(1, 20000, 1.0));

    // Continues from the settled 0.5 rather than from silence (whose first output would be b0 / a0 near 1).
    filter.setFilter(1, IirCoefficients::createLowShelf(100.0, 0.4, fs));
    EXPECT_NEAR(filter.process(Signal64(1, 1, 1.0)).getReadPointer(0)[0], 0.5, 0.01);

    IirCoefficients firstOrder;
    firstOrder.b = { 0.5, 0.5 };
    firstOrder.a = { 1.0, 0.0 };
    // Two taps instead of three: with memory of the previous input 1 the first output would be 0.5
    // + 0.5 = 1; from silence it is 0.5.
    filter.setFilter(1, firstOrder);
    EXPECT_DOUBLE_EQ(filter.process(Signal64(1, 1, 1.0)).getReadPointer(0)[0], 0.5); // order changed: from silence
}

TEST(IirFilterTests, ResetForgetsTheLoudPast)
{
    const double fs = 48000.0;
    IirFilter32 filter, fresh;
    filter.setFilter(1, IirCoefficients::createLowPass(100.0, fs, 4.0));
    fresh.setFilter(1, IirCoefficients::createLowPass(100.0, fs, 4.0));
    run(filter, constant(1, 1000, 100.0f));
    // After reset the output must match a filter that has never run, bit for bit.
    filter.reset();

    const Signal32 x = toSignal32({ noise(500, 5) });
    const Signal32 y = run(filter, x), expected = run(fresh, x);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(y.getReadPointer(0)[i], expected.getReadPointer(0)[i]) << i;
}

TEST(IirFilterTests, EmptyInputAndNoChannels)
{
    IirFilter64 filter64;
    filter64.setFilter(2, IirCoefficients::createLowPass(100.0, 48000.0, 0.7));
    // A zero-length input gives back a signal with no channels and no storage, not two empty
    // channels.
    const Signal64 y = filter64.process(Signal64(2, 0));
    EXPECT_EQ(y.getNumChannels(), 0);
    EXPECT_FALSE(y.hasStorage());

    IirFilter64 unset;
    // A filter never given a design returns no channels.
    EXPECT_EQ(unset.process(Signal64(2, 4, 1.0)).getNumChannels(), 0);

    IirFilter32 filter32; // no channels: writes nothing
    Signal32 out(1, 4, 7.0f);
    // With no channels the output keeps its 7.0 values.
    filter32.process(constant(1, 4, 1.0f), out);
    EXPECT_EQ(out.getReadPointer(0)[3], 7.0f);
}
