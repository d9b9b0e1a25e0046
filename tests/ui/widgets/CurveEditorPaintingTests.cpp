/*
 * Paints a CurveEditor into an image and checks single pixels to pin down how each layer is drawn:
 * the background with its outline and inner shadow, curves and their fills, grid lines, handle
 * bodies with their selected and hovered looks, guides and labels, and the information box beside
 * a pressed handle. Expected pixels follow the plot's mapping of normalised 0 to 1 onto its 320 x
 * 200 pixels, with y flipped so that 1 is the top. Handle shapes are checked on their paths alone,
 * without painting. The last test paints on one thread while another thread sets and removes
 * curves, then destroys the editor while repaints for it are still queued.
 */
#include "ui/widgets/CurveEditorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
using namespace zolt::testing;
using Handle = CurveEditor::Handle;

// The plot colour that the default look paints. Most checks compare pixels with it, and hasInk
// looks for anything other than it in a region.
const juce::Colour plotBackground(0xff232429);

class CurveEditorPaintingTest : public UiTest
{
protected:
    // Curve takes a juce::Array of points, and this builds one from a brace list.
    static juce::Array<juce::Point<float>> points(std::initializer_list<juce::Point<float>> list)
    {
        juce::Array<juce::Point<float>> result;
        for (const auto& p : list)
            result.add(p);
        return result;
    }

    // Sets shape and colour, and leaves selectable at its default.
    static Handle handleAt(float x, float y, int shape, juce::Colour colour, float size = 12.0f)
    {
        Handle handle;
        handle.position = { x, y };
        handle.size = size;
        handle.shape = shape;
        handle.rotation = 0;
        handle.colour = colour;
        return handle;
    }

    Inspectable<CurveEditor> editor;
};

TEST_F(CurveEditorPaintingTest, ANewEditorPaintsBackgroundOutlineAndInnerShadowOnly)
{
    EXPECT_EQ(editor.getWidth(), 320);
    EXPECT_EQ(editor.getHeight(), 200);
    EXPECT_EQ(editor.focusedHandle, -1);
    EXPECT_EQ(editor.hoveredHandle, -1);
    EXPECT_EQ(editor.state, CurveEditor::idle);

    const auto image = paintComponent(editor);
    const auto outline = juce::Colours::white.withBrightness(0.3f);
    EXPECT_EQ(argbAt(image, 160, 100), plotBackground.getARGB());
    // Column 319 and row 199 are the last ones, and the outline runs along them.
    EXPECT_EQ(argbAt(image, 319, 100), outline.getARGB());
    EXPECT_EQ(argbAt(image, 160, 199), outline.getARGB());
    // The shadow darkens the top and left edges and is gone 6 px in.
    EXPECT_LT(image.getPixelAt(160, 2).getBrightness(), plotBackground.getBrightness());
    EXPECT_LT(image.getPixelAt(2, 100).getBrightness(), plotBackground.getBrightness());
    EXPECT_EQ(argbAt(image, 160, 7), plotBackground.getARGB());
    EXPECT_EQ(argbAt(image, 7, 100), plotBackground.getARGB());
    // From 7 px in, the plot holds nothing but the background.
    EXPECT_FALSE(hasInk(image, { 7, 7, 312, 192 }, plotBackground, 0));
}

TEST_F(CurveEditorPaintingTest, WithoutATheme_NoShadowIsDrawn)
{
    // A plain LookAndFeel_V4 brings no shadow. The background colour is set explicitly so the
    // pixels can still be compared with plotBackground.
    juce::LookAndFeel_V4 plain;
    editor.setLookAndFeel(&plain);
    editor.setColour(CurveEditor::backgroundColourId, plotBackground);
    const auto image = paintComponent(editor);
    // Detached before plain goes out of scope, so the editor does not go on using a destroyed
    // look.
    editor.setLookAndFeel(nullptr);

    EXPECT_EQ(argbAt(image, 160, 2), plotBackground.getARGB());
    EXPECT_EQ(argbAt(image, 2, 100), plotBackground.getARGB());
}

