/*
 * Drives a CurveEditor with a synthetic mouse and checks what it reports, and in what order,
 * through its overridable hooks and its listeners. HookedEditor writes each hook call into the
 * same string log that the fixture's two recording listeners write to, so one sequence check
 * covers hooks and listeners together. Besides the log, the tests read the editor's interaction
 * state, its focused and hovered handles, its rubber band and its crosshair fields directly.
 * Pointer pixels come from the editor's own mapping (pixelOf), and expected normalised points come
 * from the fixture's copy of that mapping for the 320 x 200 plot.
 */
#include "ui/widgets/CurveEditorTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace zolt::testing;
using ::testing::ElementsAre;
using Handle = CurveEditor::Handle;

// Logs the editor's own hooks into the same log as the listeners.
class HookedEditor : public Inspectable<CurveEditor>
{
public:
    // Keeps a reference to the log, so the log must outlive the editor.
    explicit HookedEditor(std::vector<std::string>& log) : log(log) {}

    // The handle comes by reference: whatever onPosition writes into it is what the listeners see
    // next, and what they leave is what gets stored.
    void handlePositionChanged(int id, Handle& handle) override
    {
        log.push_back("hook position " + std::to_string(id));
        if (onPosition)
            onPosition(handle);
    }
    void handleFocusChanged(int id) override { log.push_back("hook focus " + std::to_string(id)); }
    void handleDoubleClick(int id, Handle&) override { log.push_back("hook doubleClick " + std::to_string(id)); }
    void backGroundDoubleClick(const juce::Point<float>& p) override
    {
        log.push_back("hook backGroundDoubleClick " + p.toString().toStdString());
    }
    void backGroundClick(const juce::Point<float>& p, const juce::ModifierKeys&) override
    {
        log.push_back("hook backGroundClick " + p.toString().toStdString());
    }
    // Overwrites the text outright, which is why the crosshair test reads "hook" plus the
    // normalised point.
    void getCursorInfoFromPoint(const juce::Point<float>& p, juce::String& text) override
    {
        text = "hook " + p.toString();
    }

    std::function<void(Handle&)> onPosition;

private:
    std::vector<std::string>& log;
};

class CurveEditorInteractionTest : public UiTest
{
protected:
    CurveEditorInteractionTest()
    {
        // Listeners are called from the last registered to the first, so every logged event shows
        // second before first.
        editor.addListener(&first);
        editor.addListener(&second);
        editor.addListener(&second); // a second registration is ignored
        // A null listener never shows in the log: each event has one entry per real listener.
        editor.addListener(nullptr);
    }

    // Builds a handle at a normalised position (0 to 1 on each axis) with rotation 0, returned by
    // value so a test can change it before setHandle.
    Handle handleAt(float x, float y, float size = 12.0f, bool selectable = true)
    {
        Handle handle;
        handle.position = { x, y };
        handle.size = size;
        handle.rotation = 0;
        handle.colour = juce::Colours::orange;
        handle.selectable = selectable;
        return handle;
    }

    // The normalised point of a pixel, as the editor computes it for a 320 x 200 plot.
    static std::string normalised(int x, int y)
    {
        // Pixel 1 maps to 0 and pixel 320 to 1, and y is flipped, so row 1 is 1 and row 200 is 0.
        // For (40, 30): x = 39 / 319 ≈ 0.122 and y = 1 − 29 / 199 ≈ 0.854. Results are compared as
        // text, so both sides use the same float formatting.
        return juce::Point<float>(juce::jlimit(0.0f, 1.0f, (static_cast<float>(x) - 1.0f) / 319.0f),
                                  juce::jlimit(0.0f, 1.0f, 1.0f - (static_cast<float>(y) - 1.0f) / 199.0f))
            .toString()
            .toStdString();
    }

    // Declared before editor because members are built in declaration order and the editor binds
    // its reference to the log while it is constructed.
    std::vector<std::string> log;
    HookedEditor editor { log };
    SyntheticMouse mouse { editor };
    RecordingCurveListener first { "first", log };
    RecordingCurveListener second { "second", log };
};

