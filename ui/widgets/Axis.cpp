/*
 * Draws a value scale along one edge of a plot and, when interactive, lets the user drag or resize
 * the shown range. The range, the mapping, the placement, the margin and the marker mode feed
 * rebuildMarkers, which fills markers with label texts and positions from 0 to 1 in one of three
 * ways. Each setter rebuilds and repaints, and paint turns positions into pixels through
 * getCoordinate. Drags work in mapped space: mouseDown records the mapped ends and a drag mode,
 * and mouseDrag shifts or stretches them inside the interactive limits and reports the new range
 * to listeners, which are held as raw pointers and not owned.
 */
#include "ui/widgets/Axis.h"

#include "foundation/signals/MathEx.h"

#include <algorithm>
#include <cmath>

namespace
{
// Step searches end long before this; it only guards against a mapping that never spreads.
constexpr int maximumStepWidenings = 200;
// Marker walks end at the range's end; this guards against steps lost in rounding.
constexpr int maximumMarkers = 1000;
// How close to an end of the span a press must be to drag that end, in pixels.
constexpr int dragEdge = 8;

// The label of x for markers a step apart: as many decimals as the step needs, none from 1 up.
juce::String getLabelText(double x, double step)
{
    // n is the step's decade: a step of 0.5 gives n = -1 and one decimal, 0.02 gives two, and
    // steps of 1 or more give a rounded whole number.
    const int n = int(std::floor(std::log10(step)));
    if (n < 0)
        return juce::String(x, -n);
    return juce::String(zolt::MathEx::roundToInt64(x));
}

double truncateQuotient(double value, double step)
{
    // Truncates toward zero, so for a negative value the multiple lies above it: -7 with step 5
    // gives -1, which is -5.
    return std::trunc(value / step);
}
} // namespace

Axis::Axis()
{
    setWantsKeyboardFocus(false);
}

void Axis::setValueRange(zolt::types::Range<double> range)
{
    valueRange = range;
    rebuildMarkers();
    repaint();
}

void Axis::setValueMapping(std::shared_ptr<zolt::BaseValueMapping> mapping)
{
    valueMapping = std::move(mapping);
    rebuildMarkers();
    repaint();
}

void Axis::setPlacement(AxisPlacement newPlacement)
{
    placement = newPlacement;
    rebuildMarkers();
    repaint();
}

void Axis::setMargin(int pixels)
{
    margin = pixels;
    rebuildMarkers();
    repaint();
}

void Axis::setCustomMarkers(const std::list<Marker>& newMarkers)
{
    markerMode = customMarkerList;
    customMarkers = newMarkers;
    rebuildMarkers();
    repaint();
}

void Axis::setDecibelMarkers()
{
    markerMode = decibelMarkers;
    rebuildMarkers();
    repaint();
}

void Axis::setLabelText(const juce::String& text)
{
    labelText = text;
    repaint();
}

void Axis::setInteractive(bool shouldBeInteractive)
{
    // hitTest returns this flag, so a non-interactive axis lets mouse events through to whatever
    // lies under it.
    interactive = shouldBeInteractive;
}

void Axis::setInteractiveLimits(double minimum, double maximum, double span)
{
    minimumValue = minimum;
    maximumValue = maximum;
    // The limits are in value units and pass through the mapping on each drag, but the span is
    // compared with mapped values.
    minimumSpan = span;
}

void Axis::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void Axis::removeListener(Listener* listener)
{
    // std::list::remove drops every copy of the pointer if it was added more than once.
    listeners.remove(listener);
}

std::vector<float> Axis::getCurrentMarkerPositions() const
{
    std::vector<float> positions;
    positions.reserve(markers.size());
    for (const auto& marker : markers)
        positions.push_back(marker.position);
    return positions;
}

float Axis::getCoordinate(float position) const
{
    // Position 0 lies at the margin; a vertical axis is flipped so that 0 is at the bottom. For a
    // width of 200, a margin of 10 and a position of 0.5, this gives 10 + 0.5 * 180 = 100.
    if (isHorizontal())
        return float(margin) + position * float(getWidth() - 2 * margin);
    return float(getHeight() - margin) - position * float(getHeight() - 2 * margin);
}

