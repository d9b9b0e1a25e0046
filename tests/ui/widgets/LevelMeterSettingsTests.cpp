/*
 * Tests the level meter's settings: the six property rows it offers, how applied values are
 * limited, how choosing a scale resets the meter, how the measurement mode chooses the
 * oversampling, and how the axis follows a new compression. Each test starts from a stereo 48 kHz
 * meter of 100 by 400 pixels. Values are written through the settings store's setProperty, and
 * their effect is read back through the meter's getters.
 */
#include "ui/UiTestSupport.h"
#include "ui/widgets/AnalyzerTestSupport.h"
#include "ui/widgets/LevelMeter.h"

#include "foundation/signals/MathEx.h"

#include <cmath>

namespace
{
using zolt::audio::Signal32;

class LevelMeterSettingsTest : public zolt::testing::UiTest
{
protected:
    LevelMeterSettingsTest()
    {
        meter.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
        meter.setSize(100, 400);
    }

    LevelMeter meter;
};

TEST_F(LevelMeterSettingsTest, OffersSixRowsOverTheStoredSettings)
{
    const auto rows = meter.getSettingsRepresentations();
    ASSERT_EQ(rows.size(), 6u);
    // Copied into a vector so each row can be reached by index, whatever container the
    // representations come in.
    std::vector<std::shared_ptr<zolt::BasePropertyRepresentation>> row(rows.begin(), rows.end());

    const struct
    {
        int id;
        const char* label;
        int type;
    } expected[] = {
        { 0, "Meter scales", zolt::BasePropertyRepresentation::multipleChoice },
        { 1, "Measurement mode", zolt::BasePropertyRepresentation::multipleChoice },
        { 2, "Peak hold time (s)", zolt::BasePropertyRepresentation::textEditor },
        { 3, "Level drop rate (dB/s)", zolt::BasePropertyRepresentation::textEditor },
        { 4, "Level Scale Threshold (dB)", zolt::BasePropertyRepresentation::textEditor },
        { 5, "Downscaling factor for low levels", zolt::BasePropertyRepresentation::textEditor },
    };
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(row[i]->id, expected[i].id);
        EXPECT_EQ(row[i]->name, expected[i].label);
        EXPECT_EQ(row[i]->getType(), expected[i].type);
    }

    // A dynamic_cast to a reference throws std::bad_cast on a row of another class, so the cast
    // itself checks the row's kind.
    const auto& scales = dynamic_cast<zolt::MultipleChoiceBase&>(*row[0]).choices;
    EXPECT_EQ(scales, (std::vector<std::pair<int, std::string>> { { 0, "Digital full-scale" },
                                                                  { 1, "K-20 (K-System large theater)" },
                                                                  { 2, "K-14 (K-System home theater)" },
                                                                  { 3, "K-12 (K-System broadcast)" } }));
    const auto& measurement = dynamic_cast<zolt::MultipleChoiceBase&>(*row[1]);
    EXPECT_EQ(measurement.choices, (std::vector<std::pair<int, std::string>> { { 0, "Sample peak" }, { 1, "True peak" } }));
    // The choice rows read and write the settings' own enumeration types.
    EXPECT_EQ(measurement.getChoiceId(&meter.settings), 1);
    // Passes only if choice 0 converts to a variant that holds the MeasurementMode type, since get
    // of the wrong type would throw.
    EXPECT_NO_THROW(measurement.convertToVariant(0).get<LevelMeter::MeasurementMode>());

    using Presets = std::list<std::string>;
    auto presets = [&](std::size_t i) { return dynamic_cast<zolt::TextEditorRepresentation&>(*row[i]).presets; };
    EXPECT_EQ(presets(2), (Presets { "3", "5", "10", "30", "60" }));
    EXPECT_EQ(presets(3), (Presets { "24", "48", "72", "96" }));
    EXPECT_EQ(presets(4), (Presets { "-16", "-20", "-24", "-28", "-32", "-36", "-40", "-48" }));
    EXPECT_EQ(presets(5), (Presets { "1", "2", "4", "6", "8" }));