TEST_F(CurveEditorInteractionTest, AClickOnAHandleStartsAndEndsADragWithoutMovingIt)
{
    editor.setHandle(5, handleAt(0.5f, 0.5f));
    const auto at = editor.pixelOf(5);
    mouse.press(at);
    // The press alone puts the editor into handlePressed; only the release returns it to idle.
    EXPECT_EQ(editor.state, CurveEditor::handlePressed);
    mouse.release(at);

    // Hooks first, then the listeners from the last registered to the first.
    EXPECT_THAT(log, ElementsAre("hook focus 5", "second focus 5", "first focus 5", "second dragStarted 5",
                                 "first dragStarted 5", "second position 5", "first position 5", "second dragEnded 5",
                                 "first dragEnded 5"));
    EXPECT_EQ(editor.getHandle(5).position, juce::Point<float>(0.5f, 0.5f));
    EXPECT_EQ(editor.state, CurveEditor::idle);
    EXPECT_EQ(editor.focusedHandle, 5) << "the handle keeps the focus after the release";

    // A second press on the focused handle does not announce the focus again.
    log.clear();
    mouse.press(at);
    EXPECT_EQ(log.front(), "second dragStarted 5");
}

TEST_F(CurveEditorInteractionTest, ADragMovesTheHandleOnlyAfterFourPixels)
{
    editor.setHandle(1, handleAt(0.5f, 0.5f));
    const auto at = editor.pixelOf(1);
    mouse.press(at);
    log.clear();

    // At 3 px the pointer is under the drag threshold, so the state stays handlePressed; at 4 px
    // it crosses it.
    mouse.drag(at + juce::Point<int>(3, 0));
    EXPECT_EQ(editor.state, CurveEditor::handlePressed);
    mouse.drag(at + juce::Point<int>(4, 0));
    EXPECT_EQ(editor.state, CurveEditor::handleDragging);
    EXPECT_TRUE(log.empty()) << "the event that starts the drag does not move the handle";
    EXPECT_EQ(editor.getHandle(1).position, juce::Point<float>(0.5f, 0.5f));

    // Only moves after the threshold move the handle, and each one reaches the hook first, then
    // second, then first.
    const auto to = at + juce::Point<int>(30, -20);
    mouse.drag(to);
    EXPECT_THAT(log, ElementsAre("hook position 1", "second position 1", "first position 1"));
    EXPECT_EQ(editor.getHandle(1).position.toString().toStdString(), normalised(to.x, to.y));

    mouse.release(to);
    EXPECT_EQ(editor.state, CurveEditor::idle);
}

TEST_F(CurveEditorInteractionTest, AltAndShiftLockAnAxisOfTheDrag)
{
    // Each case gives the modifiers held while dragging and which axes should move: none or Shift
    // moves both, Alt alone keeps x fixed, and Shift with Alt keeps y fixed.
    const struct
    {
        juce::ModifierKeys mods;
        bool movesX;
        bool movesY;
    } cases[] = {
        { {}, true, true },
        { shift, true, true },
        { alt, false, true },
        { juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier), true, false },
    };
    for (const auto& c : cases)
    {
        editor.setHandle(1, handleAt(0.5f, 0.5f));
        const auto at = editor.pixelOf(1);
        mouse.press(at);
        // The first drag only crosses the 4 px threshold; the second, to (+40, −30), is the one
        // that moves the handle.
        mouse.drag(at + juce::Point<int>(10, 10), c.mods);
        mouse.drag(at + juce::Point<int>(40, -30), c.mods);
        // Read before the release, which goes back to the start pixel.
        const auto position = editor.getHandle(1).position;
        mouse.release(at);

        // An exact comparison with 0.5 works because a locked axis keeps the value handleAt set.
        EXPECT_EQ(position.x != 0.5f, c.movesX) << c.mods.getRawFlags();
        EXPECT_EQ(position.y != 0.5f, c.movesY) << c.mods.getRawFlags();
    }
}

