// The level meter's scale, axis, layout and painting.

#include "ui/widgets/LevelMeter.h"

#include "foundation/signals/MathEx.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The scale values that may carry a marker, from the bottom up.
constexpr int markerValues[] = { -100, -90, -80, -70, -60, -50, -40, -30, -20, -18, -16, -14, -12, -10, -8,
                                 -6,   -4,  -2,  0,   2,   4,   6,   8,   10,  12,  14,  16,  18,  20 };
// Readouts at or below this many decibels show minus infinity.
constexpr float lowestReadout = -192.0f;
// A total readout row wider than this shows its label before the number.
constexpr int labelledReadoutWidth = 96;

// A value that is not a number fails the comparison and gets the same text as values below
// lowestReadout, so a NaN level never prints as digits.
juce::String formatReadout(float decibels)
{
    if (decibels >= lowestReadout)
        return juce::String::formatted("%.2f", double(decibels));
    return juce::String::fromUTF8("-\xe2\x88\x9e");
}
} // namespace

//==================================================================================================
// Scale

void LevelMeter::setLevelMeterMode(LevelMeterMode newMode, float midLevel, float bottom)
{
    // The scale is set first so that updateAxis places the markers on the new range, and reset
    // then drops levels and the overall peak measured under the old scale.
    applyScaleMode(newMode, midLevel, bottom);
    updateAxis();
    reset();
}

// Example: kSystem14 with midLevel -20 and bottom -100 gives top 14, zones 0 and 4, bottom -100
// and mid -20; with K-12 and midLevel 30, mid is limited to the top, 12. The minimum-level scale
// puts both zones at the bottom.
void LevelMeter::applyScaleMode(LevelMeterMode newMode, float midLevel, float bottom)
{
    mode = newMode;
    switch (newMode)
    {
        case digitalFullScale:
            scaleTop = 0.0f;
            lowerZoneLevel = -14.0f;
            upperZoneLevel = -10.0f;
            break;
        case kSystem20:
        case kSystem14:
        case kSystem12:
            scaleTop = newMode == kSystem20 ? 20.0f : newMode == kSystem14 ? 14.0f : 12.0f;
            lowerZoneLevel = 0.0f;
            upperZoneLevel = 4.0f;
            break;
        case minimumLevel:
            scaleTop = 0.0f;
            lowerZoneLevel = bottom;
            upperZoneLevel = bottom;
            break;
        default:
            // Unknown modes keep top, bottom and zones; a mid below the bottom moves up to it, one
            // above the top comes down to it.
            scaleMid = scaleMid < scaleBottom ? scaleBottom : std::min(scaleMid, scaleTop);
            return;
    }
    scaleBottom = bottom;
    // A mid level that is not a number sits at the bottom, like one below it.
    scaleMid = ! (midLevel >= bottom) ? bottom : std::min(midLevel, scaleTop);
}

// The scale has two linear-in-dB segments, the part below mid shrunk by lowLevelScale. Example:
// top 0, mid -20, bottom -100, k 0.25 gives length 80 * 0.25 + 20 = 40. A level of 0.1 (-20 dB)
// gives 80 * 0.25 / 40 = 0.5, and full scale gives (20 + 20) / 40 = 1. The result is not clamped
// to 0..1.
float LevelMeter::getScalePosition(float level) const
{
    const float top = scaleTop, mid = scaleMid, bottom = scaleBottom, k = lowLevelScale;
    const float length = (mid - bottom) * k + (top - mid);
    // A scale without length (bottom at or above the top) shows digital full scale or nothing.
    if (! (length > 0.0f))
        return level >= 1.0f ? 1.0f : 0.0f;
    // The level is converted to dB and moved up by top, so on K-14 full scale lands on 14, the
    // scale's top.
    const float v = zolt::MathEx::toDecibel(std::max(level, 0.0f), bottom - top) + top;
    if (v <= mid)
        return (v - bottom) * k / length;
    return ((v - mid) + (mid - bottom) * k) / length;
}

// Only markerValues between bottom and top become markers. Each value is turned back into a linear
// level relative to the top, so getScalePosition puts it where that scale value lies; on K-14,
// marker 0 is the level 14 dB below full scale. This uses lowLevelScale, so that must already be
// set.
void LevelMeter::updateAxis()
{
    axis->setValueRange({ double(scaleBottom), double(scaleTop) });
    std::list<Axis::Marker> markers;
    for (const int value : markerValues)
        if (float(value) >= scaleBottom && float(value) <= scaleTop)
            markers.push_back({ juce::String(value), getScalePosition(zolt::MathEx::fromDecibel(float(value) - scaleTop)) });
    axis->setCustomMarkers(markers);
}

//==================================================================================================
// Layout

void LevelMeter::setViewMode(ViewMode newViewMode)
{
    viewMode = newViewMode;
    updateLayout();
}

void LevelMeter::resized()
{
    BaseAnalyzer::resized();
    updateLayout();
}