    // What the constructor stored, in the types the rows convert typed text to.
    EXPECT_EQ(meter.settings.getProperty(0, LevelMeter::kSystem12), LevelMeter::digitalFullScale);
    // Each fallback passed to getProperty differs from the expected value, so a property that was
    // never stored fails the check instead of passing on the fallback.
    EXPECT_FLOAT_EQ(meter.settings.getProperty(2, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(meter.settings.getProperty(3, 0.0f), 48.0f);
    EXPECT_FLOAT_EQ(meter.settings.getProperty(4, 0.0f), -20.0f);
    // The downscaling factor is stored as an int, and the getter reads it with an int fallback.
    EXPECT_EQ(meter.settings.getProperty(5, 0), 4);
    // One persistent key per row; the last belongs to the low-level downscaling factor.
    EXPECT_EQ(meter.persistentKeys.size(), 6u);
    EXPECT_EQ(std::get<1>(meter.persistentKeys.back()), "LOWLEVELSCALE");
}

TEST_F(LevelMeterSettingsTest, AppliedValuesAreLimitedToTheirRanges)
{
    const float nan = std::nanf("");
    const struct
    {
        const char* what;
        int id;
        Variant value;
        float holdTime, dropRate, mid, lowLevelScale;
    } cases[] = {
        { "defaults", 2, Variant(3.0f), 3.0f, 48.0f, -20.0f, 0.25f },
        { "hold above a minute", 2, Variant(90.0f), 60.0f, 48.0f, -20.0f, 0.25f },
        { "negative hold", 2, Variant(-5.0f), 0.0f, 48.0f, -20.0f, 0.25f },
        { "hold not a number", 2, Variant(nan), 0.0f, 48.0f, -20.0f, 0.25f },
        { "negative release", 3, Variant(-10.0f), 3.0f, 0.0f, -20.0f, 0.25f },
        { "release not a number", 3, Variant(nan), 3.0f, 0.0f, -20.0f, 0.25f },
        { "mid below the bottom", 4, Variant(-120.0f), 3.0f, 48.0f, -100.0f, 0.25f },
        { "mid above the top", 4, Variant(5.0f), 3.0f, 48.0f, 0.0f, 0.25f },
        { "mid not a number", 4, Variant(nan), 3.0f, 48.0f, 0.0f, 0.25f },
        { "no compression", 5, Variant(0), 3.0f, 48.0f, -20.0f, 1.0f },
        { "negative factor", 5, Variant(-3), 3.0f, 48.0f, -20.0f, 1.0f },
        { "factor above 64", 5, Variant(100), 3.0f, 48.0f, -20.0f, 1.0f / 64.0f },
        { "a factor of another type", 5, Variant(2.0f), 3.0f, 48.0f, -20.0f, 1.0f },
    };
    // A fresh meter per case, so only the one property differs from the defaults. Hold is kept
    // within 0 to 60 s, and NaN gives 0. The mid level stays within -100 to 0 dB on digital full
    // scale. The low-level scale is the reciprocal of the factor: the default 4 gives 0.25, 100 is
    // limited to 64 and gives 1/64, and 0, negatives or a float give 1.
    for (const auto& c : cases)
    {
        LevelMeter fresh;
        fresh.settings.setProperty(c.id, c.value, true);
        EXPECT_FLOAT_EQ(fresh.getPeakHoldTime(), c.holdTime) << c.what;
        EXPECT_FLOAT_EQ(fresh.getDropRate(), c.dropRate) << c.what;
        EXPECT_FLOAT_EQ(fresh.getScaleMid(), c.mid) << c.what;
        EXPECT_FLOAT_EQ(fresh.getScaleBottom(), -100.0f) << c.what;
        EXPECT_FLOAT_EQ(fresh.getLowLevelScale(), c.lowLevelScale) << c.what;
    }

    // On K-20 the scale runs up to +20: a mid level of 5 stays.
    meter.settings.setProperty(0, LevelMeter::kSystem20, false);
    meter.settings.setProperty(4, 5.0f, true);
    EXPECT_FLOAT_EQ(meter.getScaleMid(), 5.0f);
}

TEST_F(LevelMeterSettingsTest, ChoosingAScaleResetsTheMeter)
{
    // One 20 ms chunk at half scale, so the overall peak is above zero before the scale changes.
    meter.analyze(Signal32(2, 960, 0.5f), 0);
    ASSERT_GT(meter.getOverallPeak(), 0.0f);

    // On K-14 the top is 14 dB and the zones lie at 0 and 4 dB. The measured levels and the
    // overall peak go back to zero, and the axis range follows the new top.
    meter.settings.setProperty(0, LevelMeter::kSystem14, true);
    EXPECT_EQ(meter.getMode(), LevelMeter::kSystem14);
    EXPECT_FLOAT_EQ(meter.getScaleTop(), 14.0f);
    EXPECT_FLOAT_EQ(meter.getScaleBottom(), -100.0f);
    EXPECT_FLOAT_EQ(meter.getLowerZoneLevel(), 0.0f);
    EXPECT_FLOAT_EQ(meter.getUpperZoneLevel(), 4.0f);
    EXPECT_FLOAT_EQ(meter.getOverallPeak(), 0.0f);
    EXPECT_EQ(meter.getPeakLevels(), std::vector<float>(2, 0.0f));
    EXPECT_EQ(meter.getAxis().getValueRange(), (zolt::types::Range<double> { -100.0, 14.0 }));
}

TEST_F(LevelMeterSettingsTest, TheMeasurementModeChoosesTheOversampling)
{
    meter.setSize(200, 400);
    // Sample peak measures at the sample rate, and true peak oversamples four times. The readout's
    // label names the mode in use.
    meter.settings.setProperty(1, LevelMeter::samplePeak, true);
    EXPECT_EQ(meter.getOversamplingFactor(), 1);
    EXPECT_TRUE(meter.getTotalReadoutText().startsWith("Peak: "));

    meter.settings.setProperty(1, LevelMeter::truePeak, true);
    EXPECT_EQ(meter.getOversamplingFactor(), 4);
    EXPECT_TRUE(meter.getTotalReadoutText().startsWith("True peak: "));
}

TEST_F(LevelMeterSettingsTest, TheAxisMarkersFollowAChangedCompressionAtOnce)
{
    // Without compression the scale is linear from -100 to 0: -50 sits in the middle.
    meter.settings.setProperty(5, 1, true);
    // Starts outside 0 to 1, so a missing "-50" marker fails the comparison below.
    float position = -1.0f;
    for (const auto& marker : meter.getAxis().getMarkers())
        if (marker.text == "-50")
            position = marker.position;
    // The marker's position must match the scale mapping under the factor just applied, with no
    // other refresh in between.
    EXPECT_NEAR(position, meter.getScalePosition(zolt::MathEx::fromDecibel(-50.0f)), 1e-6f);
    // With the linear scale, -50 dB lies at the middle, 0.5, well above this bound.
    EXPECT_GT(position, 0.3f);
}
} // namespace
