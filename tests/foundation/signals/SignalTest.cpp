/*
 * Tests the multichannel sample container: its 64-byte aligned, padded rows, storage shared
 * between copies with copy-on-write, and resizing within capacity. It also covers element
 * arithmetic, channel and section helpers, level measurements and conversions between real,
 * complex, float and double forms. The numbered helper encodes channel and index in each value, so
 * a read value shows where it came from: 103 is channel 1, sample 3. Many checks compare getData()
 * pointers to tell whether two signals share one storage block or one was copied.
 */
#include "foundation/signals/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace zolt::audio;

namespace
{
// A signal whose sample (c, i) is c * 100 + i + offset.
Signal32 numbered(int channels, int samples, float offset = 0.0f)
{
    Signal32 s(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            s.getWritePointer(c)[i] = float(c * 100 + i) + offset;
    return s;
}

// Whole channel as a vector; its length comes from the sample count, not the padded stride.
std::vector<float> row(const Signal<float>& s, int channel)
{
    return std::vector<float>(s.getReadPointer(channel), s.getReadPointer(channel) + s.getNumSamples());
}

template <typename T>
bool isAligned(const T* p)
{
    // True when the address is a multiple of 64 bytes, the alignment every row start is expected
    // to have.
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}
} // namespace

TEST(Signal, RowsAreAlignedAndPaddedToWhole64ByteBlocks)
{
    struct Case
    {
        int samples;
        int floatStride, doubleStride, complexStride;
    };
    // Each case gives the stride in elements for a sample count, with rows rounded up to whole
    // 64-byte blocks of 16 floats, 8 doubles or 8 complex floats. For 17 samples, floats need two
    // blocks (32), while doubles and 8-byte complex floats need three (24).
    const Case cases[] = { { 1, 16, 8, 8 }, { 5, 16, 8, 8 }, { 8, 16, 8, 8 }, { 9, 16, 16, 16 }, { 16, 16, 16, 16 }, { 17, 32, 24, 24 } };
    for (const auto& c : cases)
    {
        Signal32 f(3, c.samples);
        Signal64 d(3, c.samples);
        ComplexSignal32 z(3, c.samples);
        EXPECT_EQ(f.getData()->stride, c.floatStride) << c.samples;
        EXPECT_EQ(d.getData()->stride, c.doubleStride) << c.samples;
        EXPECT_EQ(z.getData()->stride, c.complexStride) << c.samples;
        for (int ch = 0; ch < 3; ++ch)
        {
            EXPECT_TRUE(isAligned(f.getReadPointer(ch)));
            EXPECT_TRUE(isAligned(d.getReadPointer(ch)));
            EXPECT_TRUE(isAligned(z.getReadPointer(ch)));
        }
        // The distance between row starts equals the stride, so rows lie back to back with padding
        // between them.
        EXPECT_EQ(f.getReadPointer(1) - f.getReadPointer(0), c.floatStride);
        EXPECT_EQ(f.getData()->alignment, 64);
    }

    // Zero samples still create storage, but with stride 0 and null row pointers.
    Signal32 none(2, 0);
    EXPECT_TRUE(none.hasStorage());
    EXPECT_EQ(none.getData()->stride, 0);
    EXPECT_EQ(none.getReadPointer(1), nullptr);
}

TEST(Signal, EmptySignals)
{
    const Signal32 defaultConstructed;
    // The static empty signal and a default-constructed one must behave alike.
    for (const Signal32* s : { &Signal32::empty, &defaultConstructed })
    {
        EXPECT_EQ(s->getNumChannels(), 0);
        EXPECT_EQ(s->getNumSamples(), 0);
        EXPECT_FALSE(s->hasStorage());
    }
    EXPECT_FALSE(Signal64::empty.hasStorage());
    EXPECT_FALSE(ComplexSignal32::empty.hasStorage());
    EXPECT_FALSE(ComplexSignal64::empty.hasStorage());
}

TEST(Signal, ValueConstructorFillsTheView)
{
    const Signal32 s(2, 5, 0.25f);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(row(s, c), std::vector<float>(5, 0.25f));
    const Signal64 d(1, 3, -1.5);
    EXPECT_EQ(d.getReadPointer(0)[2], -1.5);
}

TEST(Signal, CopiesShareStorageAndCopyOnWrite)
{
    Signal32 a = numbered(2, 20);
    // A copy shares the storage; nothing is duplicated until a write.
    Signal32 b = a;
    EXPECT_EQ(a.getData(), b.getData());
    EXPECT_EQ(a.getReadPointer(1), b.getReadPointer(1));

    // Writing through b's write pointer makes b copy all rows first, so a keeps 103 at channel 1,
    // sample 3.
    b.getWritePointer(1)[3] = -1.0f;
    EXPECT_NE(a.getData(), b.getData());
    EXPECT_EQ(a.getReadPointer(1)[3], 103.0f) << "the first signal is unchanged";
    EXPECT_EQ(b.getReadPointer(1)[3], -1.0f);
    EXPECT_EQ(b.getReadPointer(0)[19], 19.0f) << "the copy holds every row";
    EXPECT_EQ(b.getData()->stride, a.getData()->stride);

    // A sole owner writes in place.
    const float* before = a.getReadPointer(0);
    a.getWritePointer(0)[0] = 5.0f;
    EXPECT_EQ(a.getReadPointer(0), before);
}

TEST(Signal, EnsureDimensionsKeepsLargeEnoughStorage)
{
    Signal32 s = numbered(2, 1024);
    const auto storage = s.getData();

    // Shrinking to 512 samples returns false and keeps the storage, only narrowing the view, so
    // channel 1 sample 511 still reads 100 + 511.
    EXPECT_FALSE(s.ensureDimensions(2, 512));
    EXPECT_EQ(s.getData(), storage);
    EXPECT_EQ(s.getNumSamples(), 512);
    EXPECT_EQ(s.getReadPointer(1)[511], 611.0f);

    EXPECT_FALSE(s.ensureDimensions(2, 1024));
    EXPECT_EQ(s.getData(), storage);
    EXPECT_EQ(s.getReadPointer(1)[1023], 1123.0f) << "growing back within the capacity keeps the contents";

    // Four channels exceed the channel capacity of 2, so new storage is made and true is returned.
    // Its capacity is the new request, 4 by 256, not the old 1024 samples.
    EXPECT_TRUE(s.ensureDimensions(4, 256));
    EXPECT_NE(s.getData(), storage);
    EXPECT_EQ(s.getData()->channelCapacity, 4);
    EXPECT_EQ(s.getData()->sampleCapacity, 256);
    EXPECT_EQ(s.getNumChannels(), 4);

    Signal32 empty;
    // A signal without storage must allocate, so this returns true.
    EXPECT_TRUE(empty.ensureDimensions(1, 8));
    EXPECT_EQ(empty.getNumSamples(), 8);
}

TEST(Signal, ElementOperationsReadLeftToRight)
{
    const Signal32 a = numbered(2, 10, 1.0f);
    const Signal32 b(2, 10, 4.0f);
    struct Case
    {
        const char* name;
        Signal32 result;
        float (*expected)(float a, float b);
    };
    // Each result is compared sample by sample with its lambda applied to a's value and b's
    // constant 4.
    const Case cases[] = {
        { "+", a + b, [](float x, float y) { return x + y; } },
        { "-", a - b, [](float x, float y) { return x - y; } },
        { "*", a * b, [](float x, float y) { return x * y; } },
        { "/", a / b, [](float x, float y) { return x / y; } },
        { "* 0.5", a * 0.5f, [](float x, float) { return x * 0.5f; } },
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(c.result.getNumChannels(), 2) << c.name;
        ASSERT_EQ(c.result.getNumSamples(), 10) << c.name;
        // Operator results get their own storage rather than writing into a.
        EXPECT_NE(c.result.getData(), a.getData()) << c.name;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 10; ++i)
                EXPECT_FLOAT_EQ(c.result.getReadPointer(ch)[i], c.expected(a.getReadPointer(ch)[i], 4.0f)) << c.name;
    }

