/*
 * Keeps the curve editor's curves, handles, grid positions and listeners, and paints them in
 * layers, each covering the ones before it: background, grid, rubber band, handle guides, curves,
 * handle shapes, information box, outline and theme shadow. Curves may be set from any thread and
 * are guarded by curveLock, which paintCurves holds for its whole pass; everything else is touched
 * only on the message thread. All drawing goes through toPixelX and toPixelY, which place 0..1
 * inside the margins and a one-pixel border.
 */
#include "ui/widgets/CurveEditor.h"

#include "ui/widgets/Axis.h"
#include "ui/widgets/BaseTheme.h"

#include <cmath>

namespace
{
// Normalised values are drawn up to 2 units outside the plot. An undefined value (a NaN from a response that has
// none at some frequency) is drawn at the lower limit rather than handed to the rasteriser.
float clampForDrawing(float value)
{
    // Examples: 0.4 stays 0.4, 3.5 becomes 2, and NaN becomes -2, which toPixelY puts two plot
    // heights below the bottom.
    return std::isnan(value) ? -2.0f : juce::jlimit(-2.0f, 2.0f, value);
}
} // namespace

juce::Path CurveEditor::Handle::getPath() const
{
    juce::Path path;
    switch (shape)
    {
        case ellipseShape:
            path.addEllipse(-0.5f, -0.5f, 1.0f, 1.0f);
            break;
        case rectangleShape:
            path.addRectangle(-0.5f, -0.5f, 1.0f, 1.0f);
            break;
        case triangleShape:
            path.addTriangle(-0.5f, -0.25f, 0.0f, 0.25f, 0.5f, -0.25f);
            break;
        case teeShape:
            // The bar runs across the full width from y -0.25 to -0.05, the stem 0.2 wide from
            // there down to 0.25.
            path.startNewSubPath(-0.5f, -0.25f);
            path.lineTo(0.5f, -0.25f);
            path.lineTo(0.5f, -0.05f);
            path.lineTo(0.1f, -0.05f);
            path.lineTo(0.1f, 0.25f);
            path.lineTo(-0.1f, 0.25f);
            path.lineTo(-0.1f, -0.05f);
            path.lineTo(-0.5f, -0.05f);
            path.closeSubPath();
            break;
        default:
            return path;
    }
    // Quarter turns multiply halfPi; the default rotation 2 turns by pi, so a default triangle
    // points up and a default tee has its bar at the bottom.
    path.applyTransform(juce::AffineTransform::rotation(static_cast<float>(rotation) * juce::MathConstants<float>::halfPi));
    return path;
}

void CurveEditor::Listener::handlePositionChanged(CurveEditor*, int, Handle&) {}
void CurveEditor::Listener::handleFocusChanged(CurveEditor*, int) {}
void CurveEditor::Listener::handleDoubleClick(CurveEditor*, int, Handle&) {}
void CurveEditor::Listener::backGroundDoubleClick(CurveEditor*, const juce::Point<float>&) {}
void CurveEditor::Listener::backGroundClick(CurveEditor*, const juce::Point<float>&, const juce::ModifierKeys&) {}

void CurveEditor::Listener::getCursorInfoFromPoint(CurveEditor*, const juce::Point<float>&, juce::String& text)
{
    // Listeners run from the last registered to the first, all writing one string, so a listener
    // that keeps this default clears whatever a later-registered one put there.
    text = juce::String();
}

CurveEditor::CurveEditor() : self(this)
{
    setSize(320, 200);
}

CurveEditor::~CurveEditor() = default;

void CurveEditor::setCurve(int id, const Curve& curve)
{
    // Held against a paint pass that is drawing curves; set replaces any curve already under the
    // id.
    const juce::ScopedLock lock(curveLock);
    curves.set(id, curve);
}

void CurveEditor::removeCurve(int id)
{
    {
        const juce::ScopedLock lock(curveLock);
        if (! curves.contains(id))
            return;
        curves.remove(id);
    }

    // A component repaints only on the message thread: from another thread the repaint is posted there, and
    // skipped when the editor is gone by then.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        juce::MessageManager::callAsync([editor = self] {
            if (editor != nullptr)
                editor->repaint();
        });
}