TEST_F(CurveEditorPaintingTest, CurvesSpanTheFullWidthAndFillToTheirBaseline)
{
    // A line at y 0.5 (pixel row 100) from x 0.3 to 0.7 starts and ends at the edges.
    const auto middle = points({ { 0.3f, 0.5f }, { 0.5f, 0.5f }, { 0.7f, 0.5f } });
    // The second colour draws the line and the third the fill, as the checks show.
    // transparentBlack turns either one off.
    editor.setCurve(1, Curve(middle, juce::Colours::red, juce::Colours::transparentBlack, 1.0f));
    auto image = paintComponent(editor);
    EXPECT_EQ(argbAt(image, 10, 100), juce::Colours::red.getARGB()) << "starts at the left edge";
    EXPECT_EQ(argbAt(image, 310, 100), juce::Colours::red.getARGB()) << "ends at the right edge";

    // The fill reaches the bottom edge, and nothing above the line.
    editor.setCurve(1, Curve(middle, juce::Colours::transparentBlack, juce::Colours::blue, 1.0f));
    image = paintComponent(editor);
    EXPECT_EQ(argbAt(image, 10, 150), juce::Colours::blue.getARGB());
    EXPECT_EQ(argbAt(image, 160, 198), juce::Colours::blue.getARGB());
    EXPECT_EQ(argbAt(image, 160, 50), plotBackground.getARGB());

    // A baseline of 1 fills above the line instead.
    Curve up(middle, juce::Colours::transparentBlack, juce::Colours::blue, 1.0f);
    // The fill runs from the line to this baseline. 1 is the top of the plot, so the area below
    // the line stays background.
    up.fillBaseline = 1.0f;
    editor.setCurve(1, up);
    image = paintComponent(editor);
    EXPECT_EQ(argbAt(image, 160, 50), juce::Colours::blue.getARGB());
    EXPECT_EQ(argbAt(image, 160, 150), plotBackground.getARGB());
}

TEST_F(CurveEditorPaintingTest, CurvesThatDrawNothing)
{
    // Each case breaks one condition for drawing: at least two points, and at least one visible
    // colour.
    const Curve cases[] = {
        Curve(points({ { 0.5f, 0.5f } }), juce::Colours::red, juce::Colours::blue, 2.0f), // one point
        Curve(points({ { 0.0f, 0.5f }, { 1.0f, 0.5f } }), juce::Colours::transparentBlack,
              juce::Colours::transparentBlack, 2.0f), // nothing to draw with
        Curve(), // no points
    };
    for (const auto& curve : cases)
    {
        editor.setCurve(7, curve);
        const auto image = paintComponent(editor);
        // The failure message names the case by its point count.
        EXPECT_FALSE(hasInk(image, { 7, 7, 312, 192 }, plotBackground, 0)) << curve.points.size() << " points";
    }
}

TEST_F(CurveEditorPaintingTest, PointsBeyondTwoUnitsAreDrawnAtTwo)
{
    // Only the middle point takes y; the outer points stay at 0.2, so only the peak changes
    // between images.
    const auto paintAt = [&](float y) {
        editor.setCurve(1, Curve(points({ { 0.0f, 0.2f }, { 0.5f, y }, { 1.0f, 0.2f } }), juce::Colours::red,
                                 juce::Colours::blue, 1.0f));
        return paintComponent(editor);
    };
    const auto atThree = paintAt(3.0f);
    const auto atTwo = paintAt(2.0f);
    const auto atOnePointFive = paintAt(1.5f);
    // Every third pixel of the images for 3 and 2 must match, which shows that 3 is drawn as 2.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 320; x += 3)
            ASSERT_EQ(argbAt(atThree, x, y), argbAt(atTwo, x, y)) << x << ", " << y;
    // At 1.5 the peak is drawn differently, so the match above does not come from both peaks lying
    // off the plot.
    EXPECT_NE(argbAt(atTwo, 70, 20), argbAt(atOnePointFive, 70, 20));
}