    // One gain per channel: channel 0 sample 3 is 4, giving 8, and channel 1 sample 3 is 104,
    // giving -104.
    const Signal32 gains = a * std::vector<float> { 2.0f, -1.0f };
    EXPECT_EQ(gains.getReadPointer(0)[3], 8.0f);
    EXPECT_EQ(gains.getReadPointer(1)[3], -104.0f);

    // The shape iterated is this signal's; a longer other operand is read only that far.
    const Signal32 longer(3, 50, 1.0f);
    const Signal32 sum = a + longer;
    EXPECT_EQ(sum.getNumSamples(), 10);
    EXPECT_EQ(sum.getNumChannels(), 2);

    // Division by a zero element only warns.
    const Signal32 zero(2, 10, 0.0f);
    // a's first value is 1, so 1 / 0 yields positive infinity rather than an exception.
    const Signal32 q = a / zero;
    EXPECT_EQ(q.getReadPointer(0)[0], std::numeric_limits<float>::infinity());
}

TEST(Signal, PlusAssign)
{
    // An empty left side becomes a shared copy of the right side; later writes copy first.
    Signal32 accumulator;
    const Signal32 block = numbered(2, 8);
    // After the first += the accumulator shares block's storage. The second += writes, so it
    // copies first: block keeps 107 while the sum becomes 214.
    accumulator += block;
    EXPECT_EQ(accumulator.getData(), block.getData());
    EXPECT_EQ(accumulator.getNumChannels(), 2);
    accumulator += block;
    EXPECT_NE(accumulator.getData(), block.getData());
    EXPECT_EQ(accumulator.getReadPointer(1)[7], 214.0f);
    EXPECT_EQ(block.getReadPointer(1)[7], 107.0f);

    // So does a left side with storage but no samples.
    Signal32 noSamples(2, 0);
    noSamples += block;
    EXPECT_EQ(noSamples.getData(), block.getData());

    // Adding a signal to itself when they share storage.
    Signal32 self = numbered(1, 4);
    const Signal32 alias = self;
    // self and alias share storage, yet the result is each sample doubled, and alias keeps its
    // original values.
    self += alias;
    EXPECT_EQ(row(self, 0), (std::vector<float> { 0, 2, 4, 6 }));
    EXPECT_EQ(row(alias, 0), (std::vector<float> { 0, 1, 2, 3 }));
}