//==================================================================================================
// Markers

void Axis::resized()
{
    // Spacing and the zero-size guards depend on the pixel size, so a new size needs new markers.
    rebuildMarkers();
}

void Axis::rebuildMarkers()
{
    if (markerMode == automaticMarkers)
        prepareAutomaticMarkers();
    else if (markerMode == decibelMarkers)
        prepareDecibelMarkers();
    else
        prepareCustomMarkers();
}

double Axis::getPosition(double value) const
{
    // Needs a mapping. For a logarithmic mapping over 20 to 20000, a value of 200 gives 1/3; for
    // identity over 0 to 10, 2.5 gives 0.25.
    const double start = valueMapping->forward(valueRange.getStart());
    return (valueMapping->forward(value) - start) / (valueMapping->forward(valueRange.getEnd()) - start);
}

double Axis::getMinimumSpacing(float labelWidth) const
{
    // The spacing is a fraction of the axis length: horizontal labels need 2.5 label widths, so 20
    // px labels on a 400 px axis give 0.125, while vertical ones need two text heights.
    if (isHorizontal())
        return 2.5 * double(labelWidth) / double(getWidth());
    return 2.0 * double(textHeight) / double(getHeight());
}

// The step of the 1-2-5 series at value whose markers lie at least spacing apart: starts two decades below
// the step that moves the position by a thousandth of the local value change, and widens from there.
double Axis::getLocalStep(double value, double spacing) const
{
    const double d = getPosition(value + 0.001) - getPosition(value);
    const double n = std::nearbyint(std::log10(0.001 / d));
    double step = std::pow(10.0, n - 2.0);
    const double factors[] = { 2.0, 2.5, 2.0 };
    // Each pass multiplies by 2, 2.5, 2 in turn. On identity over 0 to 1 with a spacing of 0.125,
    // the start is 0.01 and it widens to 0.02, 0.05, 0.1 and then 0.2.
    for (int i = 0; i < maximumStepWidenings && std::abs(getPosition(value + step) - getPosition(value)) < spacing; ++i)
        step *= factors[i % 3];
    return step;
}

void Axis::prepareAutomaticMarkers()
{
    markers.clear();
    const double a = valueRange.getStart();
    const double b = valueRange.getEnd();
    if (getWidth() <= 0 || getHeight() <= 0 || b - a == 0.0)
        return;
    if (valueMapping == nullptr)
        valueMapping = std::make_shared<zolt::IdentityValueMapping>();
    // A logarithmic axis that starts at 0 has no finite start: no markers (the label estimate below would
    // have no step either).
    if (! std::isfinite(valueMapping->forward(a)) || ! std::isfinite(valueMapping->forward(b)))
        return;

    float labelWidth = 0.0f;
    if (isHorizontal())
    {
        // Spacing depends on label width and the label decimals depend on the step, so a rough
        // step at a spacing of 0.1 sizes the labels first.
        const double estimateStep = getLocalStep(a, 0.1);
        if (std::isfinite(estimateStep) && estimateStep > 0.0)
            labelWidth = std::max(font.getStringWidthFloat(getLabelText(a, estimateStep)),
                                  font.getStringWidthFloat(getLabelText(b, estimateStep)));
    }
    const double spacing = getMinimumSpacing(labelWidth);

    double step = getLocalStep(a, spacing);
    if (! std::isfinite(step) || step <= 0.0)
        return;

    double v = truncateQuotient(a, step) * step;
    // On a logarithmic axis the multiple below the start can be 0, which has no position: start at the
    // start value itself (20 Hz on a step of 50 Hz gives 20, then 50, 100, ...).
    if (! std::isfinite(valueMapping->forward(v)))
        v = a;
    for (int count = 0; v <= b && count < maximumMarkers; ++count)
    {
        const double p = getPosition(v);
        if (p >= 0.0 && p <= 1.0)
            markers.push_back({ getLabelText(v, step), float(p) });

        // The step is taken again at each marker because it changes along a nonlinear mapping. The
        // next value is the next multiple of the new step, pushed one more step on if it lies
        // under 0.95 of the old step: at v = 100, with an old step of 100 and a new one of 50, 150
        // is below 195, so 200 follows.
        const double limit = v + 0.95 * step;
        const double newStep = getLocalStep(v, spacing);
        if (! std::isfinite(newStep) || newStep <= 0.0)
            break;
        double next = (truncateQuotient(v, newStep) + 1.0) * newStep;
        if (next < limit)
            next += newStep;
        // Rounding can stall the walk; stopping here keeps the loop from repeating one value.
        if (! (next > v))
            break;
        v = next;
        step = newStep;
    }
}