// A zero or negative size leaves the previous bounds. columns is at least 1 so the divisions below
// cannot be by zero when there are no channels. Compact view drops readouts, indicators and axis
// and keeps 1 px margins.
void LevelMeter::updateLayout()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    const int n = format.getNumChannels();
    const int columns = std::max(n, 1);
    const bool full = viewMode == fullView;
    const bool vertical = hasVerticalBars();
    // Readout thickness, space between the bars' ends and the indicators, gap between horizontal bars.
    const int readoutSize = full ? (vertical ? 18 : 36) : 0;
    const int indicatorSpace = full ? 8 : 0;
    const int barGap = full ? 8 : 1;
    const int indicatorSize = indicatorSpace > 0 ? indicatorSpace - 4 : 0;
    axisSpace = full ? (vertical ? 30 : 18) : 0;
    meterMargin = full ? 12 : 1;

    // The total readout is an 18 px row at the bottom, from the axis column to the right edge; min
    // and abs keep its x and width from going negative on very narrow meters.
    totalReadoutBounds = full ? juce::Rectangle<int>(std::min(axisSpace, width), height - 18,
                                                     std::abs(width - axisSpace), 18)
                              : juce::Rectangle<int>();
    barBounds.resize(std::size_t(n));
    indicatorBounds.resize(std::size_t(n));
    readoutBounds.resize(std::size_t(n));

    if (vertical)
    {
        // Example, full view, 200 x 300, two channels: columnWidth (200 - 30 - 12) / 2 = 79, bars
        // at x 42 and 121, 67 wide. Each bar starts at y 20 and is 300 - 18 - 24 - 16 = 242 high.
        // The indicator is a 4 px strip at y 12 above it, and the readout sits under it, 3 px
        // wider on each side.
        const int columnWidth = (width - axisSpace - meterMargin) / columns;
        for (std::size_t i = 0; i < std::size_t(n); ++i)
        {
            const juce::Rectangle<int> bar(axisSpace + meterMargin + int(i) * columnWidth, meterMargin + indicatorSpace,
                                           std::max(columnWidth - meterMargin, 1),
                                           height - readoutSize - 2 * meterMargin - 2 * indicatorSpace);
            barBounds[i] = bar;
            indicatorBounds[i] = { bar.getX(), meterMargin, bar.getWidth(), indicatorSize };
            readoutBounds[i] = { bar.getX() - 3, bar.getBottom(), bar.getWidth() + 6, readoutSize };
        }
        axis->setBounds(meterMargin, indicatorSpace, axisSpace, height - readoutSize - 2 * indicatorSpace);
    }
    else
    {
        // Bars run from the readout column to 20 px before the right edge: they end at width - 20,
        // and the indicator starts 4 px further, at width - 16. The thickness is shared out among
        // the channels after the gaps between bars.
        const int length = width - indicatorSpace - readoutSize - 2 * meterMargin;
        const int thickness = (height - indicatorSpace - axisSpace - 2 * meterMargin - (n - 1) * barGap) / columns;
        for (std::size_t i = 0; i < std::size_t(n); ++i)
        {
            const juce::Rectangle<int> bar(meterMargin + readoutSize, meterMargin + int(i) * (thickness + barGap), length,
                                           std::max(thickness, 1));
            barBounds[i] = bar;
            indicatorBounds[i] = { width + 4 - indicatorSpace - meterMargin, bar.getY(), indicatorSize, bar.getHeight() };
            readoutBounds[i] = { meterMargin, bar.getY(), std::max(readoutSize - 4, 0), bar.getHeight() };
        }
        axis->setBounds(readoutSize, height - indicatorSpace - meterMargin - axisSpace, length + 2 * meterMargin,
                        axisSpace);
    }
    // The axis and the settings button show only in the full view; the axis goes left of vertical
    // bars and under horizontal ones.
    axis->setVisible(full);
    settingsButton->setVisible(full);
    axis->setPlacement(vertical ? axisLeft : axisBottom);
    axis->setMargin(meterMargin + 1);
}

//==================================================================================================
// Painting

void LevelMeter::colourChanged()
{
    backgroundColour = findColour(BaseTheme::meterBackgroundColourId, false);
    // The track colour is the background made opaque and brightened, so it differs from the
    // background even when the background is translucent.
    trackColour = backgroundColour.withAlpha(1.0f).brighter(0.2f);
    warningColour = findColour(BaseTheme::meterWarningColourId, false);
    overColour = findColour(BaseTheme::meterOverColourId, false);
    normalColour = findColour(BaseTheme::meterNormalColourId, false);
}

void LevelMeter::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    const std::size_t bars = barBounds.size();
    // Levels measured on another channel count than the format's have no bars to go to.
    if (peakLevels.size() != bars || rmsLevels.size() != bars || heldLevels.size() != bars)
        return;
    for (std::size_t i = 0; i < bars; ++i)
        paintBar(g, i);
    paintReadouts(g);
}

