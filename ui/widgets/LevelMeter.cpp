// The level meter's construction and measurement; its scale, layout and painting are in
// LevelMeterDisplay.cpp, its settings in LevelMeterSettings.cpp.

#include "ui/widgets/LevelMeter.h"

#include "foundation/signals/MathEx.h"

#include <algorithm>
#include <cmath>

namespace
{
// sqrt 2 as the meter has always used it: a full-scale sine's RMS level reads 1.
constexpr float rmsToSinePeak = 1.4142135f;
// A sample that is NaN or infinite counts as a peak 6 dB over full scale: the meter shows it as over, and
// falls back from it at its release rate once finite samples come again.
constexpr float nonFiniteLevel = 2.0f;

// The chunk itself when all its samples are finite; otherwise a copy with 0 for each sample that is not, and
// nonFinite true for the channels that held one.
zolt::audio::Signal32 withoutNonFiniteSamples(const zolt::audio::Signal32& chunk, std::vector<bool>& nonFinite)
{
    nonFinite.assign(std::size_t(std::max(chunk.getNumChannels(), 0)), false);
    zolt::audio::Signal32 finite = chunk;
    for (int c = 0; c < chunk.getNumChannels(); ++c)
    {
        const float* samples = chunk.getReadPointer(c);
        for (int i = 0; i < chunk.getNumSamples(); ++i)
        {
            if (std::isfinite(samples[i]))
                continue;
            nonFinite[std::size_t(c)] = true;
            finite.getWritePointer(c)[i] = 0.0f; // the first write copies the chunk
        }
    }
    return finite;
}
} // namespace

