#pragma once

#include "engine/SampleRateConversion.h"
#include "foundation/LevelMeterModes.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/BaseAnalyzer.h"
#include "ui/widgets/BaseTheme.h"

#include <list>
#include <memory>
#include <mutex>
#include <vector>

// The output level meter of the editors. Every 20 ms of audio it measures, per channel, the peak of the
// absolute sample values (as they are, or on a four times oversampled copy for true peak), the RMS level
// scaled by sqrt 2 (a full-scale sine reads 1), and the largest block peak within the hold time; over all
// channels it keeps the largest peak since the last reset. Peak and RMS fall back at the release rate in dB
// per second. The minimum-level scale measures the smallest absolute sample value instead, with the
// ballistics mirrored.
//
// It shows the levels as vertical or horizontal bars (whichever fits the component's shape) on a scale of
// two linear-in-dB segments, with warning and over zones, held-peak and RMS lines, over indicators, readouts
// and an Axis; the compact view shows the bars only.
//
// Levels are linear amplitudes (1 = digital full scale); the scale members are decibels on the meter's
// scale, whose top is digital full scale.
class LevelMeter : public BaseAnalyzer, public LevelMeterModes
{
public:
    enum ViewMode : int
    {
        fullView = 0,
        compactView = 1
    };

    // Ids of the settings in `settings`.
    enum SettingId : int
    {
        meterScalePropertyId = 0,
        measurementModePropertyId = 1,
        peakHoldTimePropertyId = 2,
        dropRatePropertyId = 3,
        midLevelPropertyId = 4,
        lowLevelScalePropertyId = 5
    };

    LevelMeter();
    ~LevelMeter() override;

    // Seconds for which the largest block peak is held; taken as it is, from the next chunk on.
    void setPeakHoldTime(float seconds);
    // 1 measures sample peaks; 2 or more oversample by that factor (4 for true peak). Clears the hold history.
    void setOversamplingFactor(int factor);
    // The scale of a mode, with the break point midLevel and the bottom given (both on the meter's scale).
    // Resets the measurement.
    void setLevelMeterMode(LevelMeterMode newMode, float midLevel, float bottom);
    void setViewMode(ViewMode newViewMode);
    // Places bars, indicators, readouts, the axis and the settings button for the size, view and format.
    void updateLayout();
    // Gives the axis the scale's range and markers.
    void updateAxis();

    void setFormat(const AudioFormat& newFormat) override;
    // Clears the levels, the hold history and the overall peak.
    void reset() override;
    // A transport that starts running clears the overall peak.
    void playbackStateChanged(PlaybackState previous, PlaybackState current) override;
    bool analyze(const Signal32& chunk, std::int64_t chunkPosition) override;
    bool hasSettings() override;
    RepresentationList getSettingsRepresentations() override;
    void settingsChanged() override;
    void resized() override;
    void colourChanged() override;
    void paint(juce::Graphics& g) override;

    // The held level of a channel on the meter's scale, and the largest peak since the reset in dBFS, as
    // the readouts show them; the total readout is labelled when its row is wide enough.
    juce::String getReadoutText(std::size_t channel) const;
    juce::String getTotalReadoutText() const;
    // The position (0 at the bottom of a bar, 1 at its top) of a linear level on the current scale.
    float getScalePosition(float level) const;
    bool hasVerticalBars() const { return getWidth() <= getHeight(); }

    const std::vector<float>& getRmsLevels() const { return rmsLevels; }
    const std::vector<float>& getPeakLevels() const { return peakLevels; }
    const std::vector<float>& getHeldLevels() const { return heldLevels; }
    float getOverallPeak() const { return overallPeak; }
    std::size_t getPeakHistorySize() const { return peakHistory.size(); }
    LevelMeterMode getMode() const { return mode; }
    ViewMode getViewMode() const { return viewMode; }
    float getScaleTop() const { return scaleTop; }
    float getScaleMid() const { return scaleMid; }
    float getScaleBottom() const { return scaleBottom; }
    float getLowerZoneLevel() const { return lowerZoneLevel; }
    float getUpperZoneLevel() const { return upperZoneLevel; }
    float getLowLevelScale() const { return lowLevelScale; }
    float getDropRate() const { return dropRate; }
    float getPeakHoldTime() const { return peakHoldTime; }
    int getOversamplingFactor() const { return oversamplingFactor; }
    const std::vector<juce::Rectangle<int>>& getBarBounds() const { return barBounds; }
    const std::vector<juce::Rectangle<int>>& getIndicatorBounds() const { return indicatorBounds; }
    const std::vector<juce::Rectangle<int>>& getReadoutBounds() const { return readoutBounds; }
    juce::Rectangle<int> getTotalReadoutBounds() const { return totalReadoutBounds; }
    Axis& getAxis() { return *axis; }
    zolt::audio::SampleRateConversion& getOversampler() { return oversampler; }

private:
    // nonFinite: per channel, whether the chunk held samples that are not finite (measured as silence).
    void prepareAnalysis(const Signal32& x, const std::vector<bool>& nonFinite);
    void configureOversampler();
    // The scale members of a known mode; other modes keep them and only limit the mid level again.
    void applyScaleMode(LevelMeterMode newMode, float midLevel, float bottom);
    void paintBar(juce::Graphics& g, std::size_t channel);
    void paintReadouts(juce::Graphics& g);

    float dropRate = 48.0f;
    float lowLevelScale = 0.25f;
    float scaleTop = 0.0f;
    float scaleMid = -100.0f;
    float scaleBottom = -100.0f;
    float lowerZoneLevel = -14.0f;
    float upperZoneLevel = -10.0f;
    int axisSpace = 0;
    int meterMargin = 0;
    std::mutex meterLock;
    LevelMeterMode mode = digitalFullScale;
    ViewMode viewMode = fullView;
    std::vector<float> rmsLevels;
    std::vector<float> peakLevels;
    std::vector<float> heldLevels;
    // The block peaks of the recent chunks, oldest first.
    std::list<std::vector<float>> peakHistory;
    float overallPeak = 0.0f;
    float peakHoldTime = 3.0f;
    int oversamplingFactor = 4;
    zolt::audio::SampleRateConversion oversampler;
    std::vector<juce::Rectangle<int>> barBounds;
    std::vector<juce::Rectangle<int>> indicatorBounds;
    std::vector<juce::Rectangle<int>> readoutBounds;
    juce::Rectangle<int> totalReadoutBounds;
    std::unique_ptr<Axis> axis;
    juce::Colour backgroundColour;
    juce::Colour trackColour;
    juce::Colour warningColour;
    juce::Colour overColour;
    juce::Colour normalColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LevelMeter)
};
