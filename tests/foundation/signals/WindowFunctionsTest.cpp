/*
 * Checks the Hann and square-root Hann windows from WindowFunctions: exact values at length 4 on
 * both channels, and over several lengths that every sample is positive, the window is symmetric,
 * the root window is the element-wise square root, and, for even lengths, samples half a length
 * apart sum to 1.
 */
#include "foundation/signals/WindowFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolt::audio;

TEST(WindowFunctions, HannWindowOfFour)
{
    const Signal32 hann = WindowFunctions::generateHanningWindow(2, 4);
    const Signal32 root = WindowFunctions::generateSqrtHanningWindow(2, 4);
    // Pairs half a length apart sum to one (0.14645 + 0.85355), and the root values square back:
    // 0.38268² ≈ 0.14645.
    const float expected[] = { 0.14645f, 0.85355f, 0.85355f, 0.14645f };
    const float expectedRoot[] = { 0.38268f, 0.92388f, 0.92388f, 0.38268f };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(hann.getReadPointer(c)[i], expected[i], 1e-5f);
            EXPECT_NEAR(root.getReadPointer(c)[i], expectedRoot[i], 1e-5f);
        }
}

TEST(WindowFunctions, ShapeOverLengths)
{
    for (int length : { 1, 2, 7, 64, 513, 1024 })
    {
        SCOPED_TRACE(length);
        const Signal32 w = WindowFunctions::generateHanningWindow(1, length);
        const Signal32 r = WindowFunctions::generateSqrtHanningWindow(1, length);
        ASSERT_EQ(w.getNumSamples(), length);
        const float* x = w.getReadPointer(0);
        for (int i = 0; i < length; ++i)
        {
            EXPECT_GT(x[i], 0.0f);
            EXPECT_FLOAT_EQ(x[i], x[length - 1 - i]);
            EXPECT_FLOAT_EQ(r.getReadPointer(0)[i], std::sqrt(x[i]));
            if (length % 2 == 0 && i < length / 2)
            {
                EXPECT_NEAR(x[i] + x[i + length / 2], 1.0f, 1e-6f);
            }
        }
    }
    // A length of 0 gives an empty signal rather than failing.
    EXPECT_EQ(WindowFunctions::generateHanningWindow(2, 0).getNumSamples(), 0);
}