LevelMeter::LevelMeter()
{
    dockName = "Level Meter";
    setName(juce::translate("Level Meter"));

    settings.setProperty(meterScalePropertyId, digitalFullScale, false);
    settings.setProperty(measurementModePropertyId, truePeak, false);
    settings.setProperty(peakHoldTimePropertyId, 3.0f, false);
    settings.setProperty(dropRatePropertyId, 48.0f, false);
    settings.setProperty(midLevelPropertyId, -20.0f, false);
    settings.setProperty(lowLevelScalePropertyId, 4, false);
    persistentKeys = { { meterScalePropertyId, "METERSCALE-ID" },   { measurementModePropertyId, "MEASUREMENT-MODE" },
                       { peakHoldTimePropertyId, "PEAKHOLDTIME" },  { dropRatePropertyId, "DROPRATE" },
                       { midLevelPropertyId, "MIDLEVEL" },          { lowLevelScalePropertyId, "LOWLEVELSCALE" } };

    axis = std::make_unique<Axis>();
    addAndMakeVisible(*axis);

    updateAxis();
    reset();
    updateLayout();
    colourChanged();
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::setPeakHoldTime(float seconds)
{
    peakHoldTime = seconds;
}

void LevelMeter::setOversamplingFactor(int factor)
{
    std::lock_guard<std::mutex> guard(meterLock);
    oversamplingFactor = factor;
    peakHistory.clear();
    if (factor >= 2 && format.getNumChannels() > 0 && format.sampleRate > 0.0)
        configureOversampler();
}

void LevelMeter::configureOversampler()
{
    auto oversampled = format;
    oversampled.sampleRate *= double(oversamplingFactor);
    oversampler.setFormat(format, oversampled);
}

void LevelMeter::setFormat(const AudioFormat& newFormat)
{
    BaseAnalyzer::setFormat(newFormat);
    updateLayout();
    if (oversamplingFactor >= 2)
    {
        configureOversampler();
        using Conversion = zolt::audio::SampleRateConversion;
        oversampler.setParameterValue(Conversion::linearInterpolationId, 0.0f, nullptr, true);
        oversampler.setParameterValue(Conversion::upSamplingFactorId, float(oversamplingFactor), nullptr, true);
        oversampler.setParameterValue(Conversion::cutOffScalingId, 100.0f, nullptr, true);
    }
    reset();
}

void LevelMeter::reset()
{
    BaseAnalyzer::reset();
    const auto n = std::size_t(format.getNumChannels());
    const float start = mode == minimumLevel ? 1.0f : 0.0f;
    rmsLevels.assign(n, start);
    peakLevels.assign(n, start);
    heldLevels.assign(n, start);
    peakHistory.clear();
    if (oversamplingFactor >= 2)
        oversampler.reset();
    overallPeak = 0.0f;
    repaint();
}

void LevelMeter::playbackStateChanged(PlaybackState, PlaybackState current)
{
    if (current != playbackRunning)
        return;
    overallPeak = 0.0f;
    repaint();
}

bool LevelMeter::hasSettings()
{
    return viewMode == fullView;
}

bool LevelMeter::analyze(const Signal32& chunk, std::int64_t)
{
    std::lock_guard<std::mutex> guard(meterLock);
    if (format.getNumChannels() == 0 || ! (format.sampleRate > 0.0))
        return false;

    // A sample that is not finite would stay in the oversampler's filter and in the levels for good.
    std::vector<bool> nonFinite;
    const Signal32 finite = withoutNonFiniteSamples(chunk, nonFinite);
    const Signal32 x = oversamplingFactor >= 2 ? oversampler.process(finite, false) : finite;
    // The oversampler hands out nothing until it holds more than its filter: such a chunk leaves the levels
    // as they are.
    if (x.hasStorage() && x.getNumChannels() > 0 && x.getNumSamples() > 0)
        prepareAnalysis(x, nonFinite);

    if (mode == minimumLevel)
        return true;
    const float largest = heldLevels.empty() ? 0.0f : *std::max_element(heldLevels.begin(), heldLevels.end());
    return double(largest) > 1e-10;
}

void LevelMeter::prepareAnalysis(const Signal32& x, const std::vector<bool>& nonFinite)
{
    const bool minima = mode == minimumLevel;
    const auto numChannels = std::size_t(x.getNumChannels());

    std::vector<float> rms = x.getRmsLevels();
    for (auto& level : rms)
        level *= rmsToSinePeak;
    const zolt::audio::RealSignal<float> magnitudes(Signal32::abs(x));
    std::vector<float> blockPeaks = minima ? magnitudes.getMinLevels() : magnitudes.getMaxLevels();
    // Not finite samples read as over full scale where the meter shows peaks; finite ones too large for the
    // arithmetic (whose squares or oversampled values overflow) read as such, or at their peak.
    for (std::size_t c = 0; c < numChannels; ++c)
    {
        const bool over = ! minima && c < nonFinite.size() && nonFinite[c];
        if (over || ! std::isfinite(blockPeaks[c]))
            blockPeaks[c] = std::max(std::isfinite(blockPeaks[c]) ? blockPeaks[c] : 0.0f, nonFiniteLevel);
        if (! std::isfinite(rms[c]))
            rms[c] = blockPeaks[c];
    }

    overallPeak = std::max(overallPeak, *std::max_element(blockPeaks.begin(), blockPeaks.end()));

    rmsLevels.resize(numChannels, 0.0f);
    peakLevels.resize(numChannels, 0.0f);

    // The share of the old level that stays after this chunk: after silence a level falls by exactly
    // dropRate dB per second of audio, oversampled or not.
    const float duration = float(double(oversamplingFactor) * format.sampleRate);
    const float keep = zolt::MathEx::fromDecibel(-float(x.getNumSamples()) * dropRate / duration);
    auto follow = [&](float& level, float value) {
        const bool jump = minima ? value < level : level < value;
        level = jump ? value : (1.0f - keep) * value + keep * level;
    };
    for (std::size_t c = 0; c < numChannels; ++c)
    {
        follow(peakLevels[c], blockPeaks[c]);
        follow(rmsLevels[c], rms[c]);
    }

    // The history spans the hold time; a hold time that is negative or not a number holds nothing.
    peakHistory.push_back(blockPeaks);
    while (! peakHistory.empty()
           && ! (double(peakHistory.size()) * double(chunkSize) / format.sampleRate <= double(peakHoldTime)))
        peakHistory.pop_front();

    heldLevels = blockPeaks;
    const auto numHeld = std::min(heldLevels.size(), std::size_t(format.getNumChannels()));
    for (const auto& entry : peakHistory)
        for (std::size_t c = 0; c < std::min(numHeld, entry.size()); ++c)
            heldLevels[c] = minima ? std::min(entry[c], heldLevels[c]) : std::max(entry[c], heldLevels[c]);
}