void Axis::prepareCustomMarkers()
{
    markers.clear();
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    float labelWidth = 0.0f;
    if (isHorizontal())
        for (const auto& marker : customMarkers)
            labelWidth = std::max(labelWidth, font.getStringWidthFloat(marker.text));
    const double spacing = getMinimumSpacing(labelWidth);

    // Markers are kept in list order and one is skipped when it lies within spacing of the last
    // kept one. Starting at -1 lets a first marker at 0 through for any spacing below 1.
    double previous = -1.0;
    for (const auto& marker : customMarkers)
    {
        if (std::abs(double(marker.position) - previous) > spacing)
        {
            markers.push_back(marker);
            previous = double(marker.position);
        }
    }
}

void Axis::prepareDecibelMarkers()
{
    markers.clear();
    const double a = valueRange.getStart();
    const double b = valueRange.getEnd();
    if (getWidth() <= 0 || getHeight() <= 0 || b - a == 0.0)
        return;
    customMarkers.clear();

    // The width of "-0.0" stands for every decibel label when sizing the spacing.
    const double spacing = getMinimumSpacing(isHorizontal() ? font.getStringWidthFloat("-0.0") : 0.0f);
    auto q = [&](double v) { return (v - a) / (b - a); };
    auto toDecibel = [](double x) { return 20.0 * std::log10(x); };
    auto fromDecibel = [](double dB) { return std::pow(10.0, dB / 20.0); };

    // Positions here are linear in value. A range that touches or crosses 0 gets a marker at 0
    // and, on each side, walks outward from there through ±10^(k/20) for k from -96 dB to the
    // side's end. On -1 to 1, 0 dB lands at positions 0 and 1.
    const bool touchesZero = a == 0.0 || b == 0.0 || ((a > 0.0) != (b > 0.0));
    if (touchesZero)
    {
        markers.push_back({ juce::String::fromUTF8("-\xe2\x88\x9e"), float(q(0.0)) });
        // The loudest decibel label of a side: that of its end, at least -96.
        auto lastDecibel = [&](double x) {
            const double k = std::nearbyint(toDecibel(std::abs(x)));
            // An end at -97 dB or below, or one whose level is not a number, falls back to -96.
            // The cap of 1000 keeps the int conversion in range.
            return k <= -97.0 || std::isnan(k) ? -96 : int(std::min(k, 1000.0));
        };
        for (const double sign : { -1.0, 1.0 })
        {
            const int last = lastDecibel(sign < 0.0 ? a : b);
            double previous = q(0.0);
            for (int k = -96; k <= last; ++k)
            {
                const double p = q(sign * fromDecibel(double(k)));
                if (p >= 0.0 && p <= 1.0 && std::abs(p - previous) > spacing)
                {
                    markers.push_back({ juce::String(k), float(p) });
                    previous = p;
                }
            }
        }
        return;
    }

    const double s = a > 0.0 ? 1.0 : -1.0;
    const double da = toDecibel(std::abs(a));
    const double db = toDecibel(std::abs(b));
    // The step is one decade below the dB spanned by one spacing. From 0.1 to 1 (-20 to 0 dB) with
    // a spacing of 0.05: 20 * 0.05 = 1, so the step is 0.1 dB, and the spacing test below then
    // thins the markers.
    const double step = std::pow(10.0, std::nearbyint(std::log10(std::abs(db - da) * spacing)) - 1.0);
    if (! std::isfinite(step) || step <= 0.0 || ! std::isfinite(da) || ! std::isfinite(db))
        return;
    const int logStep = int(std::floor(std::log10(step)));
    const int decimals = logStep < 0 ? -logStep : 0;

    double previous = -1.0;
    double u = std::trunc(da / step) * step;
    // s makes the walk follow the signed values. For -1 to -0.1, da = 0 and db = -20, so u falls
    // from 0 toward -20.
    for (int count = 0; s * u < s * db && count < maximumMarkers; ++count, u += s * step)
    {
        const double p = q(s * fromDecibel(u));
        if (p >= 0.0 && p <= 1.0 && std::abs(p - previous) > spacing)
        {
            markers.push_back({ juce::String(float(u), decimals), float(p) });
            previous = p;
        }
    }
}

