/*
 * Checks LevelMeter's layout, its scale modes and level-to-position mapping, the axis labels, the
 * painted bars and indicators, and the readout texts. The fixture gives the meter a two-channel 48
 * kHz format without oversampling. show then feeds one analysed chunk of constant or alternating
 * samples, so peaks and RMS values are known in advance. Each test sets a size and a mode and
 * reads the geometry getters, pixels from paintComponent, or the readout strings. Every scale
 * change clears the measurement, so tests that paint set the mode before calling show.
 */
#include "ui/UiTestSupport.h"
#include "ui/widgets/AnalyzerTestSupport.h"
#include "ui/widgets/LevelMeter.h"

#include "foundation/signals/MathEx.h"

namespace
{
using zolt::audio::Signal32;
using zolt::testing::argbAt;
using zolt::testing::hasInk;
using zolt::testing::paintComponent;
using Rect = juce::Rectangle<int>;

class LevelMeterDisplayTest : public zolt::testing::UiTest
{
protected:
    // With no oversampling, the total readout is labelled Peak unless a test raises the factor.
    LevelMeterDisplayTest()
    {
        meter.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
        meter.setOversamplingFactor(1);
    }

    // Measures one chunk whose channels hold the given constant values (negative ones alternate in sign,
    // a full-scale square wave for -1).
    void show(std::vector<float> values)
    {
        // One channel per value, 960 samples each, which is 20 ms at 48 kHz.
        Signal32 chunk(int(values.size()), 960);
        for (std::size_t c = 0; c < values.size(); ++c)
            for (int i = 0; i < 960; ++i)
                chunk.getWritePointer(int(c))[i] = values[c] < 0.0f && i % 2 == 1 ? -values[c] : values[c];
        meter.analyze(chunk, 0);
    }

    // Plain strings, so gtest prints readable differences in the vector comparisons.
    std::vector<std::string> axisLabels()
    {
        std::vector<std::string> labels;
        for (const auto& marker : meter.getAxis().getMarkers())
            labels.push_back(marker.text.toStdString());
        return labels;
    }

    // findColour looks at colours set on the meter before the look and feel's, which the
    // colour-override test relies on.
    juce::uint32 colourOf(int id) { return meter.findColour(id).getARGB(); }

