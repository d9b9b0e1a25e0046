// The equaliser editor's bands, their responses and curves, the grid and the Nyquist shading.

#include "ui/widgets/EqualizerCurveEditor.h"

#include "foundation/signals/Butterworth.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/BaseTheme.h"

#include <cmath>
#include <functional>
#include <list>

using zolt::audio::Butterworth;
using zolt::audio::Signal32;

namespace
{
using BandDefinition = EqualizerCurveEditor::BandDefinition;
using BandType = EqualizerCurveEditor::BandType;
using ChannelMode = EqualizerCurveEditor::ChannelMode;
using Source = EqualizerCurveEditor::ResponseCurveSource;

// Accepts only lowShelf (0) to tilt (7); none (8), negative values and any value above 8 count as
// switched off and bring no source curve into view.
bool isActiveType(int type)
{
    return type >= BandType::lowShelf && type <= BandType::tilt;
}

// The band's magnitude response at the frequencies, or, while it is listened to, the part of the spectrum it acts
// on: shelves and cuts show the complementary pass filter.
Signal32 getBandResponse(const std::vector<float>& frequencies, const BandDefinition& band)
{
    const float f = band.frequency;
    const float g = band.gain;
    const float bw = band.bandwidth;
    // The filter order is a float, so slopes that are not multiples of 6 give fractional orders:
    // 12 dB per octave gives 2, 18 gives 3, 9 gives 1.5.
    const float order = band.slope / 6.0f;
    const float s = band.secondLevel;
    const bool listen = band.listen;

    // While listening, low shelf and high shelf show the low-pass and high-pass over their own
    // region, cuts show the opposite pass filter (the part they remove), and band-stop shows its
    // band-pass; band-pass and tilt draw the same curve either way.
    switch (band.type)
    {
        case BandType::lowShelf:
            return listen ? Butterworth::evaluateLowPassFilter(frequencies, f, order, s)
                          : Butterworth::evaluateLowShelfFilter(frequencies, g, f, order, s);
        case BandType::peak:
            return listen ? Butterworth::evaluateBandPassFilter(frequencies, f, bw, order)
                          : Butterworth::evaluatePeakFilter(frequencies, g, f, bw, order);
        case BandType::highShelf:
            return listen ? Butterworth::evaluateHighPassFilter(frequencies, f, order, s)
                          : Butterworth::evaluateHighShelfFilter(frequencies, g, f, order, s);
        case BandType::highPass:
            return listen ? Butterworth::evaluateLowPassFilter(frequencies, f, order, s)
                          : Butterworth::evaluateHighPassFilter(frequencies, f, order, s);
        case BandType::bandStop:
            return listen ? Butterworth::evaluateBandPassFilter(frequencies, f, bw, order)
                          : Butterworth::evaluateBandStopFilter(frequencies, f, bw, order);
        case BandType::bandPass:
            return Butterworth::evaluateBandPassFilter(frequencies, f, bw, order);
        case BandType::lowPass:
            return listen ? Butterworth::evaluateHighPassFilter(frequencies, f, order, s)
                          : Butterworth::evaluateLowPassFilter(frequencies, f, order, s);
        case BandType::tilt:
            return Butterworth::evaluateTiltFilter(frequencies, g, f, order);
        default:
            // Covers none and unknown types with a flat unity response, one sample per frequency,
            // so such a band leaves a product unchanged and adds 0.5 (1 - 1) = 0 to a sum.
            return Signal32(1, static_cast<int>(frequencies.size()), 1.0f);
    }
}

// How a band of a channel mode enters a source's combined response: multiplied, added as 0.5 (H - 1), or not.
enum class Entry
{
    multiply,
    add,
    skip
};

Entry getEntry(int channelMode, int source)
{
    // Rows are channel modes and columns are sources, in the ResponseCurveSource order. For
    // example, a mid band with H = 2 at a frequency multiplies the mid curve by 2, adds 0.5 to the
    // left and right curves and leaves the side curve alone.
    static constexpr Entry table[5][4] = {
        // left, right, side, mid
        { Entry::multiply, Entry::multiply, Entry::multiply, Entry::multiply }, // stereo
        { Entry::add, Entry::add, Entry::skip, Entry::multiply },               // mid
        { Entry::add, Entry::add, Entry::multiply, Entry::skip },               // side
        { Entry::multiply, Entry::skip, Entry::add, Entry::add },               // left
        { Entry::skip, Entry::multiply, Entry::add, Entry::add },               // right
    };
    // An out-of-range channel mode gives skip instead of reading outside the table; the source
    // index is not checked, and callers pass 0 to 3.
    if (channelMode < ChannelMode::stereo || channelMode > ChannelMode::right)
        return Entry::skip;
    return table[channelMode][source];
}

// The sources whose curves a band of a channel mode brings into view.
void markSourcesInUse(int channelMode, std::vector<bool>& sourcesInUse)
{
    // Stereo bands mark nothing here; updateCurves always marks mid itself, so stereo bands still
    // appear in the mid curve.
    switch (channelMode)
    {
        case ChannelMode::mid:
            sourcesInUse[Source::mid] = true;
            break;
        case ChannelMode::side:
            sourcesInUse[Source::side] = true;
            sourcesInUse[Source::mid] = true;
            break;
        case ChannelMode::left:
        case ChannelMode::right:
            sourcesInUse[Source::left] = true;
            sourcesInUse[Source::right] = true;
            break;
        default:
            break;
    }
}

// Markers at every step from the bottom (0) to the top (1) of a range, labelled with whole values of the range.
void setRangeMarkers(Axis& axis, const zolt::types::Range<float>& range, float step)
{
    std::list<Axis::Marker> markers;
    // The step is rounded to a marker count, so 1/6 gives 7 markers at 0, 1/6 ... 1. Labels are
    // rounded to whole values: for a range of -10 to 10 at twelfths, the second label is -8.33,
    // shown as -8.
    const int count = juce::roundToInt(1.0f / step);
    for (int i = 0; i <= count; ++i)
    {
        const float position = static_cast<float>(i) * step;
        markers.push_back({ juce::String(juce::roundToInt(range.getStart() + range.getLength() * position)), position });
    }
    axis.setCustomMarkers(markers);
}

juce::Array<juce::Point<float>> toCurvePoints(const float* magnitudes, int count,
                                              const std::function<float(float)>& toY)
{
    juce::Array<juce::Point<float>> points;
    points.ensureStorageAllocated(count);
    for (int i = 0; i < count; ++i)
        points.add({ static_cast<float>(i) / static_cast<float>(count), toY(20.0f * std::log10(magnitudes[i])) });
    return points;
}
} // namespace