TEST_F(CurveEditorInteractionTest, PositionsOutsideThePlotAreClampedAndListenersMayAdjustThem)
{
    editor.setHandle(1, handleAt(0.5f, 0.5f));
    const auto at = editor.pixelOf(1);
    mouse.press(at);
    mouse.drag(at + juce::Point<int>(0, 10));
    // (−80, 500) lies left of and below the plot; with y flipped, both coordinates clamp to 0.
    mouse.drag({ -80, 500 });
    EXPECT_EQ(editor.getHandle(1).position, juce::Point<float>(0.0f, 0.0f));
    // (900, −70) lies right of and above the plot, so both coordinates clamp to 1.
    mouse.drag({ 900, -70 });
    EXPECT_EQ(editor.getHandle(1).position, juce::Point<float>(1.0f, 1.0f));

    // The hook sees the position first; what the listeners leave is stored.
    editor.onPosition = [](Handle& h) { h.position.y = 0.25f; };
    first.onPosition = [](Handle& h) { h.position.x = juce::jmin(h.position.x, 0.75f); };
    // At (310, 10) the pointer maps to about (0.969, 0.955). The hook forces y to 0.25, then first
    // caps x at 0.75, which gives (0.75, 0.25).
    mouse.drag({ 310, 10 });
    EXPECT_EQ(editor.getHandle(1).position, juce::Point<float>(0.75f, 0.25f));
}

TEST_F(CurveEditorInteractionTest, TheNearestHandleInsideItsSquareIsHit)
{
    // A handle of size 6 is hit up to 5 px to the right of its centre, not at 6.
    editor.setHandle(1, handleAt(0.5f, 0.5f, 6.0f));
    const auto centre = editor.pixelOf(1);
    mouse.move(centre + juce::Point<int>(5, 0));
    EXPECT_EQ(editor.hoveredHandle, 1);
    mouse.move(centre + juce::Point<int>(6, 0));
    EXPECT_EQ(editor.hoveredHandle, -1);
    mouse.move(centre + juce::Point<int>(0, -6));
    EXPECT_EQ(editor.hoveredHandle, 1) << "the square reaches one pixel further up and left";

    // Two handles: the nearer wins; at equal distance the one earlier in map order (the lower id here).
    editor.setHandle(2, handleAt(0.5f, 0.5f, 6.0f));
    // Copying handle 1 to id 3 and removing 1 leaves two identical handles, 2 and 3, at the same
    // place.
    editor.setHandle(3, editor.getHandle(1));
    editor.removeHandle(1);
    auto right = editor.getHandle(3);
    // One normalised unit spans 319 px, so adding 4 / 319 moves handle 3 exactly 4 px right, as
    // the assertion checks.
    right.position.x = editor.getHandle(2).position.x + 4.0f / 319.0f;
    editor.setHandle(3, right);
    const auto left = editor.pixelOf(2);
    const auto other = editor.pixelOf(3);
    ASSERT_EQ(other.x - left.x, 4);
    // At +2 the pointer is 2 px from each handle, so the tie goes to 2. At +3 it is 1 px from
    // handle 3 and 3 px from handle 2.
    mouse.move(left + juce::Point<int>(2, 0));
    EXPECT_EQ(editor.hoveredHandle, 2);
    mouse.move(left + juce::Point<int>(3, 0));
    EXPECT_EQ(editor.hoveredHandle, 3);
    mouse.move(left + juce::Point<int>(1, 0));
    EXPECT_EQ(editor.hoveredHandle, 2);

    // Leaving the editor ends any interaction but keeps the hovered handle.
    mouse.exit({ -5, -5 });
    EXPECT_EQ(editor.hoveredHandle, 2);
    EXPECT_EQ(editor.state, CurveEditor::idle);
}

TEST_F(CurveEditorInteractionTest, ABackgroundClickWithoutSelectionClearsTheFocusAndReportsTheClick)
{
    editor.setHandle(1, handleAt(0.5f, 0.5f));
    // The click focuses handle 1, so the background press below has a focus to clear.
    mouse.click(editor.pixelOf(1));
    log.clear();

    mouse.press({ 40, 30 });
    // With selection disabled, a background press starts no rubber band and the editor stays idle.
    EXPECT_EQ(editor.state, CurveEditor::idle);
    mouse.release({ 40, 30 });

    // The loss of focus is reported before the click, and each report goes to the hook first and
    // then to the listeners in reverse order of registration.
    EXPECT_THAT(log, ElementsAre("hook focus -1", "second focus -1", "first focus -1",
                                 "hook backGroundClick " + normalised(40, 30),
                                 "second backGroundClick " + normalised(40, 30),
                                 "first backGroundClick " + normalised(40, 30)));
    EXPECT_EQ(editor.focusedHandle, -1);
}