    LevelMeter meter;
};

// Each case sets view, format and size on the same meter and compares every layout getter. Compact
// views give zero-sized indicators and readouts and a hidden, zero-thickness axis with a 2 px
// margin. A format with no channels gives no bars, indicators or readouts but the same axis and
// total readout as two channels.
TEST_F(LevelMeterDisplayTest, LaysOutBarsIndicatorsReadoutsAndTheAxis)
{
    const struct
    {
        const char* what;
        LevelMeter::ViewMode view;
        int channels, width, height;
        std::vector<Rect> bars, indicators, readouts;
        Rect axis, total;
        AxisPlacement placement;
    } cases[] = {
        { "full view, vertical", LevelMeter::fullView, 2, 100, 300,
          { { 42, 20, 17, 242 }, { 71, 20, 17, 242 } },
          { { 42, 12, 17, 4 }, { 71, 12, 17, 4 } },
          { { 39, 262, 23, 18 }, { 68, 262, 23, 18 } },
          { 12, 8, 30, 266 }, { 30, 282, 70, 18 }, axisLeft },
        { "full view, horizontal", LevelMeter::fullView, 2, 300, 100,
          { { 48, 12, 232, 21 }, { 48, 41, 232, 21 } },
          { { 284, 12, 4, 21 }, { 284, 41, 4, 21 } },
          { { 12, 12, 32, 21 }, { 12, 41, 32, 21 } },
          { 36, 62, 256, 18 }, { 18, 82, 282, 18 }, axisBottom },
        { "compact view, vertical", LevelMeter::compactView, 2, 20, 100,
          { { 1, 1, 8, 98 }, { 10, 1, 8, 98 } },
          { { 1, 1, 8, 0 }, { 10, 1, 8, 0 } },
          { { -2, 99, 14, 0 }, { 7, 99, 14, 0 } },
          { 1, 0, 0, 100 }, {}, axisLeft },
        { "compact view, horizontal, mono", LevelMeter::compactView, 1, 200, 10,
          { { 1, 1, 198, 8 } }, { { 203, 1, 0, 8 } }, { { 1, 1, 0, 8 } },
          { 0, 9, 200, 0 }, {}, axisBottom },
        { "no format yet", LevelMeter::fullView, 0, 100, 300, {}, {}, {}, { 12, 8, 30, 266 }, { 30, 282, 70, 18 },
          axisLeft },
    };
    for (const auto& c : cases)
    {
        meter.setViewMode(c.view);
        meter.setFormat(zolt::testing::makeAnalyzerFormat(c.channels, 48000.0));
        meter.setSize(c.width, c.height);
        EXPECT_EQ(meter.getBarBounds(), c.bars) << c.what;
        EXPECT_EQ(meter.getIndicatorBounds(), c.indicators) << c.what;
        EXPECT_EQ(meter.getReadoutBounds(), c.readouts) << c.what;
        EXPECT_EQ(meter.getTotalReadoutBounds(), c.total) << c.what;
        EXPECT_EQ(meter.getAxis().getBounds(), c.axis) << c.what;
        EXPECT_EQ(meter.getAxis().getPlacement(), c.placement) << c.what;
        const bool full = c.view == LevelMeter::fullView;
        EXPECT_EQ(meter.getAxis().isVisible(), full) << c.what;
        EXPECT_EQ(meter.getAxis().getMargin(), full ? 13 : 2) << c.what;
        EXPECT_EQ(meter.hasSettings(), full) << c.what;
    }
}

// K modes fix the top at 20, 14 or 12 with zones at 0 and 4. The mid is kept within the scale:
// K-12 turns 30 into 12, digital full scale turns 10 into 0 and -80 into -60, and a NaN mid
// becomes the bottom. Minima put both zones at the bottom.
TEST_F(LevelMeterDisplayTest, ScaleModesSetTheScaleAndItsZones)
{
    const struct
    {
        const char* what;
        LevelMeter::LevelMeterMode mode;
        float mid, bottom;
        float top, expectedMid, expectedBottom, lowerZone, upperZone;
    } cases[] = {
        { "K-20", LevelMeter::kSystem20, -20.0f, -60.0f, 20.0f, -20.0f, -60.0f, 0.0f, 4.0f },
        { "K-14", LevelMeter::kSystem14, -20.0f, -100.0f, 14.0f, -20.0f, -100.0f, 0.0f, 4.0f },
        { "K-12", LevelMeter::kSystem12, 30.0f, -100.0f, 12.0f, 12.0f, -100.0f, 0.0f, 4.0f },
        { "mid above the top", LevelMeter::digitalFullScale, 10.0f, -60.0f, 0.0f, 0.0f, -60.0f, -14.0f, -10.0f },
        { "mid below the bottom", LevelMeter::digitalFullScale, -80.0f, -60.0f, 0.0f, -60.0f, -60.0f, -14.0f, -10.0f },
        { "mid not a number", LevelMeter::digitalFullScale, std::nanf(""), -60.0f, 0.0f, -60.0f, -60.0f, -14.0f, -10.0f },
        { "minima", LevelMeter::minimumLevel, -30.0f, -80.0f, 0.0f, -30.0f, -80.0f, -80.0f, -80.0f },
    };
    for (const auto& c : cases)
    {
        // Measured before each mode change, so the peak check below sees that the change cleared
        // it.
        show({ 0.5f, 0.5f });
        meter.setLevelMeterMode(c.mode, c.mid, c.bottom);
        EXPECT_EQ(meter.getMode(), c.mode) << c.what;
        EXPECT_FLOAT_EQ(meter.getScaleTop(), c.top) << c.what;
        EXPECT_FLOAT_EQ(meter.getScaleMid(), c.expectedMid) << c.what;
        EXPECT_FLOAT_EQ(meter.getScaleBottom(), c.expectedBottom) << c.what;
        EXPECT_FLOAT_EQ(meter.getLowerZoneLevel(), c.lowerZone) << c.what;
        EXPECT_FLOAT_EQ(meter.getUpperZoneLevel(), c.upperZone) << c.what;
        EXPECT_FLOAT_EQ(meter.getOverallPeak(), 0.0f) << c.what << ": every scale change clears the meter";
    }

    // An unknown mode keeps the scale and only limits the mid level to it again.
    meter.setLevelMeterMode(LevelMeter::kSystem20, -20.0f, -60.0f);
    meter.setLevelMeterMode(LevelMeter::LevelMeterMode(9), 50.0f, -10.0f);
    EXPECT_FLOAT_EQ(meter.getScaleTop(), 20.0f);
    EXPECT_FLOAT_EQ(meter.getScaleBottom(), -60.0f);
    EXPECT_FLOAT_EQ(meter.getScaleMid(), -20.0f);
}

// With mid -20, bottom -100 and top 0, -20..0 fills the upper half and -100..-20 the lower. So -10
// dB is 0.5 + 10/20 x 0.5 = 0.75 and -60 dB is 40/80 x 0.5 = 0.25. Below the bottom the position
// stays 0; above the top the upper slope continues, so +6 dB gives 1 + 6/20 x 0.5 = 1.15.
TEST_F(LevelMeterDisplayTest, TheScaleHasTwoLinearSegments)
{
    using zolt::MathEx;
    // The settings' defaults: mid -20 dB, a quarter of the slope below it; each half of the bar takes one part.
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -20.0f, -100.0f);
    const struct
    {
        float decibels, position;
    } twoSegments[] = { { 0.0f, 1.0f }, { -10.0f, 0.75f }, { -20.0f, 0.5f }, { -60.0f, 0.25f }, { -100.0f, 0.0f },
                        { -140.0f, 0.0f }, { 6.0f, 1.15f } };
    for (const auto& c : twoSegments)
        EXPECT_NEAR(meter.getScalePosition(MathEx::fromDecibel(c.decibels)), c.position, 1e-5f) << c.decibels;
    // Zero and negative amplitudes, which have no decibel value, map to 0.
    EXPECT_FLOAT_EQ(meter.getScalePosition(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(meter.getScalePosition(-0.5f), 0.0f);

    // With the mid level at the bottom the whole bar is linear in dB.
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
    // One segment from -60 to 0: -30 dB is halfway up, -45 dB a quarter.
    EXPECT_NEAR(meter.getScalePosition(MathEx::fromDecibel(-30.0f)), 0.5f, 1e-5f);
    EXPECT_NEAR(meter.getScalePosition(MathEx::fromDecibel(-45.0f)), 0.25f, 1e-5f);

    // On K-20 the scale reads 0 at -20 dBFS and +20 at full scale.
    meter.setLevelMeterMode(LevelMeter::kSystem20, -20.0f, -60.0f);
    EXPECT_NEAR(meter.getScalePosition(0.1f), 0.6f, 1e-5f);
    // Full scale is the top of the K-20 scale.
    EXPECT_FLOAT_EQ(meter.getScalePosition(1.0f), 1.0f);

    // A scale without length shows full scale or nothing, never not-a-number.
    for (const float bottom : { 0.0f, 10.0f })
    {
        // Top 0 with bottom 0 or 10 is a scale of zero or negative length: anything below full
        // scale maps to 0, and full scale maps to 1.
        meter.setLevelMeterMode(LevelMeter::digitalFullScale, 0.0f, bottom);
        EXPECT_FLOAT_EQ(meter.getScalePosition(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(meter.getScalePosition(0.5f), 0.0f);
        EXPECT_FLOAT_EQ(meter.getScalePosition(1.0f), 1.0f);
    }
}

TEST_F(LevelMeterDisplayTest, TheAxisShowsTheScaleMarkersWithinTheScale)
{
    // Tall enough that no label is dropped.
    meter.setSize(100, 1000);
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
    EXPECT_EQ(axisLabels(), (std::vector<std::string> { "-60", "-50", "-40", "-30", "-20", "-18", "-16", "-14", "-12",
                                                         "-10", "-8", "-6", "-4", "-2", "0" }));
    EXPECT_EQ(meter.getAxis().getValueRange(), (zolt::types::Range<double> { -60.0, 0.0 }));
    // Index 3 is -30, halfway up the linear -60..0 scale.
    EXPECT_NEAR(meter.getAxis().getCurrentMarkerPositions()[3], 0.5f, 1e-5f); // -30

    // On K-20 the labels are on the meter's scale: full scale reads +20.
    meter.setLevelMeterMode(LevelMeter::kSystem20, -20.0f, -40.0f);
    const auto labels = axisLabels();
    EXPECT_EQ(labels.front(), "-40");
    EXPECT_EQ(labels.back(), "20");
    // The last marker sits at the very top of the axis.
    EXPECT_FLOAT_EQ(meter.getAxis().getMarkers().back().position, 1.0f);

    // A short meter thins the labels out.
    meter.setSize(100, 200);
    // Fewer than the K-20 list from the 1000 px meter.
    EXPECT_LT(axisLabels().size(), labels.size());
}

TEST_F(LevelMeterDisplayTest, PaintsZonesHeldAndRmsLinesAndTheOverIndicator)
{
    // A linear scale from -60 to 0 dBFS on bars 242 px high: the over zone (above -10) takes the top 40 rows,
    // the warning zone (-14 to -10) the next 16.
    meter.setSize(100, 300);
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
    show({ -1.0f, 0.0f }); // a full-scale square wave, and silence

    const auto image = paintComponent(meter);
    const auto over = colourOf(BaseTheme::meterOverColourId);
    const auto warning = colourOf(BaseTheme::meterWarningColourId);
    const auto normal = colourOf(BaseTheme::meterNormalColourId);
    // An unlit bar's colour: the theme background made opaque and brightened by 0.2.
    const auto track = meter.findColour(BaseTheme::meterBackgroundColourId).withAlpha(1.0f).brighter(0.2f).getARGB();
    const auto white = juce::Colours::white.getARGB();

    EXPECT_EQ(argbAt(image, 50, 20), white) << "the RMS line (sqrt 2 above full scale) at the top";
    EXPECT_EQ(argbAt(image, 50, 22), over) << "the held line below it";
    // Bars start at y 20 and are 242 rows high. 10/60 of 242 is about 40 rows, so the over zone
    // ends at row 59; 4/60 is about 16 more rows, so warning ends at row 75. Row 261 is the bar's
    // last.
    EXPECT_EQ(argbAt(image, 50, 59), over);
    EXPECT_EQ(argbAt(image, 50, 60), warning);
    EXPECT_EQ(argbAt(image, 50, 75), warning);
    EXPECT_EQ(argbAt(image, 50, 76), normal);
    EXPECT_EQ(argbAt(image, 50, 261), normal);
    // y 14 lies in the 4 px indicator strip from 12 to 15.
    EXPECT_EQ(argbAt(image, 50, 14), over) << "the over indicator";

    // The silent channel: an empty track, a dark indicator, and its lines just below the bar.
    EXPECT_EQ(argbAt(image, 80, 20), track);
    // x 80 is in the second bar, which spans x 71 to 87.
    EXPECT_EQ(argbAt(image, 80, 261), track);
    EXPECT_EQ(argbAt(image, 80, 14), track);
    EXPECT_EQ(argbAt(image, 80, 262), white);

    // The square wave's peak of 1 reads 0 dBFS.
    EXPECT_EQ(meter.getReadoutText(0), "0.00");
    // The silent channel's readout text.
    EXPECT_EQ(meter.getReadoutText(1), juce::String::fromUTF8("-\xe2\x88\x9e"));
    // The top 12 rows, above the indicators, hold only background.
    EXPECT_FALSE(hasInk(image, { 0, 0, 100, 12 }, juce::Colour(colourOf(BaseTheme::meterBackgroundColourId))))
        << "nothing above the indicators";
}

TEST_F(LevelMeterDisplayTest, HorizontalBarsFillFromTheLeft)
{
    meter.setSize(300, 100);
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
    show({ 0.1f, 0.0f }); // -20 dBFS, its RMS line 3 dB higher

    // Bars 232 px long from x 48: -20 dB ends at 154 px, the RMS line (-17 dB) at 166 px.
    const auto image = paintComponent(meter);
    const auto normal = colourOf(BaseTheme::meterNormalColourId);
    const auto track = meter.findColour(BaseTheme::meterBackgroundColourId).withAlpha(1.0f).brighter(0.2f).getARGB();
    // -20 dB on the -60..0 scale is 40/60 of 232, about 154.7 px, so the fill ends near x 48 +
    // 154. The RMS line at -17 dB is 43/60 of 232, about 166.3 px.
    EXPECT_EQ(argbAt(image, 49, 20), normal);
    EXPECT_EQ(argbAt(image, 48 + 153, 20), normal);
    // x 203 is the held peak line just past the fill.
    EXPECT_EQ(argbAt(image, 48 + 155, 20), normal) << "the held line";
    // Between the held line and the RMS line nothing is lit.
    EXPECT_EQ(argbAt(image, 48 + 160, 20), track);
    EXPECT_EQ(argbAt(image, 48 + 166, 20), juce::Colours::white.getARGB());
    EXPECT_EQ(argbAt(image, 48 + 200, 20), track) << "no zone is lit below it";
    // x 286 is inside the indicator, which spans x 284 to 287.
    EXPECT_EQ(argbAt(image, 286, 20), track) << "the indicator stays dark";
    // y 50 is in the second bar, which spans y 41 to 61.
    EXPECT_EQ(argbAt(image, 100, 50), track) << "the silent channel";
}

TEST_F(LevelMeterDisplayTest, TheMinimumScaleFillsFromTheTop)
{
    meter.setSize(100, 300);
    meter.setLevelMeterMode(LevelMeter::minimumLevel, -60.0f, -60.0f);
    show({ 0.1f, 0.1f }); // minima of -20 dBFS: a third of the bar from the top

    const auto image = paintComponent(meter);
    const auto over = colourOf(BaseTheme::meterOverColourId);
    // Minima light the bar from its top down to the level. -20 dB is 2/3 of the way up the -60..0
    // scale, so the lit part is the top third, about 81 of 242 rows from y 20, ending near row
    // 100.
    EXPECT_EQ(argbAt(image, 50, 30), over);
    EXPECT_EQ(argbAt(image, 50, 20 + 79), over);
    // Row 105 is below the lit part.
    EXPECT_NE(argbAt(image, 50, 20 + 85), over);
    EXPECT_NE(argbAt(image, 50, 14), over) << "no over indicator for minima";
}

TEST_F(LevelMeterDisplayTest, ReadoutsFollowTheScaleAndTheMeasurement)
{
    // Wide enough that the total readout keeps its label.
    meter.setSize(160, 300);
    meter.setLevelMeterMode(LevelMeter::kSystem20, -20.0f, -60.0f);
    show({ 0.1f, 1.0f });
    // On K-20, 0.1 (-20 dBFS) reads 0.00 and full scale reads 20.00.
    EXPECT_EQ(meter.getReadoutText(0), "0.00");
    EXPECT_EQ(meter.getReadoutText(1), "20.00");
    EXPECT_EQ(meter.getTotalReadoutText(), "Peak: 0.00");
    meter.setOversamplingFactor(4);
    // The label follows the oversampling factor: 4 gives True peak, 1 gives Peak.
    EXPECT_EQ(meter.getTotalReadoutText(), "True peak: 0.00");

    meter.setOversamplingFactor(1);
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
    show({ 0.5f, 0.25f });
    // 20 log10(0.5) is -6.02 dB, and the total shows the louder of the two channels.
    EXPECT_EQ(meter.getReadoutText(0), "-6.02");
    EXPECT_EQ(meter.getTotalReadoutText(), "Peak: -6.02");

    // A row of 96 pixels or less has room for the number only.
    meter.setSize(126, 300);
    // At 126 px wide the label is dropped and only the number stays.
    EXPECT_EQ(meter.getTotalReadoutText(), "-6.02");
    // reset clears the measurement, and the total then shows the same text as a silent channel.
    meter.reset();
    EXPECT_EQ(meter.getTotalReadoutText(), juce::String::fromUTF8("-\xe2\x88\x9e"));
}

TEST_F(LevelMeterDisplayTest, ColoursSetOnTheMeterWinOverTheTheme)
{
    meter.setSize(100, 300);
    meter.setColour(BaseTheme::meterNormalColourId, juce::Colours::blue);
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
    show({ 0.1f, 0.1f });
    // (50, 250) is low in the first bar, inside the normal zone lit by -20 dB, and shows the
    // colour set on the meter.
    EXPECT_EQ(argbAt(paintComponent(meter), 50, 250), juce::Colours::blue.getARGB());
}

TEST_F(LevelMeterDisplayTest, TheCompactViewDrawsOnlyItsBars)
{
    meter.setViewMode(LevelMeter::compactView);
    meter.setSize(20, 100);
    show({ 0.5f, 0.5f });
    const auto image = paintComponent(meter);
    const auto background = meter.findColour(BaseTheme::meterBackgroundColourId);
    // The union of both bars; hasInkOutside with tolerance 2 finds nothing beyond it.
    const auto bars = meter.getBarBounds()[0].getUnion(meter.getBarBounds()[1]);
    EXPECT_FALSE(zolt::testing::hasInkOutside(image, bars, background, 2));
    // The bars themselves are drawn.
    EXPECT_TRUE(hasInk(image, bars, background));
}
} // namespace
