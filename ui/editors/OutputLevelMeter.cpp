/*
 * Sets up an output meter and its scale as a pair: the scale's -60 to 0 dB range matches the -60
 * dB floor passed to the meter's full-scale mode, so the bar and the labels line up.
 */
#include "ui/editors/OutputLevelMeter.h"

#include "ui/widgets/BaseTheme.h"

void setUpOutputLevelMeter(LevelMeter& meter, Axis& scale, const zolt::audio::AudioFormat& outputFormat)
{
    scale.setValueRange({ -60.0, 0.0 });
    scale.setLabelText(juce::translate("Output level (dB)"));

    meter.setViewMode(LevelMeter::compactView);
    meter.setPeakHoldTime(5.0f);
    meter.setColour(BaseTheme::meterBackgroundColourId, juce::Colour(0x1000000a));
    meter.setFormat(outputFormat);
    meter.setLevelMeterMode(LevelMeter::digitalFullScale, -60.0f, -60.0f);
    meter.setOversamplingFactor(1);
}