void CurveEditor::setHandle(int id, const Handle& handle)
{
    handles.set(id, handle);
}

CurveEditor::Handle CurveEditor::getHandle(int id) const
{
    // A missing id gives a default-constructed handle, which is the default handle.
    return handles[id];
}

void CurveEditor::removeHandle(int id)
{
    handles.remove(id);
}

void CurveEditor::unSelectHandles()
{
    for (juce::HashMap<int, Handle>::Iterator i(handles); i.next();)
        handles.getReference(i.getKey()).selected = false;
}

void CurveEditor::setGridPositions(const std::vector<float>& horizontalLines, const std::vector<float>& verticalLines)
{
    horizontalGridPositions = horizontalLines;
    verticalGridPositions = verticalLines;
}

void CurveEditor::setCursorInfo(const juce::String& text)
{
    cursorInfo = text;
}

void CurveEditor::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

// The editor's own hooks do nothing; a subclass overrides them, and the listeners are called after
// them.
void CurveEditor::handleDragStarted(int, Handle&) {}
void CurveEditor::handleDragEnded(int, Handle&) {}
void CurveEditor::handlePositionChanged(int, Handle&) {}
void CurveEditor::handleFocusChanged(int) {}
void CurveEditor::handleDoubleClick(int, Handle&) {}
void CurveEditor::backGroundDoubleClick(const juce::Point<float>&) {}
void CurveEditor::backGroundClick(const juce::Point<float>&, const juce::ModifierKeys&) {}

void CurveEditor::getCursorInfoFromPoint(const juce::Point<float>&, juce::String&)
{
    // updateCrosshairCursor calls this only when the listeners left the text empty, so clearing
    // leaves that case unchanged.
    cursorInfo = juce::String();
}

float CurveEditor::toPixelX(float x) const
{
    // Example with width 321 and marginX 10: the span is 300 pixels, so x 0 lands at 11, x 0.5 at
    // 161 and x 1 at 311, ten pixels short of the right edge.
    return clampForDrawing(x) * (static_cast<float>(getWidth()) - 1.0f - 2.0f * marginX) + 1.0f + marginX;
}

float CurveEditor::toPixelY(float y) const
{
    // The y axis is flipped: with height 221 and marginY 10, y 1 lands at 11 near the top and y 0
    // at 211.
    return (1.0f - clampForDrawing(y)) * (static_cast<float>(getHeight()) - 1.0f - 2.0f * marginY) + 1.0f + marginY;
}

juce::Point<float> CurveEditor::toNormalised(juce::Point<int> pixel) const
{
    // Inverse of toPixelX and toPixelY: with width 321 and marginX 10, pixel x 161 gives (161 -
    // 11) / 300 = 0.5, and pixels in the margins clamp to 0 or 1.
    const float x = (static_cast<float>(pixel.x) - 1.0f - marginX) / (static_cast<float>(getWidth()) - 1.0f - 2.0f * marginX);
    const float y = 1.0f
                    - (static_cast<float>(pixel.y) - 1.0f - marginY)
                          / (static_cast<float>(getHeight()) - 1.0f - 2.0f * marginY);
    return { juce::jlimit(0.0f, 1.0f, x), juce::jlimit(0.0f, 1.0f, y) };
}

void CurveEditor::paint(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());

    g.fillAll(findColour(backgroundColourId));
    paintGrid(g);

    if (state == rubberBandSelecting)
    {
        g.setColour(juce::Colours::white.withAlpha(0.1f));
        g.fillRect(rubberBand);
        g.setColour(juce::Colours::white.withAlpha(0.3f));
        g.drawRect(rubberBand, 1);
    }

    // Guides go under the curves and shapes over them; the shape pass also sets the information
    // box's visibility and anchor, so it has to run before paintCursorInfo.
    paintHandles(g, false, true);
    paintCurves(g);
    paintHandles(g, true, false);

    if (cursorInfoVisible)
        paintCursorInfo(g);

    g.setColour(findColour(outlineColourId));
    g.drawRect(0.0f, 0.0f, width, height, 1.0f);

    paintShadow(g);
}