TEST(Signal, ChannelAndSectionOperations)
{
    const Signal32 stereo = numbered(2, 6);

    // A count of 1 returns the same 2-channel signal, still sharing storage.
    const Signal32 same = stereo.createMultichannelSignal(1);
    EXPECT_EQ(same.getData(), stereo.getData());
    EXPECT_EQ(same.getNumChannels(), 2);

    // Each of the three channels repeats channel 0 of the source.
    const Signal32 three = stereo.createMultichannelSignal(3);
    ASSERT_EQ(three.getNumChannels(), 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(row(three, c), row(stereo, 0));

    // Takes 3 samples starting at index 2 from every channel, so channel 1 gives 102, 103, 104.
    const Signal32 section = stereo.extractSection(2, 3);
    EXPECT_EQ(section.getNumChannels(), 2);
    EXPECT_EQ(row(section, 1), (std::vector<float> { 102, 103, 104 }));

    // Takes two channels starting at channel 1.
    const Signal32 second = numbered(3, 4).extractChannels(1, 2);
    EXPECT_EQ(second.getNumChannels(), 2);
    EXPECT_EQ(row(second, 0), (std::vector<float> { 100, 101, 102, 103 }));
    EXPECT_EQ(row(second, 1), (std::vector<float> { 200, 201, 202, 203 }));

    // Appends the second signal's samples after the first's, channel by channel.
    const Signal32 joined = Signal<float>::concatenate(numbered(2, 2), numbered(2, 3, 10.0f));
    EXPECT_EQ(joined.getNumSamples(), 5);
    EXPECT_EQ(row(joined, 1), (std::vector<float> { 100, 101, 110, 111, 112 }));
}

TEST(Signal, StaticElementFunctions)
{
    Signal32 x(1, 4);
    const float values[] = { -2.0f, 0.5f, 4.0f, -0.25f };
    std::copy(values, values + 4, x.getWritePointer(0));

    EXPECT_EQ(row(Signal<float>::sqr(x), 0), (std::vector<float> { 4, 0.25f, 16, 0.0625f }));
    EXPECT_EQ(row(Signal<float>::abs(x), 0), (std::vector<float> { 2, 0.5f, 4, 0.25f }));
    EXPECT_EQ(row(Signal<float>::reverse(x), 0), (std::vector<float> { -0.25f, 4, 0.5f, -2 }));
    // lowerBound raises values below 0 to 0; upperBound lowers values above 1 to 1.
    EXPECT_EQ(row(Signal<float>::lowerBound(x, 0.0f), 0), (std::vector<float> { 0, 0.5f, 4, 0 }));
    EXPECT_EQ(row(Signal<float>::upperBound(x, 1.0f), 0), (std::vector<float> { -2, 0.5f, 1, -0.25f }));
    EXPECT_EQ(row(Signal<float>::bound(x, -1.0f, 1.0f), 0), (std::vector<float> { -1, 0.5f, 1, -0.25f }));
    EXPECT_EQ(Signal<float>::sqrt(Signal<float>::abs(x)).getReadPointer(0)[2], 2.0f);
    // A minimum above the maximum throws.
    EXPECT_THROW(Signal<float>::bound(x, 1.0f, -1.0f), std::runtime_error);
}

TEST(Signal, Levels)
{
    const Signal32 half(1, 64, 0.5f);
    EXPECT_FLOAT_EQ(half.getRmsLevel(), 0.5f);
    // Two channels of 0.5 give 1.0, the sum of the two per-channel levels.
    EXPECT_FLOAT_EQ(Signal32(2, 64, 0.5f).getRmsLevel(), 1.0f);
    EXPECT_EQ(Signal32(2, 64, 0.0f).getRmsLevel(), 0.0f);
    // Two channels without samples give NaN; zero channels give 0.
    EXPECT_TRUE(std::isnan(Signal32(2, 0).getRmsLevel()));
    EXPECT_EQ(Signal32(0, 16).getRmsLevel(), 0.0f);

    Signal32 mixed = numbered(2, 4);
    const auto rms = mixed.getRmsLevels();
    ASSERT_EQ(rms.size(), 2u);
    // Channel 0 holds 0, 1, 2, 3, so its RMS is sqrt(14 / 4).
    EXPECT_FLOAT_EQ(rms[0], std::sqrt((0.0f + 1 + 4 + 9) / 4));
    // For zero samples, the per-channel levels are 0, not the NaN of getRmsLevel.
    EXPECT_EQ(Signal32(2, 0).getRmsLevels(), std::vector<float>(2, 0.0f));

    mixed.getWritePointer(1)[2] = -300.0f;
    // Channel 1's maximum stays 103 once sample 2 becomes -300, which is now its minimum.
    EXPECT_EQ(mixed.getMaxLevels(), (std::vector<float> { 3, 103 }));
    EXPECT_EQ(mixed.getMinLevels(), (std::vector<float> { 0, -300 }));
    EXPECT_TRUE(Signal32().getMaxLevels().empty());

    try
    {
        // Max levels of channels without samples throw a runtime_error whose text carries the
        // library status.
        Signal32(2, 0).getMaxLevels();
        FAIL() << "a channel without samples throws";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "IPP exception: ippStsNullPtrErr: Null pointer error");
    }
}