bool EqualizerCurveEditor::BandDefinition::operator==(const BandDefinition& other) const
{
    // Every field takes part, and floats are compared exactly, so any change of a value counts as
    // a new band in setBand.
    return type == other.type && frequency == other.frequency && gain == other.gain && bandwidth == other.bandwidth
           && slope == other.slope && secondLevel == other.secondLevel && colour == other.colour
           && channelMode == other.channelMode && fixedSlope == other.fixedSlope && listen == other.listen
           && bypass == other.bypass;
}

// Default no-op bodies, so listeners need to override only the pure virtual methods.
void EqualizerCurveEditor::Listener::activeBandChanged(EqualizerCurveEditor*, int) {}
void EqualizerCurveEditor::Listener::newBandRequest(EqualizerCurveEditor*, float, float) {}
void EqualizerCurveEditor::Listener::bandModeChanged(EqualizerCurveEditor*, bool, bool) {}

EqualizerCurveEditor::EqualizerCurveEditor()
{
    // The grid is built here so that it exists before any range is set.
    updateGrid();
}

EqualizerCurveEditor::~EqualizerCurveEditor() = default;

float EqualizerCurveEditor::toX(float frequency) const
{
    // A logarithmic map from the range start (0) to its end (1): with 20 to 20000 Hz, 1000 Hz
    // gives log10(50) / 3 ≈ 0.566. Frequencies of 0 or below have no finite position.
    return std::log10(frequency / frequencyRange.getStart())
           / std::log10(frequencyRange.getEnd() / frequencyRange.getStart());
}