TEST_F(CurveEditorPaintingTest, LaterCurvesInMapOrderAreDrawnOver)
{
    const auto flat = points({ { 0.0f, 0.5f }, { 1.0f, 0.5f } });
    // Id 2 is set first, yet the map draws 1 before 2, so green ends up on top.
    editor.setCurve(2, Curve(flat, juce::Colours::transparentBlack, juce::Colours::green, 1.0f));
    editor.setCurve(1, Curve(flat, juce::Colours::transparentBlack, juce::Colours::red, 1.0f));
    EXPECT_EQ(argbAt(paintComponent(editor), 160, 150), juce::Colours::green.getARGB());
}

TEST_F(CurveEditorPaintingTest, GridLinesFollowTheirPositions)
{
    editor.setGridPositions({ 0.5f }, {});
    auto image = paintComponent(editor);
    const int row = juce::roundToInt(0.5f * 199.0f + 1.0f) - 1; // the half-pixel line lies on this row
    // The line's rows hold ink, and above and below it, beyond a small margin, there is only
    // background.
    EXPECT_TRUE(hasInk(image, { 20, row, 280, 2 }, plotBackground));
    EXPECT_FALSE(hasInk(image, { 7, 7, 312, row - 8 }, plotBackground, 0));
    EXPECT_FALSE(hasInk(image, { 7, row + 3, 312, 190 - row }, plotBackground, 0));

    editor.setGridPositions({}, { 0.25f });
    image = paintComponent(editor);
    // For 0.25: 0.25 × 319 + 1 = 80.75, truncated to column 80. Ink is looked for in columns 79
    // and 80, and nothing may appear from column 82 on.
    const int column = static_cast<int>(0.25f * 319.0f + 1.0f);
    EXPECT_TRUE(hasInk(image, { column - 1, 20, 2, 160 }, plotBackground));
    EXPECT_FALSE(hasInk(image, { column + 2, 7, 312 - column, 192 }, plotBackground, 0));
}

// The inside and outside points are in path coordinates around the handle's centre. The rectangle
// case puts the shape's edge between 0.45 and 0.55.
TEST_F(CurveEditorPaintingTest, HandleShapesPointWhereTheirRotationTurnsThem)
{
    const struct
    {
        int shape;
        int rotation;
        juce::Point<float> inside;
        juce::Point<float> outside;
    } cases[] = {
        { CurveEditor::ellipseShape, 0, { 0.0f, 0.45f }, { 0.45f, 0.45f } },
        { CurveEditor::rectangleShape, 0, { 0.45f, 0.45f }, { 0.55f, 0.0f } },
        { CurveEditor::triangleShape, 0, { 0.0f, 0.2f }, { 0.0f, -0.3f } },   // points down
        { CurveEditor::triangleShape, 1, { -0.2f, 0.0f }, { -0.2f, 0.3f } },  // points left
        { CurveEditor::triangleShape, 3, { 0.2f, 0.0f }, { 0.2f, 0.3f } },    // points right
        { CurveEditor::triangleShape, 2, { 0.0f, -0.2f }, { 0.0f, 0.3f } },   // points up
        { CurveEditor::teeShape, 0, { 0.0f, 0.2f }, { 0.3f, 0.2f } },         // stem down
        { CurveEditor::teeShape, 0, { -0.45f, -0.15f }, { -0.45f, 0.0f } },   // bar on top
        { CurveEditor::teeShape, 2, { 0.0f, -0.2f }, { 0.45f, -0.1f } },      // stem up
    };
    for (const auto& c : cases)
    {
        // Only shape and rotation are set, because getPath is checked here without a position,
        // size or colour.
        Handle handle;
        handle.shape = c.shape;
        handle.rotation = c.rotation;
        const auto path = handle.getPath();
        EXPECT_TRUE(path.contains(c.inside)) << c.shape << " rotated " << c.rotation;
        EXPECT_FALSE(path.contains(c.outside)) << c.shape << " rotated " << c.rotation;
    }

    Handle unknown;
    // Shape 5 is none of the known shapes, so its path is empty.
    unknown.shape = 5;
    EXPECT_TRUE(unknown.getPath().isEmpty());
}