TEST(Signal, Conversions)
{
    const Signal32 x = numbered(2, 5, 0.1f);

    // Each real sample becomes the real part, with a zero imaginary part.
    const ComplexSignal32 z = x.toComplex();
    ASSERT_EQ(z.getNumChannels(), 2);
    EXPECT_EQ(z.getReadPointer(1)[4], std::complex<float>(104.1f, 0.0f));

    const Signal64 wide = x.toSignal64();
    // Widening keeps the float value exactly, so narrowing back gives the original rows.
    EXPECT_EQ(wide.getReadPointer(1)[2], double(102.1f));
    const Signal32 narrow = wide.toSignal32();
    EXPECT_EQ(row(narrow, 1), row(x, 1));

    Signal32 magnitude(1, 3, 2.0f), phase(1, 3);
    phase.getWritePointer(0)[0] = 0.0f;
    phase.getWritePointer(0)[1] = float(M_PI / 2);
    phase.getWritePointer(0)[2] = -float(M_PI / 4);
    // Built from magnitude and phase: magnitude 2 at pi/2 has imaginary part 2, and at -pi/4
    // imaginary part -sqrt(2).
    const ComplexSignal32 polar(magnitude, phase);
    EXPECT_NEAR(polar.getReadPointer(0)[0].real(), 2.0f, 1e-6f);
    EXPECT_NEAR(polar.getReadPointer(0)[1].imag(), 2.0f, 1e-6f);
    EXPECT_NEAR(polar.getReadPointer(0)[2].imag(), -std::sqrt(2.0f), 1e-6f);

    // Magnitude and phase extraction undo the polar construction within rounding.
    const auto back = polar.getMagnitudeSignal();
    const auto angles = polar.getPhaseSignal();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(back.getReadPointer(0)[i], 2.0f, 1e-6f);
        EXPECT_NEAR(angles.getReadPointer(0)[i], phase.getReadPointer(0)[i], 1e-6f);
    }
}
