/*
 * Tests how EqualizerCurveEditor turns band definitions into drawn response curves, grid lines,
 * axis markers and listener callbacks. The fixture registers a RecordingBandListener on the editor
 * before each test, so every callback lands in a shared string log that tests compare against
 * expected sequences. Helpers map a column index to its log-spaced frequency and a linear
 * magnitude to a curve y, so expected curves can be computed with the Butterworth evaluators at
 * the same frequencies the editor uses. Bands are built with band(), and setBand's last argument
 * decides whether bandDefinitionChanged is reported.
 */
#include "ui/widgets/CurveEditorTestSupport.h"

#include "foundation/ValueMapping.h"
#include "foundation/signals/Butterworth.h"
#include "foundation/signals/MathEx.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/EqualizerCurveEditor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace zolt::testing;
using zolt::audio::Butterworth;
using zolt::audio::Signal32;
using ::testing::ElementsAre;
using Band = EqualizerCurveEditor::BandDefinition;
using BandType = EqualizerCurveEditor::BandType;
using ChannelMode = EqualizerCurveEditor::ChannelMode;

// Turns each listener callback into one log line of callback name and band id, so a test can check
// both which callbacks fired and their order.
class RecordingBandListener : public EqualizerCurveEditor::Listener
{
public:
    explicit RecordingBandListener(std::vector<std::string>& log) : log(log) {}

    void bandDefinitionChanged(EqualizerCurveEditor*, int id, Band& band) override
    {
        log.push_back("bandDefinitionChanged " + std::to_string(id));
        // The edit lets SettingAnUnchangedBandDoesNothingAtAll confirm that the stored band keeps
        // its 1000 Hz afterwards.
        band.frequency = 1.0f; // a change to the copy setBand hands out goes nowhere
    }
    void resetBand(EqualizerCurveEditor*, int id) override { log.push_back("resetBand " + std::to_string(id)); }
    void activeBandChanged(EqualizerCurveEditor*, int id) override
    {
        log.push_back("activeBandChanged " + std::to_string(id));
    }
    void bandGestureChange(bool starting, EqualizerCurveEditor*, int id) override
    {
        log.push_back(std::string("bandGestureChange ") + (starting ? "start " : "end ") + std::to_string(id));
    }

private:
    std::vector<std::string>& log;
};

class EqualizerResponseTest : public UiTest
{
protected:
    // The listener is attached in the constructor, so even the first setBand of a test is logged.
    EqualizerResponseTest() { editor.addListener(&listener); }

    // Leaves bandwidth, slope, secondLevel, bypass and listen at Band's defaults, so only the
    // type, frequency, gain and channel mode differ from a default band.
    static Band band(int type, float frequency, float gain = 0.0f, int channelMode = ChannelMode::stereo)
    {
        Band b;
        b.type = type;
        b.frequency = frequency;
        b.gain = gain;
        b.channelMode = channelMode;
        b.colour = juce::Colours::orange;
        return b;
    }

    // The frequency of column i of the editor's curves (20 Hz to 20 kHz over the width), and the curve's y for a
    // linear magnitude (-10 to 10 dB).
    float frequencyAt(int i) const
    {
        const float x = static_cast<float>(i) / static_cast<float>(editor.getWidth());
        return 20.0f * std::pow(10.0f, x * std::log10(20000.0f / 20.0f));
    }
    // A magnitude of 1 (0 dB) gives y = 0.5, and 1.995 (+6 dB) gives 0.8. A magnitude of 0 gives
    // negative infinity, which the response test compares exactly. gainOf inverts this, so y = 0.8
    // reads back as +6 dB.
    static float yOf(float magnitude) { return (20.0f * std::log10(magnitude) + 10.0f) / 20.0f; }
    static float gainOf(float y) { return -10.0f + 20.0f * y; }

