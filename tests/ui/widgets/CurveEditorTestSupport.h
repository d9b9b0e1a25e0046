/*
 * Gives curve-editor tests a listener that logs every callback into a shared vector of strings,
 * and a template that opens up an editor's protected members. Several RecordingCurveListener
 * instances can share one log, so the order of calls across listeners shows up as a single
 * sequence, each entry prefixed with the listener's name. Some callbacks also change the handle
 * they receive, which lets a test see whether changes made through that reference reach the
 * editor. Inspectable derives from the editor type, so a test builds it in place of the editor. It
 * then reads curves, handles and pixel positions without going through painting.
 */
#pragma once

#include "tools/headless/SyntheticMouse.h"
#include "ui/UiTestSupport.h"
#include "ui/widgets/CurveEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace zolt::testing
{
using headless::SyntheticMouse;
using headless::alt;
using headless::ctrl;
using headless::rightButton;
using headless::shift;

// A curve-editor listener that writes each call into a shared log, prefixed with its name, and can change the
// handle it is handed.
class RecordingCurveListener : public CurveEditor::Listener
{
public:
    // Only a reference to the log is stored, so the vector must outlive the listener.
    RecordingCurveListener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

    void handleDragStarted(CurveEditor*, int id, CurveEditor::Handle& handle) override
    {
        record("dragStarted", id);
        // Both hooks are optional: an empty std::function is skipped, so only tests that set one
        // change the handle during a drag or move.
        if (onDragStarted)
            onDragStarted(handle);
    }
    void handleDragEnded(CurveEditor*, int id, CurveEditor::Handle& handle) override
    {
        record("dragEnded", id);
        // Drag end and double click always relabel the handle, so a test can check whether the
        // editor kept the change.
        handle.label = "changed";
    }
    void handlePositionChanged(CurveEditor*, int id, CurveEditor::Handle& handle) override
    {
        record("position", id);
        if (onPosition)
            onPosition(handle);
    }
    void handleFocusChanged(CurveEditor*, int id) override { record("focus", id); }
    void handleDoubleClick(CurveEditor*, int id, CurveEditor::Handle& handle) override
    {
        record("doubleClick", id);
        handle.label = "changed";
    }
    void backGroundDoubleClick(CurveEditor*, const juce::Point<float>& p) override
    {
        log.push_back(name + " backGroundDoubleClick " + p.toString().toStdString());
    }
    void backGroundClick(CurveEditor*, const juce::Point<float>& p, const juce::ModifierKeys&) override
    {
        log.push_back(name + " backGroundClick " + p.toString().toStdString());
    }

    std::function<void(CurveEditor::Handle&)> onDragStarted;
    std::function<void(CurveEditor::Handle&)> onPosition;

private:
    // Entries read as name, event and id, for example "a dragStarted 3".
    void record(const char* what, int id) { log.push_back(name + " " + what + " " + std::to_string(id)); }

    std::string name;
    std::vector<std::string>& log;
};

// Reads the state an editor keeps to itself.
template <typename Editor>
class Inspectable : public Editor
{
public:
    using Editor::crosshairActive;
    using Editor::cursorInfo;
    using Editor::cursorInfoPosition;
    using Editor::cursorInfoVisible;
    using Editor::focusedHandle;
    using Editor::horizontalGridPositions;
    using Editor::hoveredHandle;
    using Editor::rubberBand;
    using Editor::state;
    using Editor::toPixelX;
    using Editor::toPixelY;
    using Editor::verticalGridPositions;

    bool hasCurve(int id) const
    {
        // Curves are read under the editor's curveLock, while hasHandle reads handles with no
        // lock.
        const juce::ScopedLock lock(this->curveLock);
        return this->curves.contains(id);
    }

    Curve getCurve(int id) const
    {
        const juce::ScopedLock lock(this->curveLock);
        return this->curves[id];
    }

    bool hasHandle(int id) const { return this->handles.contains(id); }

    // The pixel centre of a handle, truncated as the hit test does.
    juce::Point<int> pixelOf(int id) const
    {
        const auto handle = this->getHandle(id);
        // Truncates with static_cast where pixelAt rounds: a pixel x of 10.7 gives 10 here and 11
        // from pixelAt.
        return { static_cast<int>(this->toPixelX(handle.position.x)), static_cast<int>(this->toPixelY(handle.position.y)) };
    }

    juce::Point<int> pixelAt(float x, float y) const
    {
        return { juce::roundToInt(this->toPixelX(x)), juce::roundToInt(this->toPixelY(y)) };
    }
};
} // namespace zolt::testing
