/*
 * Tests a sample-rate converter set up through its parameters and setFormat. The tests cover exact
 * pass-through of input samples at phase zero when oversampling, how much input must be queued
 * before output appears, filtering when downsampling, tracking at a non-integer ratio, bypass,
 * when the sinc table is rebuilt, refusal of mismatched formats, and pitch scale zero. Helpers
 * build formats, set up fourfold oversampling and stream sine blocks. Each test builds its own
 * converter, so no state passes between tests.
 */
#include "engine/SampleRateConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zolt::audio;

namespace
{
AudioFormat makeFormat(int channels, double sampleRate)
{
    AudioFormat format;
    format.createDefaultChannelMapping(channels);
    format.sampleRate = sampleRate;
    return format;
}

// The level meter's set-up: output at factor times the input rate, phases = factor, full bandwidth.
void setUpOversampling(SampleRateConversion& converter, int channels, double rate, int factor)
{
    // Linear interpolation is switched off, the up-sampling factor is set and the cut-off scaling
    // is 100, all before setFormat, which reports whether the formats were accepted. An ASSERT
    // inside this void helper only leaves the helper, not the calling test.
    converter.setParameterValue(SampleRateConversion::linearInterpolationId, 0.0f, nullptr, false);
    converter.setParameterValue(SampleRateConversion::upSamplingFactorId, float(factor), nullptr, false);
    converter.setParameterValue(SampleRateConversion::cutOffScalingId, 100.0f, nullptr, false);
    ASSERT_TRUE(converter.setFormat(makeFormat(channels, rate), makeFormat(channels, rate * factor)));
}

Signal32 sine(int channels, int start, int n, double cyclesPerSample)
{
    Signal32 x(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < n; ++k)
            x.getWritePointer(c)[k] = float(std::sin(2.0 * M_PI * cyclesPerSample * double(start + k) + c));
    return x;
}

// Streams `blocks` blocks of a sine through the converter and returns channel 0 of the whole output.
std::vector<float> streamSine(SampleRateConversion& converter, int blocks, int blockSize, double cyclesPerSample)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        // Input is mono and output lengths vary per block, so samples are appended as they come.
        const Signal32 y = converter.process(sine(1, b * blockSize, blockSize, cyclesPerSample), false);
        for (int k = 0; k < y.getNumSamples(); ++k)
            out.push_back(y.getReadPointer(0)[k]);
    }
    return out;
}
} // namespace

TEST(SampleRateConversionTest, FourTimesOversamplingKeepsEveryInputSampleAndInterpolatesBetween)
{
    SampleRateConversion converter;
    setUpOversampling(converter, 2, 48000.0, 4);
    // The table has 72 taps and identity phase 0: phase 0 gives back the input samples, which the
    // exact comparison below relies on.
    EXPECT_EQ(converter.getNumOfTaps(), 72);
    EXPECT_EQ(converter.getIdentityPhase(), 0);

    const ProcessingInfo info = converter.getProcessingInfo();
    EXPECT_EQ(info.outputDelay, 37);
    EXPECT_DOUBLE_EQ(info.sampleRateRatio, 4.0);

    // 1 kHz at 48 kHz: well inside the band, so the interpolated samples follow the sine itself.
    const double f = 1000.0 / 48000.0;
    std::vector<std::vector<float>> outputs(2);
    std::vector<int> lengths;
    for (int b = 0; b < 4; ++b)
    {
        const Signal32 x = sine(2, b * 512, 512, f);
        const Signal32 y = converter.process(x, false);
        lengths.push_back(y.getNumSamples());
        ASSERT_EQ(y.getNumChannels(), 2);
        for (int c = 0; c < 2; ++c)
            outputs[c].insert(outputs[c].end(), y.getReadPointer(c), y.getReadPointer(c) + y.getNumSamples());
    }
    // The first block is shorter. 36 primed zeros plus 512 inputs make 548 queued samples, and 73
    // stay behind, so 475 positions give 4 × 475 = 1900 outputs. Later blocks give 4 × 512 = 2048.
    EXPECT_EQ(lengths, (std::vector<int>{ 1900, 2048, 2048, 2048 }));

    for (int c = 0; c < 2; ++c)
    {
        for (std::size_t m = 0; m < outputs[c].size(); ++m)
        {
            // Output m lies at input time m / 4, counted from the first real input sample, so
            // every fourth output is an input sample itself.
            const float expected = float(std::sin(2.0 * M_PI * f * double(m) / 4.0 + c));
            if (m % 4 == 0)
            {
                ASSERT_EQ(outputs[c][m], expected) << "channel " << c << " sample " << m;
            }
            else if (m >= 4 * 40) // past the zeros of the priming
            {
                // Interpolated outputs are only checked from input sample 40 on, past the primed
                // zeros. From there they follow the band-limited sine within 2e-3.
                ASSERT_NEAR(outputs[c][m], expected, 2e-3) << "channel " << c << " sample " << m;
            }
        }
    }
}

