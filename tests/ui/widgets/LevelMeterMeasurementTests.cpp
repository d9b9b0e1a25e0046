#include "ui/UiTestSupport.h"
#include "ui/widgets/AnalyzerTestSupport.h"
#include "ui/widgets/LevelMeter.h"

#include "foundation/signals/MathEx.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using zolt::MathEx;
using zolt::audio::Signal32;

using Waveform = std::function<float(std::int64_t sample)>;

Waveform sine(double frequency, float amplitude, double phase = 0.0)
{
    return [=](std::int64_t n) {
        return amplitude * float(std::sin(2.0 * M_PI * frequency * double(n) / 48000.0 + phase));
    };
}

Waveform constant(float value)
{
    return [=](std::int64_t) { return value; };
}

const Waveform silence = constant(0.0f);

float maximumOf(const std::vector<float>& levels)
{
    return levels.empty() ? 0.0f : *std::max_element(levels.begin(), levels.end());
}

// A stereo meter at 48 kHz, fed chunk by chunk as the analyzer's timer hands them out.
class LevelMeterMeasurementTest : public zolt::testing::UiTest
{
protected:
    LevelMeterMeasurementTest() { meter.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0)); }

    // Analyses that many 20 ms chunks of the waveform on both channels; the last answer is returned.
    bool feed(const Waveform& waveform, int chunks)
    {
        bool active = false;
        for (int k = 0; k < chunks; ++k)
        {
            Signal32 chunk(2, 960);
            for (int i = 0; i < 960; ++i)
                chunk.getWritePointer(0)[i] = chunk.getWritePointer(1)[i] = waveform(sample + i);
            sample += 960;
            active = meter.analyze(chunk, 0);
        }
        return active;
    }

    LevelMeter meter;
    std::int64_t sample = 0;
};

TEST_F(LevelMeterMeasurementTest, ReadsSignalsOfKnownLevel)
{
    const struct
    {
        const char* what;
        Waveform waveform;
        int oversampling;
        float peak, rms, tolerance;
    } cases[] = {
        { "full-scale sine", sine(1000.0, 1.0f), 1, 1.0f, 1.0f, 1e-5f },
        { "full-scale sine, true peak", sine(1000.0, 1.0f), 4, 1.0f, 1.0f, 0.01f },
        { "half-scale sine", sine(440.0, 0.5f), 1, 0.5f, 0.5f, 0.005f },
        // A quarter of the sample rate, 45 degrees off: every sample lies 3 dB below the waveform's peak.
        { "sine between its samples", sine(12000.0, 0.5f, M_PI / 4.0), 1, 0.5f / std::sqrt(2.0f), 0.5f, 1e-5f },
        { "sine between its samples, true peak", sine(12000.0, 0.5f, M_PI / 4.0), 4, 0.5f, 0.5f, 0.015f },
        { "direct current reads sqrt 2 above as RMS", constant(-0.25f), 1, 0.25f, 0.25f * std::sqrt(2.0f), 1e-5f },
    };
    for (const auto& c : cases)
    {
        meter.setOversamplingFactor(c.oversampling);
        meter.reset();
        EXPECT_TRUE(feed(c.waveform, 10)) << c.what;
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR(meter.getPeakLevels()[channel], c.peak, c.tolerance) << c.what;
            EXPECT_NEAR(meter.getRmsLevels()[channel], c.rms, c.tolerance) << c.what;
            EXPECT_NEAR(meter.getHeldLevels()[channel], c.peak, c.tolerance) << c.what;
        }
        EXPECT_NEAR(meter.getOverallPeak(), c.peak, c.tolerance) << c.what;
    }
}

TEST_F(LevelMeterMeasurementTest, TruePeakFindsThePeakBetweenTheSamples)
{
    const auto between = sine(12000.0, 0.5f, M_PI / 4.0);
    meter.setOversamplingFactor(1);
    feed(between, 10);
    const float samplePeak = meter.getPeakLevels()[0];

    meter.setOversamplingFactor(4);
    meter.reset();
    feed(between, 10);
    const float truePeak = meter.getPeakLevels()[0];
    EXPECT_NEAR(MathEx::toDecibel(truePeak) - MathEx::toDecibel(samplePeak), 3.01f, 0.25f);
    EXPECT_NEAR(MathEx::toDecibel(truePeak), MathEx::toDecibel(0.5f), 0.25f);
}