TEST_F(CurveEditorInteractionTest, ChangesToTheHandleAreKeptFromPressesAndDragsOnly)
{
    editor.setHandle(1, handleAt(0.5f, 0.5f));
    // A change made in the dragStarted callback is stored, unlike the renames on release and
    // double click checked below.
    second.onDragStarted = [](Handle& h) { h.label = "from the press"; };
    const auto at = editor.pixelOf(1);
    mouse.press(at);
    EXPECT_EQ(editor.getHandle(1).label, "from the press");

    // The recording listeners rename the handle on release and double click; neither is stored.
    mouse.release(at);
    mouse.doubleClick(at);
    EXPECT_EQ(editor.getHandle(1).label, "from the press");
}

TEST_F(CurveEditorInteractionTest, DoubleClicksGoToTheFocusedHandleOrTheBackground)
{
    editor.setHandle(1, handleAt(0.5f, 0.5f));
    editor.setHandle(2, handleAt(0.8f, 0.5f));
    mouse.click(editor.pixelOf(1));
    log.clear();

    // The hook hears the handle under the pointer, the listeners the focused one (the press focused it).
    mouse.doubleClick(editor.pixelOf(1));
    // The double click also delivers a press and a release, so a drag start and an unmoved
    // position come before the double-click reports and a drag end comes after them. No focus
    // entries appear because handle 1 already has the focus.
    EXPECT_THAT(log, ElementsAre("second dragStarted 1", "first dragStarted 1", "second position 1",
                                 "first position 1", "hook doubleClick 1", "second doubleClick 1",
                                 "first doubleClick 1", "second dragEnded 1", "first dragEnded 1"));

    // A third click is no double click.
    log.clear();
    // Called directly with a click count of 3. The editor ignores it, so nothing is logged.
    editor.mouseDoubleClick(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                             editor.pixelOf(1).toFloat(), {}, 1.0f, 0, 0, 0, 0, &editor, &editor,
                                             juce::Time(), editor.pixelOf(1).toFloat(), juce::Time(), 3, false));
    EXPECT_TRUE(log.empty());

    const juce::Point<int> background(100, 150);
    mouse.click(background);
    log.clear();
    // Checked with Contains rather than as an exact sequence, because the clicks around it log
    // more. (100, 150) normalises to about (0.310, 0.251).
    mouse.doubleClick(background);
    EXPECT_THAT(log, ::testing::Contains("hook backGroundDoubleClick " + normalised(100, 150)));
    EXPECT_THAT(log, ::testing::Contains("first backGroundDoubleClick " + normalised(100, 150)));
}

TEST_F(CurveEditorInteractionTest, ClicksSelectHandlesWhileSelectionIsEnabled)
{
    editor.selectionEnabled = true;
    editor.setHandle(1, handleAt(0.2f, 0.5f));
    editor.setHandle(2, handleAt(0.5f, 0.5f));
    editor.setHandle(3, handleAt(0.8f, 0.5f, 12.0f, false));
    editor.setHandle(4, handleAt(0.8f, 0.2f));

    mouse.click(editor.pixelOf(1));
    EXPECT_TRUE(editor.getHandle(1).selected);

    // Shift keeps the selection; so does a press on a handle that cannot be selected.
    mouse.click(editor.pixelOf(2), shift);
    mouse.click(editor.pixelOf(3));
    EXPECT_TRUE(editor.getHandle(1).selected);
    EXPECT_TRUE(editor.getHandle(2).selected);
    EXPECT_FALSE(editor.getHandle(3).selected);

    // A plain press on an unselected handle starts a new selection.
    mouse.click(editor.pixelOf(4));
    EXPECT_FALSE(editor.getHandle(1).selected);
    EXPECT_FALSE(editor.getHandle(2).selected);
    EXPECT_TRUE(editor.getHandle(4).selected);

    // Without the switch nothing is selected.
    editor.selectionEnabled = false;
    mouse.click(editor.pixelOf(1));
    EXPECT_FALSE(editor.getHandle(1).selected);
}

