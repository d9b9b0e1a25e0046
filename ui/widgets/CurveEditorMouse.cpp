// How the curve editor reacts to the mouse and the modifier keys, and when it calls its hooks and listeners.

#include "ui/widgets/CurveEditor.h"

#include <cmath>
#include <cstdlib>

namespace
{
// In pixels from the press point; a press that moves less never moves the handle.
constexpr int dragThreshold = 4;
}

int CurveEditor::getHandleFromPoint(const juce::Point<int>& pixel) const
{
    // A handle is hit inside a square twice as wide as its drawn shape; the nearest centre wins, the earlier
    // handle in map order on equal (whole-pixel) distances.
    int hit = -1;
    int hitDistance = 0;
    for (juce::HashMap<int, Handle>::Iterator i(handles); i.next();)
    {
        const Handle& handle = i.getValue();
        const int s = static_cast<int>(handle.size);
        const int cx = static_cast<int>(toPixelX(handle.position.x));
        const int cy = static_cast<int>(toPixelY(handle.position.y));
        // Example: size 8 centred at (100, 50) is hit for x 92 to 107 and y 42 to 57; the right
        // and bottom bounds are exclusive.
        if (pixel.x < cx - s || pixel.x >= cx + s || pixel.y < cy - s || pixel.y >= cy + s)
            continue;
        // The distance is truncated to whole pixels, so centres 3.2 and 3.9 away tie and the first
        // one found wins.
        const int distance = static_cast<int>(std::hypot(pixel.x - cx, pixel.y - cy));
        if (hit < 0 || distance < hitDistance)
        {
            hit = i.getKey();
            hitDistance = distance;
        }
    }
    return hit;
}

void CurveEditor::callFocusChanged(int id)
{
    handleFocusChanged(id);
    callFromLast(listeners, [&](Listener& l) { l.handleFocusChanged(this, id); });
}

void CurveEditor::updateCrosshairCursor(bool on, const juce::Point<float>& pixelPosition)
{
    if (on && crosshairEnabled)
    {
        // With the keyboard focus, modifier changes arrive here.
        grabKeyboardFocus();
        crosshairActive = true;
        cursorInfoVisible = true;
        setMouseCursor(juce::MouseCursor::NoCursor);
        cursorInfoPosition = pixelPosition;
        const auto point = toNormalised(pixelPosition.toInt());
        // Listeners write straight into cursorInfo from the last registered to the first; the
        // editor's own hook runs only if they all left it empty. This branch does not repaint;
        // mouseMove repaints after it.
        callFromLast(listeners, [&](Listener& l) { l.getCursorInfoFromPoint(this, point, cursorInfo); });
        if (cursorInfo.isEmpty())
            getCursorInfoFromPoint(point, cursorInfo);
        return;
    }

    setMouseCursor(juce::MouseCursor::NormalCursor);
    crosshairActive = false;
    cursorInfoVisible = false;
    repaint();
}

void CurveEditor::mouseMove(const juce::MouseEvent& event)
{
    // During a press, drag or rubber band, hover and crosshair stay as they are; only a visible
    // box is repainted.
    if (state != idle)
    {
        if (cursorInfoVisible)
            repaint();
        return;
    }

    const int hovered = getHandleFromPoint(event.getPosition());
    if (hovered != hoveredHandle)
    {
        hoveredHandle = hovered;
        repaint();
    }
    // Alt over the idle plot turns the crosshair on; releasing Alt turns it off, here or in
    // modifierKeysChanged.
    updateCrosshairCursor(event.mods.isAltDown(), event.position);
    if (cursorInfoVisible)
        repaint();
}

void CurveEditor::mouseEnter(const juce::MouseEvent&) {}

void CurveEditor::mouseExit(const juce::MouseEvent&)
{
    state = idle;
    cursorInfoVisible = false;
    repaint();
}

void CurveEditor::mouseDown(const juce::MouseEvent& event)
{
    const auto pixel = event.getPosition();
    const int id = getHandleFromPoint(pixel);

    if (id != focusedHandle)
    {
        focusedHandle = id;
        // Pressing an unselected selectable handle without Shift or Ctrl drops the other
        // selections; with either key, or on a handle already selected, they stay.
        if (id >= 0 && selectionEnabled && ! event.mods.isShiftDown() && ! event.mods.isCtrlDown())
        {
            const Handle handle = getHandle(id);
            if (! handle.selected && handle.selectable)
                unSelectHandles();
        }
        callFocusChanged(focusedHandle);
    }

    if (focusedHandle >= 0)
    {
        state = handlePressed;
        Handle handle = getHandle(focusedHandle);
        // Pressing selects the handle when both it and the editor allow selection, and clears its
        // selection otherwise.
        handle.selected = handle.selectable && selectionEnabled;
        // Only the listeners hear the press; the editor's handlePositionChanged hook runs on drags
        // alone. Their changes to the copy are stored just after.
        callFromLast(listeners, [&](Listener& l) { l.handleDragStarted(this, id, handle); });
        callFromLast(listeners, [&](Listener& l) { l.handlePositionChanged(this, id, handle); });
        setHandle(id, handle);
        updateCrosshairCursor(false, {});
        return;
    }

    if (! selectionEnabled)
        return;

    state = rubberBandSelecting;
    focusedHandle = -1;
    callFocusChanged(-1);
    unSelectHandles();
    rubberBandAnchor = pixel;
    rubberBand = { pixel.x, pixel.y, 0, 0 };
    updateCrosshairCursor(false, {});
}

void CurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    const auto pixel = event.getPosition();

    // During a rubber band focusedHandle may already name the first handle caught; state then
    // matches neither branch, so only the band code below runs.
    if (focusedHandle >= 0)
    {
        if (state == handlePressed)
        {
            // The drag starts once the pointer has moved far enough; the handle moves from the next event on.
            if (event.getDistanceFromDragStart() >= dragThreshold)
                state = handleDragging;
        }
        else if (state == handleDragging)
        {
            const int id = focusedHandle;
            Handle handle = getHandle(id);
            const auto point = toNormalised(pixel);
            // Cases: no key moves both; Alt alone moves only y; Alt with Shift moves only x; Shift
            // alone moves both.
            const bool alt = event.mods.isAltDown();
            const bool shift = event.mods.isShiftDown();
            // Alt keeps x, Shift with Alt keeps y.
            if (! alt || shift)
                handle.position.x = point.x;
            if (! (alt && shift))
                handle.position.y = point.y;
            handlePositionChanged(id, handle);
            callFromLast(listeners, [&](Listener& l) { l.handlePositionChanged(this, id, handle); });
            setHandle(id, handle);
            repaint();
        }
    }

    if (state == rubberBandSelecting)
    {
        // Normalised for any drag direction: anchor (100, 100) and pointer (40, 130) give x 40, y
        // 100, 60 wide and 30 high.
        rubberBand = { std::min(rubberBandAnchor.x, pixel.x), std::min(rubberBandAnchor.y, pixel.y),
                       std::abs(rubberBandAnchor.x - pixel.x), std::abs(rubberBandAnchor.y - pixel.y) };

        // Handles are copied out so that a focus callback can change the map without disturbing
        // this loop.
        juce::Array<std::pair<int, Handle>> updated;
        for (juce::HashMap<int, Handle>::Iterator i(handles); i.next();)
            updated.add({ i.getKey(), i.getValue() });

        for (auto& [id, handle] : updated)
        {
            const juce::Point<int> centre(juce::roundToInt(toPixelX(handle.position.x)),
                                          juce::roundToInt(toPixelY(handle.position.y)));
            // A handle counts when its rounded centre is inside; the rectangle's right and bottom
            // edges are excluded.
            if (rubberBand.contains(centre))
            {
                handle.selected = handle.selectable;
                // The first handle caught, in map order, takes the focus once per band and keeps
                // it even if the band later leaves it.
                if (focusedHandle == -1)
                {
                    focusedHandle = id;
                    callFocusChanged(id);
                }
            }
            else
            {
                handle.selected = false;
            }
        }
        // A focus hook may have rebuilt handles; only those still there are stored back.
        for (const auto& [id, handle] : updated)
            if (handles.contains(id))
                setHandle(id, handle);
        repaint();
    }
}

void CurveEditor::mouseUp(const juce::MouseEvent& event)
{
    cursorInfoVisible = false;

    // A press without a drag also reports a drag end, and so does a rubber band that caught a
    // handle.
    if (focusedHandle >= 0)
    {
        Handle handle = getHandle(focusedHandle);
        const int id = focusedHandle;
        // The editor's handleDragEnded hook is not called, and the listeners' changes to the copy
        // are not stored.
        callFromLast(listeners, [&](Listener& l) { l.handleDragEnded(this, id, handle); });
        repaint();
    }
    else
    {
        const auto point = toNormalised(event.getPosition());
        backGroundClick(point, event.mods);
        callFromLast(listeners, [&](Listener& l) { l.backGroundClick(this, point, event.mods); });
    }

    if (state != idle)
    {
        state = idle;
        repaint();
    }
}

void CurveEditor::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Third and later clicks of a run are ignored.
    if (event.getNumberOfClicks() > 2)
        return;

    const int id = getHandleFromPoint(event.getPosition());
    if (focusedHandle >= 0)
    {
        Handle handle = getHandle(focusedHandle);
        const int focused = focusedHandle;
        // The hook gets the id under the pointer, the listeners the focused id; neither's changes
        // to the handle are stored.
        handleDoubleClick(id, handle);
        callFromLast(listeners, [&](Listener& l) { l.handleDoubleClick(this, focused, handle); });
        return;
    }

    const auto point = toNormalised(event.getPosition());
    backGroundDoubleClick(point);
    callFromLast(listeners, [&](Listener& l) { l.backGroundDoubleClick(this, point); });
}

void CurveEditor::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    // The crosshair shows only while idle; no event carries a position here, so the mouse's
    // current one is used.
    updateCrosshairCursor(modifiers.isAltDown() && state == idle, getMouseXYRelative().toFloat());
}

void CurveEditor::focusGained(FocusChangeType) {}
void CurveEditor::focusLost(FocusChangeType) {}
