// The level meter's user settings: the rows of its settings dialog and how the stored values become the
// working state.

#include "ui/widgets/LevelMeter.h"

#include "foundation/Localization.h"

#include <algorithm>
#include <cmath>

namespace
{
// The choice rows take std::string captions, so JUCE's translated text is converted.
std::string translateChoice(const char* text)
{
    return juce::translate(text).toStdString();
}

// The dialog stores text that is not a number as 0; a typed "nan" counts as such text too.
float numberOrZero(float value)
{
    return std::isnan(value) ? 0.0f : value;
}
} // namespace

// The row order follows SettingId. The scale choices offer only the four full-scale and K-System
// modes, so the minimum-level scale cannot be picked here; the presets are values offered for the
// text fields.
LevelMeter::RepresentationList LevelMeter::getSettingsRepresentations()
{
    using zolt::localization::translate;
    using Presets = std::list<std::string>;
    RepresentationList rows;
    rows.push_back(std::make_shared<zolt::MultipleChoiceRepresentation<LevelMeterMode>>(
        meterScalePropertyId, translate("Meter scales"),
        std::vector<std::tuple<LevelMeterMode, std::string>> {
            { digitalFullScale, translateChoice("Digital full-scale") },
            { kSystem20, translateChoice("K-20 (K-System large theater)") },
            { kSystem14, translateChoice("K-14 (K-System home theater)") },
            { kSystem12, translateChoice("K-12 (K-System broadcast)") } }));
    rows.push_back(std::make_shared<zolt::MultipleChoiceRepresentation<MeasurementMode>>(
        measurementModePropertyId, translate("Measurement mode"),
        std::vector<std::tuple<MeasurementMode, std::string>> { { samplePeak, translateChoice("Sample peak") },
                                                                { truePeak, translateChoice("True peak") } }));
    rows.push_back(std::make_shared<zolt::TextEditorRepresentation>(peakHoldTimePropertyId, translate("Peak hold time (s)"),
                                                                    Presets { "3", "5", "10", "30", "60" }));
    rows.push_back(std::make_shared<zolt::TextEditorRepresentation>(dropRatePropertyId, translate("Level drop rate (dB/s)"),
                                                                    Presets { "24", "48", "72", "96" }));
    rows.push_back(std::make_shared<zolt::TextEditorRepresentation>(
        midLevelPropertyId, translate("Level Scale Threshold (dB)"),
        Presets { "-16", "-20", "-24", "-28", "-32", "-36", "-40", "-48" }));
    rows.push_back(std::make_shared<zolt::TextEditorRepresentation>(
        lowLevelScalePropertyId, translate("Downscaling factor for low levels"), Presets { "1", "2", "4", "6", "8" }));
    return rows;
}

void LevelMeter::settingsChanged()
{
    // A negative drop rate becomes 0, and the hold time is kept within 0 to 60 seconds.
    dropRate = std::max(numberOrZero(settings.getProperty(dropRatePropertyId, 48.0f)), 0.0f);
    peakHoldTime = std::clamp(numberOrZero(settings.getProperty(peakHoldTimePropertyId, 3.0f)), 0.0f, 60.0f);
    // Any stored measurement mode other than truePeak measures sample peaks, with no oversampling.
    setOversamplingFactor(settings.getProperty(measurementModePropertyId, truePeak) == truePeak ? 4 : 1);

    // The compression below the mid level shapes the axis markers too: it is taken before they are made.
    const int factor = settings.getProperty(lowLevelScalePropertyId, 1);
    // The stored factor becomes a fraction: 4 gives 0.25, and values outside 1 to 64 are clamped
    // first.
    lowLevelScale = 1.0f / float(std::clamp(factor, 1, 64));

    const float midLevel = numberOrZero(settings.getProperty(midLevelPropertyId, -20.0f));
    // The bottom is always -100 on the meter's scale; updateAxis and reset follow in the same
    // order as in setLevelMeterMode.
    applyScaleMode(settings.getProperty(meterScalePropertyId, digitalFullScale), midLevel, -100.0f);
    updateAxis();
    reset();
}