TEST_F(LevelMeterMeasurementTest, LevelsFallAtTheReleaseRateAndTheHeldPeakWaitsForTheHoldTime)
{
    meter.setOversamplingFactor(1);
    feed(sine(1000.0, 1.0f), 5);
    ASSERT_NEAR(meter.getPeakLevels()[0], 1.0f, 1e-5f);

    // 48 dB per second: 0.96 dB per chunk; half a second of silence takes 24 dB off.
    EXPECT_TRUE(feed(silence, 25));
    EXPECT_NEAR(MathEx::toDecibel(meter.getPeakLevels()[0]), -24.0f, 0.01f);
    EXPECT_NEAR(MathEx::toDecibel(meter.getRmsLevels()[1]), -24.0f, 0.01f);
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 1.0f);
    EXPECT_FLOAT_EQ(meter.getOverallPeak(), 1.0f);

    // The held peak stays for three seconds of chunks (150), then lets go, and the meter reports no activity.
    EXPECT_TRUE(feed(silence, 124));
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 1.0f);
    EXPECT_EQ(meter.getPeakHistorySize(), 150u);
    EXPECT_FALSE(feed(silence, 1));
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 0.0f);
    EXPECT_FLOAT_EQ(meter.getOverallPeak(), 1.0f);

    // A shorter hold, as an editor may set it: half a second is 25 chunks.
    meter.setPeakHoldTime(0.5f);
    meter.reset();
    feed(sine(1000.0, 1.0f), 1);
    feed(silence, 24);
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 1.0f);
    feed(silence, 1);
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 0.0f);
}

TEST_F(LevelMeterMeasurementTest, WithoutHoldTheMeterGoesIdleAtTheFirstSilentChunk)
{
    meter.setOversamplingFactor(1);
    meter.setPeakHoldTime(0.0f);
    EXPECT_TRUE(feed(sine(1000.0, 0.5f), 3));
    EXPECT_EQ(meter.getPeakHistorySize(), 0u);
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], meter.getPeakLevels()[0]);

    EXPECT_FALSE(feed(silence, 1));
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 0.0f);
    EXPECT_NEAR(MathEx::toDecibel(meter.getPeakLevels()[0]), MathEx::toDecibel(0.5f) - 0.96f, 0.01f);
}

TEST_F(LevelMeterMeasurementTest, TheOverallPeakHoldsUntilResetOrPlaybackStarts)
{
    meter.setOversamplingFactor(1);
    feed(constant(0.8f), 2);
    feed(constant(0.2f), 200);
    EXPECT_FLOAT_EQ(meter.getOverallPeak(), 0.8f);
    EXPECT_NEAR(meter.getPeakLevels()[0], 0.2f, 1e-4f);

    meter.playbackStateChanged(playbackRunning, playbackStopped);
    EXPECT_FLOAT_EQ(meter.getOverallPeak(), 0.8f);
    meter.playbackStateChanged(playbackStopped, playbackRunning);
    EXPECT_FLOAT_EQ(meter.getOverallPeak(), 0.0f);
    EXPECT_NEAR(meter.getPeakLevels()[0], 0.2f, 1e-4f) << "only the overall peak starts again";

    feed(constant(0.5f), 1);
    meter.reset();
    EXPECT_FLOAT_EQ(meter.getOverallPeak(), 0.0f);
    EXPECT_EQ(meter.getPeakLevels(), std::vector<float>(2, 0.0f));
    EXPECT_EQ(meter.getHeldLevels(), std::vector<float>(2, 0.0f));
    EXPECT_EQ(meter.getPeakHistorySize(), 0u);
}

