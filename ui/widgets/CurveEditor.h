#pragma once

#include "ui/widgets/Curve.h"
#include "ui/widgets/ThemeColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

class Axis;

// A plot of curves and draggable markers (handles) in one normalised coordinate system: x runs from 0 at the left
// to 1 at the right, y from 0 at the bottom to 1 at the top. It knows nothing of what the coordinates mean; its
// owner or a subclass converts them. Ids of curves and handles are any ints the owner chooses; both maps are drawn
// in the hash map's own order (by id modulo 101 while they hold few entries), a later entry over an earlier one.
//
// Interaction: handles are hovered, pressed and dragged (with Alt the x stays, with Shift and Alt the y stays),
// double-clicked, and, while selectionEnabled, selected by clicks and rubber bands. Every event first calls the
// editor's own virtual hook (for subclasses), then the listeners, from the last registered to the first; a handle
// passed by reference may be changed by a listener before the editor stores it.
//
// Everything runs on the message thread, except setCurve and removeCurve, which any thread may call.
class CurveEditor : public juce::Component, public CurveEditorColourIds
{
public:
    // A draggable marker. size is the width of the drawn shape in pixels, the height of its label and half the
    // side of the square in which a press hits it.
    struct Handle
    {
        juce::Point<float> position;
        float size = 0.0f;
        int shape = 1;
        // Clockwise, in quarter turns.
        int rotation = 2;
        // Fill of the shape and colour of its guide lines.
        juce::Colour colour = juce::Colours::black;
        int flags = 0;
        juce::String label;
        bool selected = false;
        bool selectable = false;

        // The outline of the shape, one unit wide, centred on the origin and rotated; empty for an unknown shape.
        juce::Path getPath() const;
    };

    enum HandleShape
    {
        ellipseShape = 1,
        rectangleShape = 2,
        // Points down before rotation.
        triangleShape = 3,
        // A bar on top and a stem down before rotation.
        teeShape = 4
    };

    enum HandleFlags
    {
        // A line through the centre across the whole width.
        horizontalGuideFlag = 0x01,
        // A line through the centre across the whole height.
        verticalGuideFlag = 0x10
    };

    enum InteractionState
    {
        idle = 0,
        handlePressed = 1,
        handleDragging = 2,
        rubberBandSelecting = 3
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleDragStarted(CurveEditor* editor, int id, Handle& handle) = 0;
        virtual void handleDragEnded(CurveEditor* editor, int id, Handle& handle) = 0;
        virtual void handlePositionChanged(CurveEditor* editor, int id, Handle& handle);
        virtual void handleFocusChanged(CurveEditor* editor, int id);
        virtual void handleDoubleClick(CurveEditor* editor, int id, Handle& handle);
        virtual void backGroundDoubleClick(CurveEditor* editor, const juce::Point<float>& normalised);
        virtual void backGroundClick(CurveEditor* editor, const juce::Point<float>& normalised,
                                     const juce::ModifierKeys& modifiers);
        // Clears the text.
        virtual void getCursorInfoFromPoint(CurveEditor* editor, const juce::Point<float>& normalised,
                                            juce::String& text);
    };

    CurveEditor();
    ~CurveEditor() override;

    // Adds or replaces; no repaint. Any thread.
    void setCurve(int id, const Curve& curve);
    // Removes and repaints when the id is there. Any thread.
    void removeCurve(int id);

    // Adds or replaces; no repaint.
    void setHandle(int id, const Handle& handle);
    // A copy, or the default handle when the id has none.
    Handle getHandle(int id) const;
    void removeHandle(int id);
    // Clears every handle's selection; no repaint.
    void unSelectHandles();

    // Normalised y of the horizontal lines and normalised x of the vertical lines; no repaint.
    void setGridPositions(const std::vector<float>& horizontalLines, const std::vector<float>& verticalLines);
    // The text of the information box; no repaint.
    void setCursorInfo(const juce::String& text);

    // A null pointer or one already present is ignored. Listeners are not owned and live as long as the editor.
    void addListener(Listener* listener);

    // Hooks for subclasses, called before the listeners. The editor itself never calls the first two.
    virtual void handleDragStarted(int id, Handle& handle);
    virtual void handleDragEnded(int id, Handle& handle);
    virtual void handlePositionChanged(int id, Handle& handle);
    virtual void handleFocusChanged(int id);
    virtual void handleDoubleClick(int id, Handle& handle);
    virtual void backGroundDoubleClick(const juce::Point<float>& normalised);
    virtual void backGroundClick(const juce::Point<float>& normalised, const juce::ModifierKeys& modifiers);
    // Clears the cursor text.
    virtual void getCursorInfoFromPoint(const juce::Point<float>& normalised, juce::String& text);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

    // Handles can be selected by clicks and rubber bands.
    bool selectionEnabled = false;
    // Holding Alt over the idle plot shows a crosshair with a readout of the point under it.
    bool crosshairEnabled = false;
    // Insets of the plot area in pixels.
    float marginX = 0.0f;
    float marginY = 0.0f;
    // Optional rulers, not owned: when set, their markers place the grid lines instead of the grid positions.
    Axis* horizontalAxis = nullptr;
    Axis* verticalAxis = nullptr;

protected:
    // Pixel coordinates of normalised values, which are clamped to -2..2 (so up to 2 units outside the plot are
    // still drawn where they are).
    float toPixelX(float x) const;
    float toPixelY(float y) const;
    // The normalised point of a pixel, clamped to 0..1.
    juce::Point<float> toNormalised(juce::Point<int> pixel) const;

    // Calls every listener from the last registered to the first, clamping the index to the list before each call
    // so that a listener may remove itself or others.
    template <typename ListenerType, typename Call>
    static void callFromLast(const juce::Array<ListenerType*>& list, Call&& call)
    {
        for (int i = list.size() - 1; i >= 0; --i)
        {
            i = std::min(i, list.size() - 1);
            if (i < 0)
                break;
            call(*list.getUnchecked(i));
        }
    }

    juce::Array<Listener*> listeners;
    juce::HashMap<int, Curve> curves { 101 };
    // Guards curves: setCurve and removeCurve may come from any thread, and a painting pass holds it throughout.
    juce::CriticalSection curveLock;
    juce::HashMap<int, Handle> handles { 101 };
    // The handle last pressed; -1 after a press on the background.
    int focusedHandle = -1;
    // The handle under the idle pointer.
    int hoveredHandle = -1;
    int state = idle;
    juce::Point<int> rubberBandAnchor;
    juce::Rectangle<int> rubberBand;
    juce::String cursorInfo;
    bool cursorInfoVisible = false;
    // Pixel anchor of the information box, or the crosshair centre.
    juce::Point<float> cursorInfoPosition;
    bool crosshairActive = false;
    std::vector<float> horizontalGridPositions;
    std::vector<float> verticalGridPositions;

private:
    void paintGrid(juce::Graphics& g);
    void paintHandles(juce::Graphics& g, bool shapes, bool guides);
    void paintCurves(juce::Graphics& g);
    void paintCursorInfo(juce::Graphics& g);
    void paintShadow(juce::Graphics& g);

    int getHandleFromPoint(const juce::Point<int>& pixel) const;
    void updateCrosshairCursor(bool on, const juce::Point<float>& pixelPosition);
    void callFocusChanged(int id);

    // Made on the message thread, so that other threads only copy it.
    const juce::Component::SafePointer<CurveEditor> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CurveEditor)
};