    // One frequency per column, in the same order as the curve's points; with a width of 320,
    // column 160 has x = 0.5 and sits at 20 x 10^1.5, about 632 Hz.
    std::vector<float> columnFrequencies() const
    {
        std::vector<float> frequencies;
        for (int i = 0; i < editor.getWidth(); ++i)
            frequencies.push_back(frequencyAt(i));
        return frequencies;
    }

    // Declaration order matters: log must exist before listener binds a reference to it, and
    // listener before the editor's constructor-time addListener. Members are destroyed in reverse
    // order, so the editor goes before the listener it points to.
    std::vector<std::string> log;
    RecordingBandListener listener { log };
    Inspectable<EqualizerCurveEditor> editor;
};

TEST_F(EqualizerResponseTest, ANewEditorHasItsGridButNoCurveAndNoActiveBand)
{
    EXPECT_EQ(editor.getActiveBand(), -1);
    // Eleven horizontal lines at twelfths of the height, from 1/12 up to 11/12.
    EXPECT_EQ(editor.horizontalGridPositions.size(), 11u);
    for (size_t i = 0; i < editor.horizontalGridPositions.size(); ++i)
        EXPECT_NEAR(editor.horizontalGridPositions[i], static_cast<float>(i + 1) / 12.0f, 1e-6f);

    // The expected vertical lines are 20 to 90 Hz, 100 to 900 Hz, 1 to 9 kHz and 10 kHz, which is
    // 8 + 9 + 9 + 1 = 27. Each one sits at log10(f / 20) / 3 across the three decades, so 10 kHz
    // lands at about 0.9.
    std::vector<float> expected;
    for (float decade : { 10.0f, 100.0f, 1000.0f })
        for (int k = decade == 10.0f ? 2 : 1; k <= 9; ++k)
            expected.push_back(std::log10(static_cast<float>(k) * decade / 20.0f) / 3.0f);
    expected.push_back(std::log10(10000.0f / 20.0f) / 3.0f);
    ASSERT_EQ(editor.verticalGridPositions.size(), 27u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(editor.verticalGridPositions[i], expected[i], 1e-6f) << i;

    for (int id : { 4096, 4097, 4098, 4099, 4100, 0xfff0 })
        EXPECT_FALSE(editor.hasCurve(id)) << id;
    EXPECT_EQ(editor.getBand(3), Band()) << "a missing band reads as the default band";
}

TEST_F(EqualizerResponseTest, SettingAnUnchangedBandDoesNothingAtAll)
{
    // A default Band matches what getBand returns for an unset slot, so the editor treats it as no
    // change: there is no callback, no active band and no summed curve.
    editor.setBand(0, Band(), true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(editor.getActiveBand(), -1);
    EXPECT_FALSE(editor.hasCurve(EqualizerCurveEditor::midCurveId));

    editor.setBand(0, band(BandType::peak, 1000.0f, 3.0f), true);
    log.clear();
    editor.setBand(0, band(BandType::peak, 1000.0f, 3.0f), true);
    EXPECT_TRUE(log.empty());

    // Every field counts.
    auto bypassed = band(BandType::peak, 1000.0f, 3.0f);
    bypassed.bypass = true;
    editor.setBand(0, bypassed, true);
    EXPECT_THAT(log, ElementsAre("bandDefinitionChanged 0"));
    EXPECT_EQ(editor.getBand(0).frequency, 1000.0f) << "the listener's change to its copy is not stored";
}

TEST_F(EqualizerResponseTest, TheFirstBandThatIsOnBecomesActive)
{
    // A band of type none counts as off, so it is reported but never made active. The lowShelf set
    // with false still triggers activeBandChanged but not bandDefinitionChanged. Band 1 arrives
    // after band 2 is already active, so it only logs its definition change.
    editor.setBand(4, band(BandType::none, 500.0f), true);
    EXPECT_EQ(editor.getActiveBand(), -1);
    editor.setBand(2, band(BandType::lowShelf, 200.0f), false);
    editor.setBand(1, band(BandType::highShelf, 5000.0f), true);
    EXPECT_THAT(log, ElementsAre("bandDefinitionChanged 4", "activeBandChanged 2", "bandDefinitionChanged 1"));
    EXPECT_EQ(editor.getActiveBand(), 2);

    // It stays active when it is switched off.
    editor.setBand(2, band(BandType::none, 200.0f), false);
    EXPECT_EQ(editor.getActiveBand(), 2);
    for (const auto& point : editor.getCurve(EqualizerCurveEditor::activeBandCurveId).points)
        ASSERT_EQ(point.y, 0.5f) << "a band that is off has a flat response";
}

TEST_F(EqualizerResponseTest, TheActiveCurveIsTheSignalLibrarysResponseOfTheBand)
{
    const auto freqs = columnFrequencies();
    const float f = 1000.0f, g = 6.0f, bw = 1.5f, slope = 18.0f, s = -3.0f;
    // A slope of 18 gives an order of 3 for the evaluators.
    const float o = slope / 6.0f;
    using Response = std::function<Signal32()>;
    const struct
    {
        int type;
        bool listen;
        Response expected;
    } cases[] = {
        { BandType::lowShelf, false, [&] { return Butterworth::evaluateLowShelfFilter(freqs, g, f, o, s); } },
        { BandType::lowShelf, true, [&] { return Butterworth::evaluateLowPassFilter(freqs, f, o, s); } },
        { BandType::peak, false, [&] { return Butterworth::evaluatePeakFilter(freqs, g, f, bw, o); } },
        { BandType::peak, true, [&] { return Butterworth::evaluateBandPassFilter(freqs, f, bw, o); } },
        { BandType::highShelf, false, [&] { return Butterworth::evaluateHighShelfFilter(freqs, g, f, o, s); } },
        { BandType::highShelf, true, [&] { return Butterworth::evaluateHighPassFilter(freqs, f, o, s); } },
        { BandType::highPass, false, [&] { return Butterworth::evaluateHighPassFilter(freqs, f, o, s); } },
        { BandType::highPass, true, [&] { return Butterworth::evaluateLowPassFilter(freqs, f, o, s); } },
        { BandType::bandStop, false, [&] { return Butterworth::evaluateBandStopFilter(freqs, f, bw, o); } },
        { BandType::bandStop, true, [&] { return Butterworth::evaluateBandPassFilter(freqs, f, bw, o); } },
        { BandType::bandPass, false, [&] { return Butterworth::evaluateBandPassFilter(freqs, f, bw, o); } },
        { BandType::bandPass, true, [&] { return Butterworth::evaluateBandPassFilter(freqs, f, bw, o); } },
        { BandType::lowPass, false, [&] { return Butterworth::evaluateLowPassFilter(freqs, f, o, s); } },
        { BandType::lowPass, true, [&] { return Butterworth::evaluateHighPassFilter(freqs, f, o, s); } },
        { BandType::tilt, false, [&] { return Butterworth::evaluateTiltFilter(freqs, g, f, o); } },
        { BandType::tilt, true, [&] { return Butterworth::evaluateTiltFilter(freqs, g, f, o); } },
        { BandType::none, false, [&] { return Signal32(1, static_cast<int>(freqs.size()), 1.0f); } },
        { 11, false, [&] { return Signal32(1, static_cast<int>(freqs.size()), 1.0f); } },
    };

    // Makes band 0 active first, so each case's setBand reshapes the active curve and the cases of
    // type none do not leave it without an active band.
    editor.setBand(0, band(BandType::peak, 100.0f), false);
    for (const auto& c : cases)
    {
        auto b = band(c.type, f, g);
        b.bandwidth = bw;
        b.slope = slope;
        b.secondLevel = s;
        b.listen = c.listen;
        editor.setBand(0, b, false);

        const auto curve = editor.getCurve(EqualizerCurveEditor::activeBandCurveId);
        const auto expected = c.expected();
        // One point per column, with x running from 0 up to (width - 1) / width.
        ASSERT_EQ(curve.points.size(), editor.getWidth());
        for (int i = 0; i < curve.points.size(); ++i)
        {
            ASSERT_FLOAT_EQ(curve.points[i].x, static_cast<float>(i) / static_cast<float>(editor.getWidth()));
            const float y = yOf(expected.getReadPointer(0)[i]);
            // A zero magnitude maps to negative infinity, and ASSERT_NEAR cannot compare
            // infinities, so those points must match exactly.
            if (std::isinf(y))
                ASSERT_EQ(curve.points[i].y, y);
            else
                ASSERT_NEAR(curve.points[i].y, y, 1e-5f)
                    << "type " << c.type << (c.listen ? " listening" : "") << " at " << freqs[size_t(i)] << " Hz";
        }
        // Listening fills the area from the bottom edge, while a normal band fills from the 0 dB
        // line at mid-height.
        EXPECT_FLOAT_EQ(curve.fillBaseline, c.listen ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(curve.thickness, 0.5f);
    }
}

TEST_F(EqualizerResponseTest, TheDrawnLineLiesWhereTheResponsePutsIt)
{
    // A +6 dB peak at column 160: the white sum line crosses column 220 at the peak's response there (away from
    // the handle, which covers the centre).
    editor.setBand(0, band(BandType::peak, frequencyAt(160), 6.0f), false);
    // Bandwidth 1 and order 2 are the values the editor must derive from the defaults that band()
    // leaves in place.
    const auto response = Butterworth::evaluatePeakFilter({ frequencyAt(220) }, 6.0f, frequencyAt(160), 1.0f, 2.0f);
    const auto image = paintComponent(editor);
    // Curve y counts upward from the bottom, while pixel rows count downward over the 200-pixel
    // height with a 1-pixel offset. The same mapping over a 320-wide editor gives the x column.
    const float y = (1.0f - yOf(response.getReadPointer(0)[0])) * 199.0f + 1.0f;
    const int x = static_cast<int>(220.0f / 320.0f * 319.0f + 1.0f);
    // The line pixel must be bright and the pixel four rows above must be dark, so a line drawn a
    // few pixels off fails one of the two checks.
    EXPECT_GT(image.getPixelAt(x, static_cast<int>(y)).getBrightness(), 0.6f) << y;
    EXPECT_LT(image.getPixelAt(x, static_cast<int>(y) - 4).getBrightness(), 0.4f);
}

TEST_F(EqualizerResponseTest, ChannelModesBringTheirSourcesIntoView)
{
    const struct
    {
        std::vector<int> modes;
        std::vector<int> curves;
    } cases[] = {
        { { ChannelMode::stereo, ChannelMode::stereo }, { 4100 } },
        { { ChannelMode::stereo, ChannelMode::left }, { 4097, 4098, 4100 } },
        { { ChannelMode::right }, { 4097, 4098, 4100 } },
        { { ChannelMode::side }, { 4099, 4100 } },
        { { ChannelMode::mid }, { 4100 } },
    };
    for (const auto& c : cases)
    {
        // A fresh editor per case keeps the bands of earlier cases from adding their channel
        // modes.
        Inspectable<EqualizerCurveEditor> fresh;
        for (size_t i = 0; i < c.modes.size(); ++i)
            fresh.setBand(static_cast<int>(i), band(BandType::peak, 1000.0f, 3.0f, c.modes[i]), false);
        std::vector<int> shown;
        for (int id = 4097; id <= 4100; ++id)
            if (fresh.hasCurve(id))
                shown.push_back(id);
        EXPECT_EQ(shown, c.curves) << c.modes.size() << " bands, the last of mode " << c.modes.back();
    }

    // A band that is off brings nothing into view.
    editor.setBand(0, band(BandType::none, 1000.0f, 3.0f, ChannelMode::left), false);
    EXPECT_FALSE(editor.hasCurve(EqualizerCurveEditor::leftCurveId));
    EXPECT_TRUE(editor.hasCurve(EqualizerCurveEditor::midCurveId));
}

TEST_F(EqualizerResponseTest, ChannelModesCombineIntoEachSource)
{
    // A stereo and a mid peak, both +6 dB at one frequency: mid multiplies (about +12 dB), left and right add
    // half the mid band's excess (1.995 + 0.5 x 0.995, about +7.9 dB).
    const int column = 160;
    editor.setBand(0, band(BandType::peak, frequencyAt(column), 6.0f), false);
    editor.setBand(1, band(BandType::peak, frequencyAt(column), 6.0f, ChannelMode::mid), false);
    editor.setBand(2, band(BandType::peak, frequencyAt(column), 6.0f, ChannelMode::left), false);

    const float h = zolt::MathEx::fromDecibel(6.0f);
    const auto gainAt = [&](int curve) { return gainOf(editor.getCurve(curve).points[column].y); };
    EXPECT_NEAR(gainAt(EqualizerCurveEditor::midCurveId),
                zolt::MathEx::toDecibel(h * h + 0.5f * (h - 1.0f)), 1e-3f);
    // Left also carries the left band's own factor h. With h about 1.995 that is 2.493 x 1.995,
    // about 4.97 (+13.9 dB), against 4.48 (+13.0 dB) for mid and 2.49 (+7.9 dB) for right.
    EXPECT_NEAR(gainAt(EqualizerCurveEditor::leftCurveId), zolt::MathEx::toDecibel((h + 0.5f * (h - 1.0f)) * h),
                1e-3f);
    EXPECT_NEAR(gainAt(EqualizerCurveEditor::rightCurveId), zolt::MathEx::toDecibel(h + 0.5f * (h - 1.0f)),
                1e-3f);
    EXPECT_NEAR(zolt::MathEx::toDecibel(h + 0.5f * (h - 1.0f)), 7.9f, 0.05f);

    // A side band in place of the left one: side multiplies, mid leaves it out; left and right leave the view.
    editor.setBand(2, band(BandType::peak, frequencyAt(column), 6.0f, ChannelMode::side), false);
    EXPECT_NEAR(gainAt(EqualizerCurveEditor::sideCurveId), zolt::MathEx::toDecibel(h * h), 1e-3f);
    EXPECT_NEAR(gainAt(EqualizerCurveEditor::midCurveId), zolt::MathEx::toDecibel(h * h), 1e-3f);
    EXPECT_FALSE(editor.hasCurve(EqualizerCurveEditor::leftCurveId));

    // The same two bands alone: about +12 dB and +7.9 dB.
    editor.setBand(2, band(BandType::none, frequencyAt(column)), false);
    EXPECT_NEAR(gainAt(EqualizerCurveEditor::midCurveId), zolt::MathEx::toDecibel(h * h), 1e-3f);
    EXPECT_FALSE(editor.hasCurve(EqualizerCurveEditor::leftCurveId));
}

TEST_F(EqualizerResponseTest, ABypassedBandKeepsItsOwnCurveButLeavesTheSums)
{
    editor.setBand(0, band(BandType::peak, 1000.0f, 6.0f), false);
    editor.setBand(1, band(BandType::highShelf, 4000.0f, -6.0f), false);
    auto bypassed = band(BandType::peak, 1000.0f, 6.0f);
    bypassed.bypass = true;
    editor.setBand(0, bypassed, false);

    const auto mid = editor.getCurve(EqualizerCurveEditor::midCurveId);
    // A bypassed band contributes nothing, so the sum must equal the shelf alone; every 16th
    // column is enough to show this.
    const auto shelf = Butterworth::evaluateHighShelfFilter(columnFrequencies(), -6.0f, 4000.0f, 2.0f, 0.0f);
    for (int i = 0; i < mid.points.size(); i += 16)
        EXPECT_NEAR(mid.points[i].y, yOf(shelf.getReadPointer(0)[i]), 1e-5f);
    // The sums draw with the theme's thickness and fill.
    EXPECT_FLOAT_EQ(mid.thickness, 1.5f);
    EXPECT_EQ(mid.lineColour, juce::Colours::white);
    EXPECT_EQ(mid.fillColour, theme.findColour(EqualizerCurveEditor::curveFillColourId));

    // Under the dark theme the active curve of a bypassed band is its white at half alpha, halved for the line.
    const auto active = editor.getCurve(EqualizerCurveEditor::activeBandCurveId);
    EXPECT_EQ(active.lineColour, juce::Colours::white.withAlpha(0.5f).withMultipliedAlpha(0.5f));
    EXPECT_EQ(active.fillColour, juce::Colours::white.withAlpha(0.5f).withMultipliedAlpha(0.2f));
    EXPECT_EQ(editor.getHandle(0).colour, juce::Colours::white.withAlpha(0.5f));
}

TEST_F(EqualizerResponseTest, ListeningHidesTheSumsAndFillsTheListenResponseFromTheBottom)
{
    editor.setBand(0, band(BandType::peak, 1000.0f, 6.0f, ChannelMode::left), false);
    ASSERT_TRUE(editor.hasCurve(EqualizerCurveEditor::leftCurveId));
    auto listened = band(BandType::peak, 1000.0f, 6.0f, ChannelMode::left);
    listened.listen = true;
    editor.setBand(0, listened, false);
    // All four summed curves disappear while the band is listened to, including the left curve
    // that was shown just before.
    for (int id = 4097; id <= 4100; ++id)
        EXPECT_FALSE(editor.hasCurve(id)) << id;
    EXPECT_FLOAT_EQ(editor.getCurve(EqualizerCurveEditor::activeBandCurveId).fillBaseline, 0.0f);
}

TEST_F(EqualizerResponseTest, OwnColoursOnTheEditorTakeEffect)
{
    editor.setBand(0, band(BandType::peak, 1000.0f, 6.0f), false);
    // The colours are set after the band, so the existing curves must pick up colour changes
    // without another setBand.
    editor.setColour(EqualizerCurveEditor::mainCurveColourId, juce::Colours::pink);
    editor.setColour(EqualizerCurveEditor::curveFillColourId, juce::Colours::steelblue.withAlpha(0.15f));
    const auto mid = editor.getCurve(EqualizerCurveEditor::midCurveId);
    EXPECT_EQ(mid.lineColour, juce::Colours::pink);
    EXPECT_EQ(mid.fillColour, juce::Colours::steelblue.withAlpha(0.15f));
}

TEST_F(EqualizerResponseTest, TheRegionAboveNyquistIsShadedWhenTheRateIsKnown)
{
    editor.setFrequencyRange({ 20.0f, 24000.0f });
    // Without a known sample rate there is no Nyquist frequency to shade past.
    EXPECT_FALSE(editor.hasCurve(0xfff0));

    editor.sampleRate = 44100.0;
    // The range is set again after the rate, so the shading is rebuilt. Nyquist is 22050 Hz, so xn
    // = log10(1102.5) / log10(1200), about 0.988.
    editor.setFrequencyRange({ 20.0f, 24000.0f });
    const auto shading = editor.getCurve(0xfff0);
    const float xn = std::log10(22050.0f / 20.0f) / std::log10(24000.0f / 20.0f);
    // The shading is a step outline from (0, 0) along the bottom to xn, up to full height and on
    // to (1, 1). It has a transparent line, so only its fill shows.
    ASSERT_EQ(shading.points.size(), 4);
    EXPECT_EQ(shading.points[0], juce::Point<float>(0.0f, 0.0f));
    EXPECT_NEAR(shading.points[1].x, xn, 1e-6f);
    EXPECT_EQ(shading.points[1].y, 0.0f);
    EXPECT_NEAR(shading.points[2].x, xn, 1e-6f);
    EXPECT_EQ(shading.points[2].y, 1.0f);
    EXPECT_EQ(shading.points[3], juce::Point<float>(1.0f, 1.0f));
    EXPECT_TRUE(shading.lineColour.isTransparent());

    // Shaded over the whole height right of the Nyquist frequency, nothing left of it.
    editor.setSize(640, 200);
    const auto image = paintComponent(editor);
    // At a width of 640 this is about column 632. The check compares a pixel 40 columns to its
    // left with pixels 5 columns to its right at three heights.
    const int nyquistColumn = static_cast<int>(xn * 639.0f + 1.0f);
    const auto plain = image.getPixelAt(nyquistColumn - 40, 100);
    for (const int y : { 10, 100, 190 })
        EXPECT_GT(image.getPixelAt(nyquistColumn + 5, y).getRed(), plain.getRed() + 20) << y;

    // Within the range of the rate, the shading goes.
    editor.setFrequencyRange({ 20.0f, 20000.0f });
    EXPECT_FALSE(editor.hasCurve(0xfff0));
}

TEST_F(EqualizerResponseTest, RangesMoveTheGridAndTheAxesMarkers)
{
    Axis gainAxis;
    gainAxis.setSize(30, 400);
    editor.gainAxis = &gainAxis;
    // The gain axis shows 13 markers in steps of 2 dB from -12 to 12, while the grid still has
    // eleven lines.
    editor.setGainRange({ -12.0f, 12.0f });
    EXPECT_EQ(editor.horizontalGridPositions.size(), 11u);
    std::vector<std::string> labels;
    for (const auto& marker : gainAxis.getMarkers())
        labels.push_back(marker.text.toStdString());
    EXPECT_THAT(labels, ElementsAre("-12", "-10", "-8", "-6", "-4", "-2", "0", "2", "4", "6", "8", "10", "12"));

    // Below 6 dB at the top, sixths.
    editor.setGainRange({ -6.0f, 3.0f });
    EXPECT_EQ(gainAxis.getMarkers().size(), 7u);

    editor.setFrequencyRange({ 20.0f, 48000.0f });
    // With 48 kHz at the top the span is log10(2400), and the last grid line is 40 kHz.
    EXPECT_NEAR(editor.verticalGridPositions.back(), std::log10(40000.0f / 20.0f) / std::log10(2400.0f), 1e-6f);

    // An attached horizontal axis places the vertical grid lines at its markers instead.
    Axis frequencyAxis;
    frequencyAxis.setPlacement(axisBottom);
    frequencyAxis.setSize(320, 30);
    frequencyAxis.setCustomMarkers({ { "1k", 0.5f } });
    editor.horizontalAxis = &frequencyAxis;
    editor.verticalAxis = nullptr;
    // The editor is a fixture member that outlives these local axes, so its pointers to them are
    // cleared before the locals are destroyed.
    editor.gainAxis = nullptr;
    const auto image = paintComponent(editor);
    // The custom marker at 0.5 maps to column 0.5 x 319 + 1, about 160, where grid-coloured ink is
    // expected. The former computed grid line must have no ink left.
    EXPECT_TRUE(hasInk(image, { 160, 20, 2, 160 }, juce::Colour(0xff232429)));
    const int formerLine = static_cast<int>(editor.verticalGridPositions[10] * 319.0f + 1.0f);
    EXPECT_FALSE(hasInk(image, { formerLine, 155, 2, 6 }, juce::Colour(0xff232429), 0));
    editor.horizontalAxis = nullptr;
}

TEST_F(EqualizerResponseTest, AnEditorWithoutWidthHasCurvesWithoutPoints)
{
    // With zero width there are no columns to evaluate. The active curve is empty and no summed
    // curve is created, yet painting must still complete.
    editor.setSize(0, 200);
    editor.setBand(0, band(BandType::peak, 1000.0f, 6.0f), false);
    EXPECT_TRUE(editor.getCurve(EqualizerCurveEditor::activeBandCurveId).points.isEmpty());
    EXPECT_FALSE(editor.hasCurve(EqualizerCurveEditor::midCurveId));
    paintComponent(editor);
}
} // namespace