TEST_F(CurveEditorInteractionTest, ARubberBandSelectsTheHandlesItCoversAndFocusesTheFirst)
{
    editor.selectionEnabled = true;
    // The band drawn below runs from (40, 150) to (170, 60), which covers about x 0.122 to 0.530
    // and y 0.251 to 0.704. Handles 2 and 3 lie inside it; handles 1 and 4 lie outside.
    editor.setHandle(1, handleAt(0.05f, 0.5f));
    editor.setHandle(2, handleAt(0.4f, 0.5f));
    editor.setHandle(3, handleAt(0.45f, 0.55f, 12.0f, false));
    editor.setHandle(4, handleAt(0.8f, 0.5f));
    auto selected = handleAt(0.8f, 0.5f);
    selected.selected = true;
    // Handle 4 starts selected, so the test can see the new band clear it.
    editor.setHandle(4, selected);

    // Focuses handle 1 before the band starts, which is why -1 is announced below.
    mouse.click(editor.pixelOf(1));
    log.clear();

    mouse.press({ 40, 150 });
    EXPECT_EQ(editor.state, CurveEditor::rubberBandSelecting);
    EXPECT_FALSE(editor.getHandle(4).selected) << "a new rubber band clears the selection";
    const juce::Point<int> corner(170, 60);
    mouse.drag(corner);
    // The band is the rectangle between the press point and the current corner: it starts at x 40
    // and y 60 and is 130 wide and 90 high.
    EXPECT_EQ(editor.rubberBand, juce::Rectangle<int>(40, 60, 130, 90));
    EXPECT_FALSE(editor.getHandle(1).selected);
    EXPECT_TRUE(editor.getHandle(2).selected);
    EXPECT_FALSE(editor.getHandle(3).selected) << "covered but not selectable";
    EXPECT_FALSE(editor.getHandle(4).selected);
    EXPECT_EQ(editor.focusedHandle, 2);

    // After a handle had the focus, the rubber band announces -1 twice before it focuses the first caught.
    EXPECT_THAT(log, ElementsAre("hook focus -1", "second focus -1", "first focus -1", "hook focus -1",
                                 "second focus -1", "first focus -1", "hook focus 2", "second focus 2",
                                 "first focus 2"));

    // The band is drawn while it is being pulled.
    const auto image = paintComponent(editor);
    // Pixel (100, 140) lies inside the band and must be brighter than the plain background.
    EXPECT_GT(image.getPixelAt(100, 140).getBrightness(), juce::Colour(0xff232429).getBrightness());

    mouse.release(corner);
    EXPECT_EQ(editor.state, CurveEditor::idle);
}

TEST_F(CurveEditorInteractionTest, HoldingAltShowsACrosshairWithTheReadoutOfTheIdlePlot)
{
    editor.crosshairEnabled = true;
    const juce::Point<int> at(100, 50);
    // Holding Alt during a plain move over an idle plot turns the crosshair and the readout on.
    mouse.move(at, alt);
    EXPECT_TRUE(editor.crosshairActive);
    EXPECT_TRUE(editor.cursorInfoVisible);
    // The recording listeners leave the text empty (the default clears it), so the hook fills it in.
    EXPECT_EQ(editor.cursorInfo.toStdString(), "hook " + normalised(at.x, at.y));
    EXPECT_EQ(editor.cursorInfoPosition, at.toFloat());

    const auto image = paintComponent(editor);
    const auto grey = juce::Colours::grey.getARGB();
    // (250, 50) is on the horizontal line through the pointer's row, and (100, 150) is on the
    // vertical line through its column.
    EXPECT_EQ(argbAt(image, 250, at.y), grey);
    EXPECT_EQ(argbAt(image, at.x, 150), grey);

    mouse.move(at);
    EXPECT_FALSE(editor.crosshairActive);
    EXPECT_FALSE(editor.cursorInfoVisible);

    // While a handle is pressed, Alt shows nothing.
    editor.setHandle(1, handleAt(0.5f, 0.5f));
    mouse.press(editor.pixelOf(1));
    // Calls the modifier handler directly, as if Alt were pressed while the handle is held.
    editor.modifierKeysChanged(alt);
    EXPECT_FALSE(editor.crosshairActive);

    // Without the switch, Alt shows nothing either.
    mouse.release(editor.pixelOf(1));
    editor.crosshairEnabled = false;
    mouse.move(at, alt);
    EXPECT_FALSE(editor.crosshairActive);
}
} // namespace