TEST_F(LevelMeterMeasurementTest, TheMinimumLevelScaleMirrorsTheBallistics)
{
    meter.setOversamplingFactor(1);
    meter.setLevelMeterMode(LevelMeter::minimumLevel, -60.0f, -60.0f);
    EXPECT_EQ(meter.getPeakLevels(), std::vector<float>(2, 1.0f));
    EXPECT_EQ(meter.getHeldLevels(), std::vector<float>(2, 1.0f));

    // Minima fall at once and rise at the release rate; the meter never reports itself inactive.
    EXPECT_TRUE(feed(constant(0.25f), 1));
    EXPECT_FLOAT_EQ(meter.getPeakLevels()[0], 0.25f);
    EXPECT_TRUE(feed(constant(0.5f), 1));
    const float keep = MathEx::fromDecibel(-0.96f);
    EXPECT_NEAR(meter.getPeakLevels()[0], (1.0f - keep) * 0.5f + keep * 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 0.25f) << "the smallest within the hold time";
    EXPECT_TRUE(feed(silence, 3));
    EXPECT_FLOAT_EQ(meter.getPeakLevels()[0], 0.0f);
}

TEST_F(LevelMeterMeasurementTest, OddChunksNeitherCrashNorShowNotANumber)
{
    // A sample rate so low that the oversampler's first output is empty.
    meter.setFormat(zolt::testing::makeAnalyzerFormat(1, 50.0));
    ASSERT_EQ(meter.getChunkSize(), 1);
    EXPECT_NO_THROW(meter.analyze(Signal32(1, 1, 0.5f), 0));
    EXPECT_EQ(meter.getPeakLevels(), std::vector<float>(1, 0.0f));
    EXPECT_NO_THROW(meter.analyze(Signal32(1, 1, 0.5f), 0));

    // Chunks of another width than the format's.
    meter.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
    meter.setOversamplingFactor(1);
    meter.setSize(100, 300);
    for (const int channels : { 1, 3, 0 })
    {
        meter.reset();
        EXPECT_NO_THROW(meter.analyze(Signal32(channels, 960, 0.5f), 0)) << channels;
        EXPECT_EQ(meter.getPeakLevels().size(), std::size_t(channels == 0 ? 2 : channels)) << channels;
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_FALSE(meter.getReadoutText(c).containsIgnoreCase("nan")) << channels;
        // The bars belong to the format: with levels for another count only the background is painted.
        const auto image = zolt::testing::paintComponent(meter);
        const auto background = meter.findColour(BaseTheme::meterBackgroundColourId);
        EXPECT_EQ(zolt::testing::hasInk(image, meter.getBarBounds()[0], background, 2), channels == 0) << channels;
    }

    // A chunk without samples.
    EXPECT_NO_THROW(meter.analyze(Signal32(2, 0), 0));
    EXPECT_NO_THROW(meter.analyze(Signal32(), 0));
}