//==================================================================================================
// Painting

void Axis::paint(juce::Graphics& g)
{
    // An empty or reversed range draws nothing, though its markers may still exist.
    if (valueRange.getEnd() - valueRange.getStart() <= 0.0)
        return;

    const float w = float(getWidth());
    const float h = float(getHeight());
    const auto tickColour = findColour(tickColourId);
    const auto textColour = findColour(textColourId);
    g.setFont(font);

    for (const auto& marker : markers)
    {
        const float c = getCoordinate(marker.position);
        const float tw = font.getStringWidthFloat(marker.text);
        juce::Line<float> tick;
        float x = 0.0f, y = 0.0f;
        // The tick sits on the edge facing the plot, with the label beyond it on the far side. Top
        // and bottom labels are centred on the tick.
        switch (placement)
        {
            case axisLeft:
                tick = { w, c, w - tickLength, c };
                x = w - tickLength - tw - textGap;
                y = c - textHeight / 2.0f;
                break;
            case axisTop:
                tick = { c, h - tickLength, c, h };
                x = c - tw / 2.0f;
                y = h - tickLength - std::trunc(textHeight);
                break;
            case axisRight:
                tick = { 0.0f, c, tickLength, c };
                x = tickLength + textGap;
                y = c - textHeight / 2.0f;
                break;
            case axisBottom:
                tick = { c, 0.0f, c, tickLength };
                x = c - tw / 2.0f;
                y = tickLength;
                break;
        }
        g.setColour(tickColour);
        g.drawLine(tick, 0.5f);
        g.setColour(textColour);
        g.drawText(marker.text, int(x), int(y), int(tw), int(textHeight), juce::Justification::centredLeft, false);
    }

    if (labelText.isEmpty())
        return;
    g.setColour(textColour);
    const int lineOffset = int(textHeight);
    const int halfWidth = getWidth() / 2;
    const int halfHeight = getHeight() / 2;
    const auto centred = juce::Justification::horizontallyCentred;
    if (isHorizontal())
    {
        // A top axis puts its title above the labels, 1.6 text heights down; a bottom axis puts it
        // one text height above its lower edge.
        const int baseline = placement == axisTop ? int(1.6f * textHeight) : getHeight() - lineOffset;
        g.drawSingleLineText(labelText, halfWidth, baseline, centred);
        return;
    }
    // Vertical titles read upward: rotate about their anchor, then draw centred on it.
    const int baselineX = placement == axisLeft ? lineOffset : getWidth() - lineOffset;
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi)
                       .translated(float(baselineX), float(halfHeight)));
    g.drawSingleLineText(labelText, 0, 0, centred);
}

//==================================================================================================
// Interaction

bool Axis::hitTest(int, int)
{
    return interactive;
}