void CurveEditor::paintGrid(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    g.setColour(findColour(gridColourId));

    // An attached axis places the lines at its markers.
    for (const float position : horizontalAxis != nullptr ? horizontalAxis->getCurrentMarkerPositions()
                                                          : verticalGridPositions)
    {
        // Vertical lines take x values, so they come from the horizontal axis or
        // verticalGridPositions; both kinds cross the whole component, margins included.
        const float x = toPixelX(position);
        g.drawLine(x, 0.0f, x, height, 0.5f);
    }
    // Horizontal lines take y values, from the vertical axis or horizontalGridPositions.
    for (const float position : verticalAxis != nullptr ? verticalAxis->getCurrentMarkerPositions()
                                                        : horizontalGridPositions)
    {
        const float y = toPixelY(position);
        g.drawLine(0.0f, y, width, y, 0.5f);
    }
}

void CurveEditor::paintHandles(juce::Graphics& g, bool shapes, bool guides)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());

    // Called twice per paint: once for guides only, under the curves, and once for shapes only,
    // over them.
    for (juce::HashMap<int, Handle>::Iterator i(handles); i.next();)
    {
        const int id = i.getKey();
        const Handle handle = i.getValue();
        const float x = toPixelX(handle.position.x);
        const float y = toPixelY(handle.position.y);

        if (guides)
        {
            g.setColour(handle.colour);
            if ((handle.flags & horizontalGuideFlag) != 0)
                g.drawLine(0.0f, y, width, y, 1.0f);
            if ((handle.flags & verticalGuideFlag) != 0)
                g.drawLine(x, 0.0f, x, height, 1.0f);
        }

        if (! shapes)
            continue;

        const auto colour = id == hoveredHandle ? handle.colour.brighter(0.5f) : handle.colour;
        // The unit path from getPath is scaled to size pixels and moved to the handle's centre, so
        // a size 12 ellipse becomes a 12-pixel circle.
        const auto transform = juce::AffineTransform::scale(handle.size).translated(x, y);
        const auto path = handle.getPath();
        if (handle.selected)
        {
            // Before the fill, so that the fill covers the inner half of the outline.
            g.setColour(juce::Colours::white);
            // The 2.5-pixel stroke straddles the outline, so about 1.25 pixels of white show
            // around a selected shape.
            g.strokePath(path, juce::PathStrokeType(2.5f), transform);
        }
        g.setColour(colour);
        g.fillPath(path, transform);

        if (handle.label.isNotEmpty())
        {
            g.setColour(findColour(handleTextColourId));
            g.setFont(handle.size);
            g.drawText(handle.label,
                       juce::Rectangle<float>(x - handle.size / 2.0f, y - handle.size / 2.0f, handle.size, handle.size),
                       juce::Justification::centred, false);
        }

        // The box goes below a handle in the upper half and above one in the lower half.
        if (state != idle && id == focusedHandle)
        {
            // Set while painting and cleared by mouseUp, mouseExit and the crosshair code, so
            // while the editor is not idle the box follows the focused handle.
            cursorInfoVisible = true;
            // With size 10 and the handle at pixel y 50 in the upper half, the anchor is 78;
            // paintCursorInfo puts the box's top 6.5 above it, at 71.
            cursorInfoPosition = { x, handle.position.y > 0.5f ? y + 2.0f * handle.size + 8.0f
                                                               : y - 2.0f * handle.size };
        }
    }
}