TEST(SampleRateConversionTest, OutputWaitsUntilMoreThanHalfAFilterIsQueued)
{
    struct Case
    {
        std::vector<int> blocks;
        std::vector<int> expectedLengths;
    };
    // 48 kHz, factor 4: 36 zeros primed, 73 samples (T + 1) must be queued before any output.
    const Case cases[] = {
        { { 37, 100 }, { 0, 4 * (137 - 37) } },
        { { 38 }, { 4 } },
        { { 0, 512 }, { 0, 1900 } }, // an empty block changes nothing
    };
    for (const Case& c : cases)
    {
        SampleRateConversion converter;
        setUpOversampling(converter, 1, 48000.0, 4);
        std::vector<int> lengths;
        // Tracing the cases: with {37, 100}, 36 + 37 = 73 queued gives nothing, then 173 − 73 =
        // 100 positions give 400. With {38}, 74 − 73 = 1 position gives 4.
        for (int n : c.blocks)
            lengths.push_back(converter.process(Signal32(1, n, 0.5f), false).getNumSamples());
        EXPECT_EQ(lengths, c.expectedLengths);
    }
}

TEST(SampleRateConversionTest, DownSamplingRemovesWhatTheOutputCannotCarry)
{
    // 96 kHz to 48 kHz with 64 phases: the cut-off follows the output's Nyquist frequency.
    SampleRateConversion converter;
    converter.setParameterValue(SampleRateConversion::filterLengthId, 5.0f, nullptr, false);
    ASSERT_TRUE(converter.setFormat(makeFormat(1, 96000.0), makeFormat(1, 48000.0)));
    // The identity phase is -1 here, unlike the 0 found with full-bandwidth oversampling.
    EXPECT_EQ(converter.getIdentityPhase(), -1);

    auto rmsAfterSettling = [](const std::vector<float>& y) {
        double sum = 0.0;
        // Only the second half is measured, so the start-up of the filter and the primed zeros
        // don't count.
        const std::size_t start = y.size() / 2;
        for (std::size_t k = start; k < y.size(); ++k)
            sum += double(y[k]) * y[k];
        return std::sqrt(sum / double(y.size() - start));
    };

    const std::vector<float> low = streamSine(converter, 16, 480, 2000.0 / 96000.0);
    // 2 kHz is below the output's 24 kHz Nyquist frequency and passes at full amplitude: a unit
    // sine has an RMS of √0.5 ≈ 0.707.
    EXPECT_NEAR(rmsAfterSettling(low), std::sqrt(0.5), 0.01);

    // The converter is reset, so the second stream starts like the first.
    converter.reset();
    const std::vector<float> high = streamSine(converter, 16, 480, 36000.0 / 96000.0);
    // 36 kHz lies above 24 kHz, so it must be almost fully removed.
    EXPECT_LT(rmsAfterSettling(high), 0.01);
    // 16 blocks of 480 at a 2:1 ratio give 16 × 240 = 3840 outputs, less half the reported output
    // delay, within two samples.
    EXPECT_NEAR(double(high.size()), 16 * 240 - converter.getProcessingInfo().outputDelay / 2.0, 2.0);
}