// 0 outside the span (grown by the edge width), 1 at the start end, 2 at the far end, 3 in between. On a
// vertical axis the start end is the bottom one.
int Axis::getDragModeAt(juce::Point<int> point) const
{
    // The span is grown by dragEdge so that an end can be grabbed just outside the margin. The
    // start end is tested first, so it wins on a very short span.
    const int w = getWidth(), h = getHeight();
    const auto span = (isHorizontal() ? juce::Rectangle<int>(margin, 0, std::max(0, w - 2 * margin), h)
                                      : juce::Rectangle<int>(0, margin, w, std::max(0, h - 2 * margin)))
                          .expanded(dragEdge);
    if (! span.contains(point))
        return 0;
    if (isHorizontal())
    {
        if (point.x - span.getX() < dragEdge)
            return 1;
        if (span.getRight() - point.x < dragEdge)
            return 2;
        return 3;
    }
    if (span.getBottom() - point.y < dragEdge)
        return 1;
    if (point.y - span.getY() < dragEdge)
        return 2;
    return 3;
}

juce::MouseCursor Axis::getMouseCursor()
{
    if (! interactive)
        return juce::MouseCursor::NormalCursor;
    // During a drag the pressed mode decides the cursor, even after the mouse has left the grab
    // zone.
    const int mode = dragMode != 0 ? dragMode : getDragModeAt(getMouseXYRelative());
    if (mode == 1 || mode == 2)
        return isHorizontal() ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
    if (mode == 3)
        return juce::MouseCursor::DraggingHandCursor;
    return juce::MouseCursor::NormalCursor;
}

void Axis::mouseDown(const juce::MouseEvent& event)
{
    if (! interactive)
        return;
    if (valueMapping == nullptr)
        valueMapping = std::make_shared<zolt::IdentityValueMapping>();
    // Every drag step is computed from these press-time mapped ends, so errors do not build up
    // over a long drag.
    dragStartValue = valueMapping->forward(valueRange.getStart());
    dragEndValue = valueMapping->forward(valueRange.getEnd());
    dragMode = getDragModeAt(event.getPosition());
}

void Axis::mouseDrag(const juce::MouseEvent& event)
{
    if (! interactive || dragMode == 0)
        return;

    // Dragging toward the far end (right, or up on a vertical axis) moves the values that way.
    const double distance = isHorizontal() ? double(event.getDistanceFromDragStartX())
                                           : -double(event.getDistanceFromDragStartY());
    const double length = double((isHorizontal() ? getWidth() : getHeight()) - 2 * margin);
    if (length <= 0.0)
        return;
    // This converts pixels to mapped units: mapped 0 to 1 on a 200 px length with a 50 px drag
    // gives 0.25.
    const double delta = (dragEndValue - dragStartValue) * distance / length;

    // Mode 3 shifts both ends; mode 2 or 1 moves one end and keeps it at least minimumSpan from
    // the other.
    double start = dragStartValue, end = dragEndValue;
    if (dragMode == 3)
    {
        start += delta;
        end += delta;
    }
    else if (dragMode == 2)
        end = std::max(dragEndValue + delta, dragStartValue + minimumSpan);
    else
        start = std::min(dragStartValue + delta, dragEndValue - minimumSpan);

    const double lo = valueMapping->forward(minimumValue);
    const double hi = valueMapping->forward(maximumValue);
    const double span = end - start;
    // Past a limit, the range is slid back and keeps its span where the limits allow: with hi = 1,
    // start 0.8 and end 1.1 become 0.7 and 1.
    if (end > hi)
    {
        end = hi;
        start = std::max(lo, hi - span);
    }
    else if (start < lo)
    {
        start = lo;
        end = std::min(hi, lo + span);
    }

    // The range is stored in values through the inverse mapping, and listeners get it after the
    // markers are rebuilt.
    valueRange = { valueMapping->inverse(start), valueMapping->inverse(end) };
    rebuildMarkers();
    repaint();
    for (auto* listener : listeners)
        listener->axisRangeChanged(this, valueRange);
}

void Axis::mouseUp(const juce::MouseEvent&)
{
    // Clearing the mode stops later drags and lets the cursor follow the hover position again.
    dragMode = 0;
}

void Axis::mouseDoubleClick(const juce::MouseEvent&)
{
    if (! interactive)
        return;
    // Only reports the double click; any reset of the range is left to the listeners.
    for (auto* listener : listeners)
        listener->axisDoubleClicked(this);
}