float EqualizerCurveEditor::toFrequency(float x) const
{
    // The inverse of toX: with 20 to 20000 Hz, x = 0.5 gives 20 · 10^1.5 ≈ 632 Hz.
    return frequencyRange.getStart()
           * std::pow(10.0f, x * std::log10(frequencyRange.getEnd() / frequencyRange.getStart()));
}

float EqualizerCurveEditor::toY(float gain) const
{
    // A linear map; with -10 to 10 dB, 5 dB gives 0.75 and 0 dB gives 0.5.
    return (gain - gainRange.getStart()) / gainRange.getLength();
}

float EqualizerCurveEditor::toGain(float y) const
{
    return gainRange.getStart() + gainRange.getLength() * y;
}

void EqualizerCurveEditor::setBand(int id, const BandDefinition& band, bool notify)
{
    // Returning early skips everything, including notification and active-band selection. Setting
    // a default band under an unknown id therefore stores nothing.
    if (band == getBand(id))
        return;

    bands.set(id, band);
    if (notify)
    {
        // Listeners get a copy, so anything they change is discarded here, unlike edits that go
        // through sendBandDefinitionChanged.
        callFromLast(bandListeners, [&](Listener& l) {
            BandDefinition copy = band;
            l.bandDefinitionChanged(this, id, copy);
        });
    }
    // Only the type none is excluded here, so an unknown type value also becomes the active band,
    // although it draws as a flat line.
    if (activeBand < 0 && band.type != BandType::none)
    {
        activeBand = id;
        callFromLast(bandListeners, [&](Listener& l) { l.activeBandChanged(this, id); });
    }
    // Handles are rebuilt before the curves and the cursor text, which read the stored band.
    updateHandles();
    updateCurves();
    updateCursorText();
}

EqualizerCurveEditor::BandDefinition EqualizerCurveEditor::getBand(int id) const
{
    // A missing id gives a default-constructed band, which is the default band.
    return bands[id];
}

void EqualizerCurveEditor::setGainRange(const zolt::types::Range<float>& range)
{
    // The Nyquist shading depends only on the frequency axis, so it is not updated here.
    gainRange = range;
    updateGrid();
    updateHandles();
    updateCurves();
}

void EqualizerCurveEditor::setFrequencyRange(const zolt::types::Range<float>& range)
{
    frequencyRange = range;
    updateGrid();
    updateHandles();
    updateCurves();
    // The shading's edge is at toX of half the sample rate, which moves with the range.
    updateNyquistIndicator();
    repaint();
}

void EqualizerCurveEditor::addListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    // Duplicate registrations are ignored.
    bandListeners.addIfNotAlreadyThere(listener);
    // The cross-cast lets one object hear both the band events and the base editor's events from a
    // single call.
    if (auto* curveListener = dynamic_cast<CurveEditor::Listener*>(listener))
        CurveEditor::addListener(curveListener);
}

void EqualizerCurveEditor::colourChanged()
{
    // Curve colours are read through findColour while curves are built, so they are rebuilt to
    // pick up the change.
    updateCurves();
}

void EqualizerCurveEditor::getBandResponses(const std::vector<float>& frequencies,
                                            juce::HashMap<int, Signal32>& responses,
                                            std::vector<bool>& sourcesInUse) const
{
    // Reset on every call; the responses map is not cleared, and updateCurves passes a fresh one.
    sourcesInUse.assign(4, false);
    for (juce::HashMap<int, BandDefinition>::Iterator i(bands); i.next();)
    {
        const BandDefinition& band = i.getValue();
        // Responses are computed for every band, including bypassed and switched-off ones, so the
        // active band always has a curve to draw.
        responses.set(i.getKey(), getBandResponse(frequencies, band));
        if (isActiveType(band.type))
            markSourcesInUse(band.channelMode, sourcesInUse);
    }
}