// A sample that is NaN or infinite shows as over full scale where the meter shows peaks, and the meter comes
// back within its release time (its hold time for the held peak) once finite samples come again, the true-peak
// oversampler included.
TEST_F(LevelMeterMeasurementTest, SamplesThatAreNotFiniteShowAsOverAndPass)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        Waveform waveform;
        bool recovers;
    } cases[] = {
        { "one NaN", [=](std::int64_t n) { return n == 100 ? nan : 0.5f; }, true },
        { "one +inf", [=](std::int64_t n) { return n == 100 ? inf : 0.5f; }, true },
        { "one -inf", [=](std::int64_t n) { return n == 100 ? -inf : 0.5f; }, true },
        { "a chunk of NaN", constant(nan), true },
        { "a chunk of the largest float", constant(std::numeric_limits<float>::max()), false },
    };
    meter.setSize(300, 100); // horizontal bars
    for (const int oversampling : { 1, 4 })
        for (const auto& c : cases)
        {
            const auto what = juce::String(c.what) + (oversampling == 4 ? ", true peak" : "");
            meter.setOversamplingFactor(oversampling);
            meter.reset();
            sample = 0;
            EXPECT_TRUE(feed(c.waveform, 1)) << what;
            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                EXPECT_GE(meter.getPeakLevels()[channel], 1.0f) << what;
                EXPECT_GE(meter.getHeldLevels()[channel], 1.0f) << what;
                EXPECT_TRUE(std::isfinite(meter.getPeakLevels()[channel])) << what;
                EXPECT_TRUE(std::isfinite(meter.getHeldLevels()[channel])) << what;
                EXPECT_TRUE(std::isfinite(meter.getRmsLevels()[channel])) << what;
                EXPECT_FALSE(meter.getReadoutText(channel).containsIgnoreCase("nan")) << what;
                EXPECT_FALSE(meter.getReadoutText(channel).containsIgnoreCase("inf")) << what;
            }
            EXPECT_GE(meter.getOverallPeak(), 1.0f) << what;
            EXPECT_TRUE(std::isfinite(meter.getOverallPeak())) << what;
            // The bars show the over zone up to their ends.
            const auto image = zolt::testing::paintComponent(meter);
            const auto bar = meter.getBarBounds()[0];
            EXPECT_EQ(zolt::testing::argbAt(image, bar.getRight() - 4, bar.getCentreY()),
                      meter.findColour(BaseTheme::meterOverColourId).getARGB())
                << what;

            if (!c.recovers)
                continue; // the largest float is shown as it is and falls from there at 48 dB/s

            // A second of a half-scale sine: peak and RMS are back; the hold time more: the held peak too.
            feed(sine(1000.0, 0.5f), 50);
            EXPECT_NEAR(meter.getPeakLevels()[0], 0.5f, 0.01f) << what;
            EXPECT_NEAR(meter.getRmsLevels()[1], 0.5f, 0.01f) << what;
            feed(sine(1000.0, 0.5f), 150);
            EXPECT_NEAR(meter.getHeldLevels()[0], 0.5f, 0.01f) << what;
        }
}

TEST_F(LevelMeterMeasurementTest, AHoldTimeThatIsNegativeOrNotANumberHoldsNothing)
{
    meter.setOversamplingFactor(1);
    for (const float hold : { -1.0f, std::nanf("") })
    {
        meter.setPeakHoldTime(hold);
        meter.reset();
        feed(constant(0.5f), 3);
        feed(constant(0.25f), 3);
        EXPECT_EQ(meter.getPeakHistorySize(), 0u) << hold;
        EXPECT_FLOAT_EQ(meter.getHeldLevels()[0], 0.25f) << hold;
    }
}

TEST_F(LevelMeterMeasurementTest, WithoutAFormatNothingIsMeasured)
{
    LevelMeter fresh;
    EXPECT_TRUE(fresh.getPeakLevels().empty());
    EXPECT_FALSE(fresh.analyze(Signal32(2, 960, 0.5f), 0));
    EXPECT_TRUE(fresh.getPeakLevels().empty());
    EXPECT_FLOAT_EQ(fresh.getOverallPeak(), 0.0f);
}

TEST_F(LevelMeterMeasurementTest, BlocksWrittenOnTheAudioThreadReachTheMeasurement)
{
    // The way the engine feeds the meter: blocks of 256 samples, the timer every 40 ms.
    meter.setOversamplingFactor(4);
    const auto waveform = sine(997.0, 1.0f);
    std::int64_t n = 0;
    for (int block = 0; block < 75; ++block)
    {
        Signal32 samples(2, 256);
        for (int i = 0; i < 256; ++i, ++n)
            samples.getWritePointer(0)[i] = samples.getWritePointer(1)[i] = 0.5f * waveform(n);
        meter.write(samples);
        if (block % 8 == 7)
            meter.timerCallback();
    }
    EXPECT_NEAR(MathEx::toDecibel(maximumOf(meter.getPeakLevels())), -6.02f, 0.1f);
    EXPECT_NEAR(MathEx::toDecibel(maximumOf(meter.getRmsLevels())), -6.02f, 0.1f);
    EXPECT_FALSE(meter.isIdle());
}
} // namespace
