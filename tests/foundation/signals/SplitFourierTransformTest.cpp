/*
 * Checks a real Fourier transform that runs in stages against the whole-length FourierTransform,
 * in both directions and for several lengths. It also checks that lengths the transform cannot
 * split leave it without a plan. testSignal fills each channel with a deterministic but irregular
 * mix of a sine and a cosine of quadratic phase. allocate is called with the length before any
 * stage runs. Each channel is transformed on its own, either stage by stage in order or with
 * bothStages.
 */
#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/SplitFourierTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace zolt::audio;

namespace
{
Signal32 testSignal(int channels, int n)
{
    Signal32 x(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            x.getWritePointer(c)[i] = float(std::sin(0.37 * (i + 1) * (c + 2)) + 0.25 * std::cos(1.3 * i * i + c));
    return x;
}

// Largest absolute bin of one channel, used to make the forward tolerance relative.
double largestMagnitude(const ComplexSignal32& x, int channel)
{
    double largest = 0.0;
    for (int k = 0; k < x.getNumSamples(); ++k)
        largest = std::max(largest, double(std::abs(x.getReadPointer(channel)[k])));
    return largest;
}
} // namespace

// Both directions, stage by stage on each channel and both stages at once, against the transform of the whole
// length: equal within float rounding, relative to the largest bin (or sample), with the layout's real bins 0
// and n / 2.
TEST(SplitFourierTransform, StagesGiveTheWholeTransformWithinRounding)
{
    for (int n : { 4, 8, 12, 64, 1000, 4096, 16384 })
    {
        SCOPED_TRACE(n);
        // A real transform of n samples has n / 2 + 1 bins, e.g. 5 for n = 8.
        const int bins = n / 2 + 1;
        const Signal32 x = testSignal(2, n);
        FourierTransform whole;
        const ComplexSignal32 expected = whole.forwardReal(x);

        SplitFourierTransform split;
        split.allocate(n);
        ASSERT_EQ(split.getLength(), n);
        ComplexSignal32 spectrum(2, bins);
        // Stages run in order from 0 to numStages - 1 for each channel, filling the same spectrum.
        for (int c = 0; c < 2; ++c)
            for (int stage = 0; stage < SplitFourierTransform::numStages; ++stage)
                split.forwardRealStage(x, c, spectrum, stage);
        ComplexSignal32 atOnce(2, bins);
        for (int c = 0; c < 2; ++c)
            split.forwardRealStage(x, c, atOnce, SplitFourierTransform::bothStages);

        for (int c = 0; c < 2; ++c)
        {
            // The tolerance is one millionth of the largest bin, so it scales with the spectrum's
            // size.
            const double tolerance = 1e-6 * largestMagnitude(expected, c);
            for (int k = 0; k < bins; ++k)
            {
                ASSERT_NEAR(spectrum.getReadPointer(c)[k].real(), expected.getReadPointer(c)[k].real(), tolerance) << k;
                ASSERT_NEAR(spectrum.getReadPointer(c)[k].imag(), expected.getReadPointer(c)[k].imag(), tolerance) << k;
                ASSERT_NEAR(std::abs(atOnce.getReadPointer(c)[k] - expected.getReadPointer(c)[k]), 0.0, tolerance) << k;
            }
            EXPECT_EQ(spectrum.getReadPointer(c)[0].imag(), 0.0f);
            EXPECT_EQ(spectrum.getReadPointer(c)[bins - 1].imag(), 0.0f);
        }

        // The inverse of a spectrum whose bins 0 and n / 2 carry imaginary parts ignores them, as the whole
        // inverse does.
        ComplexSignal32 modified = expected;
        modified.getWritePointer(1)[0] += std::complex<float>(0.0f, 3.0f);
        modified.getWritePointer(1)[bins - 1] += std::complex<float>(0.0f, -2.0f);
        const Signal32 expectedBack = whole.inverseReal(modified);
        // The inverse consumes its input, so each run gets a fresh copy of the modified spectrum:
        // once before the staged run, then again per channel before each all-at-once run.
        ComplexSignal32 consumed(2, bins);
        for (int c = 0; c < 2; ++c)
            std::copy_n(modified.getReadPointer(c), bins, consumed.getWritePointer(c));
        Signal32 back(2, n, 0.0f);
        for (int c = 0; c < 2; ++c)
            for (int stage = 0; stage < SplitFourierTransform::numStages; ++stage)
                split.inverseRealConsumingStage(consumed, c, back, stage);
        Signal32 backAtOnce(2, n, 0.0f);
        for (int c = 0; c < 2; ++c)
        {
            std::copy_n(modified.getReadPointer(c), bins, consumed.getWritePointer(c));
            split.inverseRealConsumingStage(consumed, c, backAtOnce, SplitFourierTransform::bothStages);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                // The tolerance 2e-6 * n grows with length, about 0.033 for n = 16384.
                ASSERT_NEAR(back.getReadPointer(c)[i], expectedBack.getReadPointer(c)[i], 2e-6 * n) << i;
                ASSERT_NEAR(backAtOnce.getReadPointer(c)[i], expectedBack.getReadPointer(c)[i], 2e-6 * n) << i;
            }
    }
}

// Lengths that are not a multiple of 4 leave the object without a plan; its stages then write nothing.
TEST(SplitFourierTransform, LengthsItCannotSplitLeaveItUnplanned)
{
    for (int n : { 0, -8, 2, 6, 18 })
    {
        SCOPED_TRACE(n);
        SplitFourierTransform split;
        // A valid length goes first, so the test shows that a later bad length drops the existing
        // plan.
        split.allocate(8);
        split.allocate(n);
        EXPECT_EQ(split.getLength(), 0);
        const Signal32 x(1, 8, 1.0f);
        ComplexSignal32 spectrum(1, 5, std::complex<float>(7.0f, 7.0f));
        split.forwardRealStage(x, 0, spectrum, 0);
        split.forwardRealStage(x, 0, spectrum, 1);
        // The spectrum keeps its fill, showing the stages wrote nothing.
        EXPECT_EQ(spectrum.getReadPointer(0)[0], std::complex<float>(7.0f, 7.0f));
    }
}