TEST(SampleRateConversionTest, NonIntegerRatiosFollowTheSignalWithOrWithoutLinearInterpolation)
{
    for (bool linear : { false, true })
    {
        SampleRateConversion converter;
        converter.setParameterValue(SampleRateConversion::linearInterpolationId, linear ? 1.0f : 0.0f, nullptr, false);
        ASSERT_TRUE(converter.setFormat(makeFormat(1, 44100.0), makeFormat(1, 48000.0)));
        const double f = 1000.0 / 44100.0;
        const std::vector<float> y = streamSine(converter, 8, 441, f);
        // 44100 / 48000 = 0.91875 input samples per output sample.
        const double step = 44100.0 / 48000.0;
        double worst = 0.0;
        // Output 200 sits at input time 183.75, so the start-up stays out of the error measure.
        for (std::size_t m = 200; m < y.size(); ++m)
        {
            // Output m lies at input time m * step, counted from the first input sample after the reset.
            const double t = double(m) * step;
            if (t < 50.0)
                continue;
            worst = std::max(worst, std::fabs(double(y[m]) - std::sin(2.0 * M_PI * f * t)));
        }
        // With linear interpolation the worst error must stay below 1e-3; without it, 3e-2 is
        // allowed.
        EXPECT_LT(worst, linear ? 1e-3 : 3e-2) << "linear " << linear;
    }
}

TEST(SampleRateConversionTest, BypassCopiesTheQueuedSamplesUnfiltered)
{
    SampleRateConversion converter;
    setUpOversampling(converter, 1, 48000.0, 4);
    Signal32 x(1, 200);
    for (int k = 0; k < 200; ++k)
        x.getWritePointer(0)[k] = float(k + 1);

    // 36 primed zeros + 200 queued, T + 1 = 73 stay: 163 samples, each one input sample.
    const Signal32 y = converter.process(x, true);
    // Bypass gives one output per queued input, not four: 36 + 200 − 73 = 163 samples. First come
    // the 36 primed zeros, then inputs 1 to 127 unchanged.
    ASSERT_EQ(y.getNumSamples(), 163);
    for (int k = 0; k < 163; ++k)
        ASSERT_EQ(y.getReadPointer(0)[k], k < 36 ? 0.0f : float(k - 35));
}

TEST(SampleRateConversionTest, TableIsRebuiltOnlyWhenAFilterParameterChanged)
{
    SampleRateConversion converter;
    setUpOversampling(converter, 1, 48000.0, 4);
    const Signal32 block(1, 256, 0.25f);
    converter.process(block, false);
    // The data pointer is kept to detect a rebuild: the same pointer after a later block means the
    // table was not rebuilt.
    const auto table = converter.getSincTable().getData();

    converter.setParameterValue(SampleRateConversion::linearInterpolationId, 1.0f, nullptr, false);
    converter.process(block, false);
    // Changing linear interpolation alone does not rebuild the table.
    EXPECT_EQ(converter.getSincTable().getData(), table);

    converter.setParameterValue(SampleRateConversion::filterLengthId, 3.0f, nullptr, false);
    EXPECT_EQ(converter.getNumOfTaps(), 72); // not before the next block
    converter.process(block, false);
    // The new filter length takes effect at the next process call, doubling the taps from 72 to
    // 144. The table holds one entry per tap.
    EXPECT_EQ(converter.getNumOfTaps(), 144);
    EXPECT_EQ(converter.getSincTable().getNumSamples(), 144);

    converter.setParameterValue(SampleRateConversion::cutOffScalingId, 90.0f, nullptr, false);
    converter.process(block, false);
    // With a cut-off scaling of 90, the identity phase becomes -1 after the next block.
    EXPECT_EQ(converter.getIdentityPhase(), -1);
}

TEST(SampleRateConversionTest, RefusesFormatsOfDifferentSpeakerCounts)
{
    SampleRateConversion converter;
    setUpOversampling(converter, 1, 48000.0, 4);
    // One input speaker against one output speaker is required, so this pair is refused. The
    // format and tap count stay as before, and 512 inputs still give 1900 outputs, as for a fresh
    // converter.
    EXPECT_FALSE(converter.setFormat(makeFormat(2, 48000.0), makeFormat(1, 192000.0)));
    EXPECT_EQ(converter.getInputFormat(), makeFormat(1, 48000.0));
    EXPECT_EQ(converter.getNumOfTaps(), 72);
    EXPECT_EQ(converter.process(Signal32(1, 512, 0.0f), false).getNumSamples(), 1900);
}

TEST(SampleRateConversionTest, PitchScaleZeroGivesNoOutput)
{
    SampleRateConversion converter;
    setUpOversampling(converter, 1, 48000.0, 4);
    // With pitch scale zero, every block gives zero-length output although input keeps arriving.
    converter.setParameterValue(SampleRateConversion::pitchScaleId, 0.0f, nullptr, false);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(converter.process(Signal32(1, 512, 0.5f), false).getNumSamples(), 0);
}