// Offsets grow toward lower levels on vertical bars and toward higher levels on horizontal ones.
// Example: digital full scale with mid -20, bottom -100, k 0.25 and a 242 px vertical bar puts
// zone1 (-14 dB) at offset 84 and zone2 (-10 dB) at 60. A -6 dB peak at 36 fills normal from 84 to
// 242, warning from 60 to 84 and over from 36 to 60.
void LevelMeter::paintBar(juce::Graphics& g, std::size_t channel)
{
    const auto bar = barBounds[channel];
    if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
        return;
    g.setColour(trackColour);
    g.fillRect(bar);

    const int x = bar.getX(), y = bar.getY(), w = bar.getWidth(), h = bar.getHeight();
    const bool vertical = hasVerticalBars();
    const bool minima = mode == minimumLevel;
    // Offsets along the bar: from its top on vertical bars, from its left end on horizontal ones.
    auto offset = [&](float level) {
        const float p = getScalePosition(level);
        return vertical ? int((1.0f - p) * float(h)) : int(p * float(w));
    };
    const int zone2 = offset(zolt::MathEx::fromDecibel(upperZoneLevel - scaleTop));
    const int zone1 = offset(zolt::MathEx::fromDecibel(lowerZoneLevel - scaleTop));
    const int peak = offset(peakLevels[channel]);
    const int held = offset(heldLevels[channel]);
    const int rms = offset(rmsLevels[channel]);

    // A segment between two offsets; nothing when its end is not beyond its start.
    auto segment = [&](juce::Colour colour, int from, int to) {
        if (to <= from)
            return;
        g.setColour(colour);
        if (vertical)
            g.fillRect(x, y + from, w, to - from);
        else
            g.fillRect(x + from, y, to - from, h);
    };
    // A 2 px line; its offset is clamped at the bar's top on vertical bars and at the bar's end on
    // horizontal ones.
    auto line = [&](juce::Colour colour, int at) {
        g.setColour(colour);
        if (vertical)
            g.fillRect(x, y + std::max(at, 0), w, 2);
        else
            g.fillRect(x + std::min(at, w), y, 2, h);
    };

    juce::Colour heldColour = overColour;
    // The minimum-level scale fills one over-coloured segment from the top or left end to the peak
    // offset, and keeps the over colour for its held line.
    if (minima)
    {
        segment(overColour, 0, peak);
    }
    else if (vertical)
    {
        segment(normalColour, std::max(peak, zone1), h);
        if (peak < zone1)
            segment(warningColour, std::max(peak, zone2), zone1);
        if (zone2 < zone1)
            segment(overColour, std::max(peak, 0), zone2);
        // The held line takes the colour of the zone it falls in.
        heldColour = held < zone2 ? overColour : held < zone1 ? warningColour : normalColour;
    }
    else
    {
        segment(normalColour, 0, std::min(peak, zone1));
        if (zone1 < peak)
            segment(warningColour, zone1, std::min(peak, zone2));
        if (zone2 > zone1)
            segment(overColour, zone2, std::min(peak, w));
        heldColour = held > zone2 ? overColour : held > zone1 ? warningColour : normalColour;
    }
    line(heldColour, held);
    // The RMS line is drawn last, so it shows when it meets the held line.
    line(juce::Colours::white, rms);

    if (! minima)
    {
        // The over indicator lights while the held level is at or above digital full scale; the
        // minimum-level scale has none.
        g.setColour(heldLevels[channel] >= 1.0f ? overColour : trackColour);
        g.fillRect(indicatorBounds[channel]);
    }

    // The readout turns to the over colour from 0 on the meter's scale up.
    g.setColour(heldLevels[channel] >= zolt::MathEx::fromDecibel(-scaleTop) ? overColour : juce::Colours::white);
    g.drawText(getReadoutText(channel), readoutBounds[channel],
               vertical ? juce::Justification::centredBottom : juce::Justification::centredRight, false);
}

void LevelMeter::paintReadouts(juce::Graphics& g)
{
    g.setColour(zolt::MathEx::toDecibel(overallPeak) >= scaleTop ? overColour : juce::Colours::white);
    // The label and number may not fit the row, so JUCE shortens the text with an ellipsis.
    g.drawText(getTotalReadoutText(), totalReadoutBounds, juce::Justification::centredTop, true);
}

// The readout is on the meter's scale, not in dBFS: on K-14 a held full-scale level reads 14.00. A
// channel without a level gives an empty string.
juce::String LevelMeter::getReadoutText(std::size_t channel) const
{
    if (channel >= heldLevels.size())
        return {};
    return formatReadout(zolt::MathEx::toDecibel(heldLevels[channel]) + scaleTop);
}

juce::String LevelMeter::getTotalReadoutText() const
{
    juce::String text;
    // Factors of 4 or more are labelled as true peak, so a factor of 2 still reads "Peak".
    if (totalReadoutBounds.getWidth() > labelledReadoutWidth)
        text = juce::translate(oversamplingFactor >= 4 ? "True peak" : "Peak") + ": ";
    return text + formatReadout(zolt::MathEx::toDecibel(overallPeak));
}