TEST_F(CurveEditorPaintingTest, AMissingHandleReadsAsTheDefaultHandle)
{
    // Id 42 was never set, so the editor answers with a default handle. Its rotation of 2 makes a
    // triangle point up.
    const auto handle = editor.getHandle(42);
    EXPECT_EQ(handle.position, juce::Point<float>());
    EXPECT_EQ(handle.size, 0.0f);
    EXPECT_EQ(handle.shape, CurveEditor::ellipseShape);
    EXPECT_EQ(handle.rotation, 2);
    EXPECT_EQ(handle.colour, juce::Colours::black);
    EXPECT_EQ(handle.flags, 0);
    EXPECT_TRUE(handle.label.isEmpty());
    EXPECT_FALSE(handle.selected);
    EXPECT_FALSE(handle.selectable);
}

TEST_F(CurveEditorPaintingTest, HandlesAreFilledOutlinedWhenSelectedAndBrightenedWhenHovered)
{
    editor.setHandle(3, handleAt(0.5f, 0.5f, CurveEditor::ellipseShape, juce::Colours::darkred, 20.0f));
    const auto centre = editor.pixelAt(0.5f, 0.5f);

    auto image = paintComponent(editor);
    // An unselected, unhovered handle is filled in its own colour.
    EXPECT_EQ(argbAt(image, centre.x, centre.y), juce::Colours::darkred.getARGB());
    // Just outside the shape: only the selection outline reaches there.
    EXPECT_EQ(argbAt(image, centre.x + 11, centre.y), plotBackground.getARGB());

    auto selected = handleAt(0.5f, 0.5f, CurveEditor::ellipseShape, juce::Colours::darkred, 20.0f);
    selected.selected = true;
    editor.setHandle(3, selected);
    image = paintComponent(editor);
    // When selected, the handle gets an outline that reaches 11 px from the centre, beyond the
    // radius of 10 of the 20 px ellipse.
    EXPECT_GT(image.getPixelAt(centre.x + 11, centre.y).getBrightness(), 0.6f);
    EXPECT_EQ(argbAt(image, centre.x, centre.y), juce::Colours::darkred.getARGB());

    // Moving a throwaway mouse onto the centre hovers the handle, and its fill then brightens by
    // 0.5.
    SyntheticMouse(editor).move(centre);
    ASSERT_EQ(editor.hoveredHandle, 3);
    image = paintComponent(editor);
    EXPECT_EQ(argbAt(image, centre.x, centre.y), juce::Colours::darkred.brighter(0.5f).getARGB());
}

TEST_F(CurveEditorPaintingTest, AnUnknownShapeStillDrawsItsGuidesAndLabel)
{
    // Shape 5 has no body, but the flags and the label are still honoured.
    auto handle = handleAt(0.25f, 0.75f, 5, juce::Colours::yellow, 16.0f);
    handle.flags = CurveEditor::horizontalGuideFlag | CurveEditor::verticalGuideFlag;
    handle.label = "M";
    editor.setHandle(1, handle);
    const auto image = paintComponent(editor);

    // Guides cross the whole plot in the handle colour (the rows and columns that the centre's lines cover most).
    const int row = static_cast<int>(editor.toPixelY(0.75f));
    const int column = static_cast<int>(editor.toPixelX(0.25f));
    // The bounds are loose because antialiased edges blend the yellow with the background.
    const auto isYellow = [](juce::Colour c) { return c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() < 60; };
    EXPECT_TRUE(isYellow(image.getPixelAt(300, row)));
    EXPECT_TRUE(isYellow(image.getPixelAt(column, 190)));
    // No shape: off the guides, the area of a 16-px ellipse holds only the white label and the background.
    bool white = false;
    // Scans the 13 x 13 square around the centre and skips the pixels within 1 px of either guide,
    // which the guides colour.
    for (int y = row - 6; y <= row + 6; ++y)
        for (int x = column - 6; x <= column + 6; ++x)
        {
            if (std::abs(y - row) <= 1 || std::abs(x - column) <= 1)
                continue;
            const auto c = image.getPixelAt(x, y);
            white = white || (c.getRed() > 200 && c.getBlue() > 200);
            EXPECT_FALSE(isYellow(c)) << x << ", " << y;
        }
    // The label shows up as at least one near-white pixel.
    EXPECT_TRUE(white);
}