Signal32 EqualizerCurveEditor::getChannelModeResponse(int source, const juce::HashMap<int, Signal32>& responses) const
{
    // Products and sums do not commute: the result follows the map order of the bands.
    Signal32 result;
    for (juce::HashMap<int, BandDefinition>::Iterator i(bands); i.next();)
    {
        if (! responses.contains(i.getKey()))
            continue;
        const Signal32 response = responses[i.getKey()];
        const int count = response.getNumSamples();
        // The result starts at unity with the length of the first response, before the bypass
        // check, so bands that are all bypassed still give a flat curve. Only an empty band map
        // gives an empty result.
        if (! result.hasStorage())
            result = Signal32(1, count, 1.0f);

        const BandDefinition& band = i.getValue();
        if (band.bypass)
            continue;

        const float* h = response.getReadPointer(0);
        switch (getEntry(band.channelMode, source))
        {
            case Entry::multiply:
            {
                float* r = result.getWritePointer(0);
                for (int n = 0; n < count; ++n)
                    r[n] *= h[n];
                break;
            }
            case Entry::add:
            {
                float* r = result.getWritePointer(0);
                // A response of 2 at a frequency adds 0.5 there, so a result of 1 becomes 1.5.
                for (int n = 0; n < count; ++n)
                    r[n] += 0.5f * (h[n] - 1.0f);
                break;
            }
            case Entry::skip:
                break;
        }
    }
    return result;
}

void EqualizerCurveEditor::updateSumCurve(int source, const juce::HashMap<int, Signal32>& responses)
{
    // Indexed by source, in the ResponseCurveSource order.
    static constexpr int curveIds[] = { leftCurveId, rightCurveId, sideCurveId, midCurveId };
    const int curveId = curveIds[source];

    const Signal32 response = getChannelModeResponse(source, responses);
    // With no bands there is nothing to combine, so the stale curve is removed instead of drawing
    // an empty one.
    if (response.getNumSamples() == 0)
    {
        removeCurve(curveId);
        return;
    }

    auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel());
    const juce::Colour lineColours[] = { juce::Colours::red.withAlpha(0.5f), juce::Colours::green.withAlpha(0.5f),
                                         juce::Colours::steelblue.withAlpha(0.8f), findColour(mainCurveColourId) };

    Curve curve(toCurvePoints(response.getReadPointer(0), response.getNumSamples(),
                              [this](float gain) { return toY(gain); }),
                lineColours[source], findColour(curveFillColourId),
                theme != nullptr ? theme->getDefaultCurveThickness() : 1.0f);
    curve.fillBaseline = 0.0f;
    setCurve(curveId, curve);
}

void EqualizerCurveEditor::updateCurves()
{
    const int width = getWidth();
    // One frequency per pixel column, at x = i / width; a width of 0 or less gives no frequencies.
    std::vector<float> frequencies(static_cast<size_t>(std::max(width, 0)));
    for (int i = 0; i < width; ++i)
        frequencies[static_cast<size_t>(i)] = toFrequency(static_cast<float>(i) / static_cast<float>(width));

    juce::HashMap<int, Signal32> responses;
    std::vector<bool> sourcesInUse;
    getBandResponses(frequencies, responses, sourcesInUse);
    // The mid curve is always brought into view, even with no active band.
    sourcesInUse[Source::mid] = true;

    bool listening = false;
    for (juce::HashMap<int, BandDefinition>::Iterator i(bands); i.next();)
        listening = listening || i.getValue().listen;

    static constexpr int curveIds[] = { leftCurveId, rightCurveId, sideCurveId, midCurveId };
    for (int source = Source::left; source <= Source::mid; ++source)
    {
        // While any band is listened to, all four combined curves are hidden, leaving the listened
        // band's response.
        if (sourcesInUse[static_cast<size_t>(source)] && ! listening)
            updateSumCurve(source, responses);
        else
            removeCurve(curveIds[source]);
    }

    // The responses map holds every band, so in practice this removes the curve only when there is
    // no active band.
    if (! hasActiveBand() || ! responses.contains(activeBand))
    {
        removeCurve(activeBandCurveId);
        return;
    }

    const BandDefinition band = bands[activeBand];
    const Signal32 response = responses[activeBand];
    juce::Colour line = band.colour;
    juce::Colour fill = juce::Colours::transparentBlack;
    // Without a BaseTheme the line keeps the band colour even when bypassed, and the fill stays
    // transparent.
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()))
        theme->getActiveBandCurveColours(band.bypass ? juce::Colours::white.withAlpha(0.5f) : band.colour, line, fill);

    // A zero response gives minus infinity decibels, which the drawing clamps.
    Curve curve(toCurvePoints(response.getReadPointer(0), response.getNumSamples(),
                              [this](float gain) { return toY(gain); }),
                line, fill, 0.5f);
    // A mid-height baseline lines up with 0 dB only when the gain range is symmetric, as the
    // default -10 to 10 dB is.
    curve.fillBaseline = band.listen ? 0.0f : 0.5f;
    setCurve(activeBandCurveId, curve);
}