void CurveEditor::paintCurves(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const juce::ScopedLock lock(curveLock);

    for (juce::HashMap<int, Curve>::Iterator i(curves); i.next();)
    {
        const Curve& curve = i.getValue();
        const auto& points = curve.points;
        const int n = points.size();
        if (n < 2)
            continue;

        // Curves span the full width: the first and last points are drawn at the edges.
        juce::Path line;
        line.startNewSubPath(0.0f, toPixelY(points.getReference(0).y));
        for (int p = 1; p < n - 1; ++p)
            line.lineTo(toPixelX(points.getReference(p).x), toPixelY(points.getReference(p).y));
        line.lineTo(width, toPixelY(points.getReference(n - 1).y));

        if (! curve.lineColour.isTransparent())
        {
            g.setColour(curve.lineColour);
            g.strokePath(line, juce::PathStrokeType(curve.thickness));
        }

        if (! curve.fillColour.isTransparent())
        {
            // A baseline of 0 reaches the bottom edge and 1 the top edge, whatever the margin.
            const float base = curve.fillBaseline;
            // With height 221 and marginY 10: base 0 gives 211 + 10 = 221, the bottom edge; base 1
            // gives 11 - 10 = 1; base 0.5 gives 111, the plot's middle, with no shift.
            const float baseY = toPixelY(base) - (2.0f * base - 1.0f) * marginY;
            juce::Path fill;
            fill.startNewSubPath(0.0f, baseY);
            fill.lineTo(0.0f, toPixelY(points.getReference(0).y));
            for (int p = 1; p < n - 1; ++p)
                fill.lineTo(toPixelX(points.getReference(p).x), toPixelY(points.getReference(p).y));
            fill.lineTo(width, toPixelY(points.getReference(n - 1).y));
            fill.lineTo(width, baseY);
            fill.closeSubPath();
            g.setColour(curve.fillColour);
            g.fillPath(fill);
        }
    }
}

void CurveEditor::paintCursorInfo(juce::Graphics& g)
{
    if (cursorInfo.isEmpty())
        return;

    const int width = getWidth();
    const int height = getHeight();
    constexpr int boxHeight = 13;
    const auto font = g.getCurrentFont().withHeight(static_cast<float>(boxHeight));
    g.setFont(font);
    const int boxWidth = font.getStringWidth(cursorInfo) + 2;
    const int cx = static_cast<int>(cursorInfoPosition.x);
    const int cy = static_cast<int>(cursorInfoPosition.y);

    int x = 0;
    int y = 0;
    if (crosshairActive)
    {
        g.setColour(juce::Colours::grey);
        g.fillRect(0, cy, width, 1);
        g.fillRect(cx, 0, 1, height);
        // The box sits at the top, right of the vertical line if it fits, else left of it: width
        // 320, box 60 and cx 280 fail 320 > 340, so x = 220.
        x = static_cast<float>(width) > static_cast<float>(boxWidth) + cursorInfoPosition.x ? cx + 1 : cx - boxWidth;
        y = 1;
        g.fillRect(x, y, boxWidth, boxHeight);
    }
    else
    {
        // The box stays inside the component on both sides.
        x = cx - boxWidth / 2;
        // Example with width 320 and box 60: cx 300 gives 270, then 260 so the box's right end
        // meets the edge; a box wider than the component starts at 0.
        if (x + boxWidth > width)
            x = width - boxWidth;
        x = std::max(x, 0);
        y = static_cast<int>(cursorInfoPosition.y - 6.5f);
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.fillRect(x, y, boxWidth, boxHeight);
    }

    g.setColour(juce::Colours::black);
    g.drawText(cursorInfo, x, y, boxWidth, boxHeight, juce::Justification::topLeft, false);
}

void CurveEditor::paintShadow(juce::Graphics& g)
{
    auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel());
    if (theme == nullptr)
        return;
    const auto shadow = theme->getShadowColour();
    if (shadow.isTransparent())
        return;

    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    // Two 6-pixel gradients fade from the shadow colour to transparent, one down from the top edge
    // and one right from the left edge; both apply in the top-left corner.
    g.setGradientFill(juce::ColourGradient(shadow, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, 6.0f, false));
    g.fillRect(0.0f, 0.0f, width, 6.0f);
    g.setGradientFill(juce::ColourGradient(shadow, 0.0f, 0.0f, juce::Colours::transparentBlack, 6.0f, 0.0f, false));
    g.fillRect(0.0f, 0.0f, 6.0f, height);
}