TEST_F(CurveEditorPaintingTest, TheInformationBoxStaysInsideTheEditorBesideAPressedHandle)
{
    const juce::String text = "20000.0 Hz (D#10), -12.0 dB";
    editor.setCursorInfo(text);
    // The box is as wide as the text at 13 px plus 2.
    const int boxWidth = juce::Font(13.0f).getStringWidth(text) + 2;
    const struct
    {
        float x;
        float y;
        int boxLeft;
        float boxCentreBelowHandle; // pixels from the handle's centre
    } cases[] = {
        { 0.99f, 0.8f, 320 - boxWidth, 2.0f * 12.0f + 8.0f }, // right edge, upper half: below the handle
        { 0.01f, 0.2f, 0, -2.0f * 12.0f },                   // left edge, lower half: above the handle
    };
    // In the first case the box would run past the right edge, so it is pushed left to end at 320
    // and sits 2 × 12 + 8 = 32 px below the handle of size 12. In the second case it starts at 0
    // and sits 24 px above the handle.
    for (const auto& c : cases)
    {
        editor.setHandle(1, handleAt(c.x, c.y, CurveEditor::ellipseShape, juce::Colours::red));
        const auto centre = editor.pixelOf(1);
        SyntheticMouse mouse(editor);
        mouse.press(centre);
        ASSERT_EQ(editor.state, CurveEditor::handlePressed);

        const auto image = paintComponent(editor);
        EXPECT_TRUE(editor.cursorInfoVisible);
        EXPECT_FLOAT_EQ(editor.cursorInfoPosition.y, editor.toPixelY(c.y) + c.boxCentreBelowHandle);
        // The top row of the box is light (white at half alpha) from one end of the box to the other, and dark
        // beside it.
        const int top = static_cast<int>(editor.cursorInfoPosition.y - 6.5f);
        EXPECT_GT(image.getPixelAt(c.boxLeft + 1, top).getBrightness(), 0.4f) << c.x;
        EXPECT_GT(image.getPixelAt(c.boxLeft + boxWidth - 2, top).getBrightness(), 0.4f) << c.x;
        // Darkness is checked just outside the box, on whichever side has room.
        if (c.boxLeft > 2)
            EXPECT_LT(image.getPixelAt(c.boxLeft - 2, top).getBrightness(), 0.3f);
        else
            EXPECT_LT(image.getPixelAt(c.boxLeft + boxWidth + 1, top).getBrightness(), 0.3f);
        mouse.release(centre);
        EXPECT_FALSE(editor.cursorInfoVisible);
    }
}

TEST_F(CurveEditorPaintingTest, CurvesChangeFromAnotherThreadWhileTheEditorPaints)
{
    // Kept on the heap so the editor can be destroyed before the test ends, while repaints for it
    // may still be queued.
    auto plot = std::make_unique<Inspectable<CurveEditor>>();
    plot->setVisible(true);
    const auto line = points({ { 0.0f, 0.2f }, { 0.5f, 0.8f }, { 1.0f, 0.2f } });
    std::atomic<bool> done { false };
    std::thread worker([&] {
        // Each round sets curve i % 3 and removes the next id, so curves keep appearing and
        // disappearing while the main thread paints.
        for (int i = 0; i < 3000; ++i)
        {
            plot->setCurve(i % 3, Curve(line, juce::Colours::red, juce::Colours::blue, 1.0f));
            plot->removeCurve((i + 1) % 3);
        }
        done = true;
    });
    // The main thread paints until the worker finishes, so both threads use the curves throughout.
    while (! done)
        paintComponent(*plot);
    worker.join();
    // The last two rounds set 1 and 2 and removed 2 and 0.
    EXPECT_FALSE(plot->hasCurve(0));
    EXPECT_TRUE(plot->hasCurve(1));
    EXPECT_TRUE(plot->hasCurve(2));

    // The repaints the removals posted find the editor gone.
    plot.reset();
    std::atomic<bool> drained { false };
    // Messages run in the order they were posted, so once this flag is set, every repaint posted
    // before it has been handled.
    juce::MessageManager::callAsync([&] { drained = true; });
    // Runs the message loop in 10 ms slices until the flag is set.
    while (! drained)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}
} // namespace