void EqualizerCurveEditor::updateGrid()
{
    const float fmin = frequencyRange.getStart();
    const float fmax = frequencyRange.getEnd();

    // 10, 20, ... 90, 100, 200, ... 900, 1000, 2000 ... Hz within the range, its upper end excluded.
    std::vector<float> vertical;
    if (showFrequencyGrid)
    {
        float step = 10.0f;
        // At e = 100 the condition 10 · step <= e raises the step to 100, so the next line is at
        // 200. Lines below the range start are skipped, and no line is drawn at its end.
        for (float e = 10.0f; e < fmax; e += step)
        {
            if (e >= fmin && e <= fmax)
                vertical.push_back(toX(e));
            if (10.0f * step <= e)
                step *= 10.0f;
        }
    }

    // Multiples of the step below the top edge (11 lines for twelfths). Counted, not accumulated, so that rounding
    // does not add a line at the top edge.
    std::vector<float> horizontal;
    // A step of 0 or below draws no horizontal lines.
    if (gridStep > 0.0f)
        for (int i = 1; static_cast<double>(i) * static_cast<double>(gridStep) < 1.0; ++i)
            horizontal.push_back(static_cast<float>(i * static_cast<double>(gridStep)));

    setGridPositions(horizontal, vertical);

    if (gainAxis != nullptr)
        setRangeMarkers(*gainAxis, gainRange, gainRange.getEnd() < 6.0f ? 1.0f / 6.0f : 1.0f / 12.0f);
    if (secondLevelAxis != nullptr)
        setRangeMarkers(*secondLevelAxis, secondLevelRange,
                        secondLevelRange.getStart() <= -90.0f ? 1.0f / 6.0f : 1.0f / 12.0f);
}

void EqualizerCurveEditor::updateNyquistIndicator()
{
    // With the default 20000 Hz end, 44100 Hz (half is 22050 Hz) shows no shading, while 32000 Hz
    // shades above toX(16000) ≈ 0.968.
    if (sampleRate > 0.0 && static_cast<double>(frequencyRange.getEnd()) > sampleRate / 2.0)
    {
        const float xn = toX(static_cast<float>(sampleRate / 2.0));
        juce::Array<juce::Point<float>> points;
        // A stepped outline at the bottom up to the Nyquist edge, then at the top to the right
        // edge. The line is transparent, so only the red fill shows.
        for (const auto point : { juce::Point<float>(0.0f, 0.0f), { xn, 0.0f }, { xn, 1.0f }, { 1.0f, 1.0f } })
            points.add(point);
        const Curve shading(points, juce::Colours::transparentBlack, juce::Colours::red.withAlpha(0.2f), 1.5f);
        setCurve(nyquistCurveId, shading);
    }
    else
    {
        removeCurve(nyquistCurveId);
    }
    repaint();
}
