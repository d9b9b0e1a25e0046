// The dark theme's sliders, scroll bars, combo boxes, menus, table headers and toolbars.

#include "tools/headless/HeadlessWindow.h"
#include "ui/widgets/ThemePictures.h"

#include <cmath>

namespace
{
using namespace zolt::testing;
using zolt::headless::HeadlessWindow;
using namespace zolt::testing::dark;

// The fixture adds no members; theme, the painting helpers and colours such as grey, accent, fg
// and bg come from UiTest or zolt::testing::dark.
class DarkThemeControlsTest : public UiTest
{
};

// The columns (or rows) of the line where a slider's light grey cap is.
std::vector<int> capRun(const juce::Image& image, bool alongX, int fixed)
{
    // Collects every index along one row (alongX) or column (otherwise) whose pixel passes the cap
    // test. The indices need not be contiguous, and callers take front and back as the cap's two
    // ends.
    std::vector<int> run;
    const int length = alongX ? image.getWidth() : image.getHeight();
    for (int i = 0; i < length; ++i)
    {
        const auto c = alongX ? image.getPixelAt(i, fixed) : image.getPixelAt(fixed, i);
        // The cap test asks for brightness above 0.6 and red and blue within 20 levels of each
        // other, so a coloured pixel such as the amber accent does not count.
        if (c.getBrightness() > 0.6f && std::abs(c.getRed() - c.getBlue()) < 20)
            run.push_back(i);
    }
    return run;
}

TEST_F(DarkThemeControlsTest, TheThumbRadiusFollowsTheSliderSize)
{
    // The cases cover large sliders of both orientations, where the radius stops at 14, thin
    // sliders either way, and degenerate sizes down to 1 x 1, which still gets a radius of 2.
    const struct
    {
        int width, height, radius;
    } cases[] = { { 40, 200, 14 }, { 10, 100, 7 }, { 200, 20, 12 }, { 300, 300, 14 }, { 1, 1, 2 }, { 3, 9, 3 } };
    for (const auto& c : cases)
    {
        juce::Slider slider;
        slider.setSize(c.width, c.height);
        EXPECT_EQ(theme.getSliderThumbRadius(slider), c.radius) << c.width << " x " << c.height;
    }
}

TEST_F(DarkThemeControlsTest, TheThumbSitsWhereTheValuePutsItAndTheValueBarEndsThere)
{
    for (const double value : { 0.0, 0.25, 0.8, 1.0 })
    {
        juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange(0.0, 1.0);
        slider.setSize(200, 24);
        slider.setValue(value, juce::dontSendNotification);
        const auto image = paintComponent(slider, grey);
        // This is the pixel along the slider where the thumb's centre is expected for this value.
        const auto position = static_cast<float>(slider.getPositionOfValue(value));

        // The cap, light grey: 2.8 c = 22.4 px wide for a radius of 14 (c = 8).
        const auto cap = capRun(image, true, 12);
        ASSERT_FALSE(cap.empty()) << value;
        // The cap's midpoint must lie within 1.5 px of that position, and its width within 2 px of
        // 22.4.
        EXPECT_NEAR((cap.front() + cap.back()) / 2.0, position, 1.5) << value;
        EXPECT_NEAR(cap.back() - cap.front() + 1, 22.4, 2.0) << value;

        // The value bar (rows 8 to 15) runs from the track's start to the thumb in the accent at 0.7 alpha.
        const auto bar = over(over(grey, juce::Colours::black.withAlpha(0.2f)), accent.withAlpha(0.7f));
        // Probes sit 16 px either side of the thumb, and the 20-px guard drops a probe that would
        // fall off the slider. For 0.0 only the right-hand check runs, for 1.0 only the left-hand
        // one, and for 0.25 and 0.8 both run.
        if (position - 20 > 0)
        {
            EXPECT_LE(channelDistance(image.getPixelAt(static_cast<int>(position) - 16, 12), bar), 12) << value;
        }
        if (position + 20 < 200)
        {
            // Past the thumb the pixel must be more than 40 away from the bar colour, which shows
            // the bar stops at the thumb.
            EXPECT_GT(channelDistance(image.getPixelAt(static_cast<int>(position) + 16, 12), bar), 40) << value;
        }
        EXPECT_FALSE(hasInkOutside(image, { 0, 0, 200, 24 }, grey));
    }
}

TEST_F(DarkThemeControlsTest, AVerticalSliderHasAWideTrackAndATallCap)
{
    // 40 x 200: thumb radius 14, a 14-px track and a cap 16 wide and 22.4 tall.
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setSize(40, 200);
    slider.setValue(0.5, juce::dontSendNotification);
    const auto image = paintComponent(slider, grey);
    // The position is rounded here because it is used as a pixel row in the scans below.
    const int position = juce::roundToInt(slider.getPositionOfValue(0.5));

    // The first scan runs across the cap 5 px below the thumb's centre row, and the second runs
    // down it 5 px left of the slider's middle column, x 20.
    const auto across = capRun(image, true, position + 5);
    ASSERT_FALSE(across.empty());
    EXPECT_NEAR(across.back() - across.front() + 1, 16, 1.5);
    const auto down = capRun(image, false, 20 - 5);
    ASSERT_FALSE(down.empty());
    EXPECT_NEAR(down.back() - down.front() + 1, 22.4, 2.0);

    // The track: 14 px across at the top, where the value bar does not reach.
    int trackLeft = 40, trackRight = 0;
    // Both ends start reversed (left 40, right 0), so the first non-grey pixel sets both. Every
    // non-grey pixel on row 20 counts as track.
    for (int x = 0; x < 40; ++x)
        if (image.getPixelAt(x, 20) != grey)
        {
            trackLeft = std::min(trackLeft, x);
            trackRight = std::max(trackRight, x);
        }
    EXPECT_EQ(trackRight - trackLeft + 1, 14);
}

TEST_F(DarkThemeControlsTest, MouseAndEnabledStateColourTheValueBarAndArc)
{
    HeadlessWindow window(300, 200);
    juce::Slider linear(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Slider rotary(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    window.addAndMakeVisible(linear);
    window.addAndMakeVisible(rotary);
    linear.setBounds(0, 0, 200, 24);
    rotary.setBounds(0, 40, 100, 100);
    linear.setRange(0.0, 1.0);
    rotary.setRange(0.0, 1.0);
    linear.setValue(0.9, juce::dontSendNotification);
    rotary.setValue(1.0, juce::dontSendNotification);

    // The bare track colour is black at 0.2 over grey, and each state's bar is composited on it.
    const auto track = over(grey, juce::Colours::black.withAlpha(0.2f));
    // Each state gives the expected bar colour over the track and the expected arc colour straight
    // over grey. The disabled arc uses a half-alpha mid grey, and the disabled bar uses white at
    // 0.3.
    const struct
    {
        const char* state;
        juce::Colour bar, arc;
    } cases[] = {
        { "normal", over(track, accent.withAlpha(0.7f)), over(grey, accent.withAlpha(0.7f)) },
        { "hover", over(track, accent), over(grey, accent) },
        { "disabled", over(track, juce::Colours::white.withAlpha(0.3f)), over(grey, juce::Colour(0x80808080)) },
    };
    // Only the hover case moves the mouse, first onto the linear slider and then onto the rotary
    // before each is painted. window.release() ends every pass.
    for (const auto& c : cases)
    {
        const juce::String state = c.state;
        linear.setEnabled(state != "disabled");
        rotary.setEnabled(state != "disabled");
        if (state == "hover")
            window.hover(linear);
        auto image = paintComponent(linear, grey);
        EXPECT_LE(channelDistance(image.getPixelAt(40, 12), c.bar), 6) << c.state;
        if (state == "hover")
            window.hover(rotary);
        // The rotary is 100 px, so its centre is (50, 50). 43 is about 0.9 of the 48-px radius, so
        // the probe at x 7 lies on the arc, which a value of 1.0 fills across its whole sweep.
        image = paintComponent(rotary, grey);
        // The arc at the left, 0.9 of the radius from the centre.
        EXPECT_LE(channelDistance(image.getPixelAt(50 - 43, 50), c.arc), 6) << c.state;
        window.release();
    }
}

TEST_F(DarkThemeControlsTest, TheRotaryPointerShowsTheValueAndTheRestOfTheArcIsDark)
{
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setSize(100, 100);
    const auto params = slider.getRotaryParameters();
    // The checks treat 48 px as the knob radius of a 100 x 100 rotary.
    const float radius = 48.0f;

    for (const double value : { 0.0, 0.3, 0.75 })
    {
        slider.setValue(value, juce::dontSendNotification);
        const auto image = paintComponent(slider, grey);
        // Maps the value linearly between the start and end angles: 0.3 lands 30% of the way along
        // the sweep.
        const auto angle = params.startAngleRadians + static_cast<float>(value) * (params.endAngleRadians - params.startAngleRadians);
        // Angles run clockwise from straight up, so x uses sin and y subtracts cos, because screen
        // y grows downwards.
        const auto at = [&](float a, float r) {
            return image.getPixelAt(juce::roundToInt(50.0f + std::sin(a) * r), juce::roundToInt(50.0f - std::cos(a) * r));
        };
        // The pointer triangle lies half the radius out along the value's angle, black on the knob.
        EXPECT_LT(at(angle, radius * 0.5f).getBrightness(), 0.15f) << value;
        // Half a radian beside the pointer the knob is bright, so the dark pixel just checked
        // belongs to the pointer and not to the knob body.
        EXPECT_GT(at(angle + 0.5f, radius * 0.5f).getBrightness(), 0.5f) << value;
        // Past the value, the arc is black at 0x20 alpha.
        EXPECT_LE(channelDistance(at(params.endAngleRadians - 0.1f, radius * 0.9f), over(grey, juce::Colour(0x20000000))), 4)
            << value;
        // Outside the arc nothing is drawn.
        EXPECT_EQ(at(juce::MathConstants<float>::pi * 0.5f, radius + 1.0f), grey);
    }

    slider.setEnabled(false);
    const auto disabled = paintComponent(slider, grey);
    // Both probes sit half the radius from the centre, where the pointer is drawn, one below and
    // one to the right. Bright pixels there mean no dark pointer is painted.
    EXPECT_GT(disabled.getPixelAt(50, 50 + 24).getBrightness(), 0.5f); // no pointer on a disabled knob
    EXPECT_GT(disabled.getPixelAt(50 + 24, 50).getBrightness(), 0.5f);
}

TEST_F(DarkThemeControlsTest, TwoValueSlidersShowBothEnds)
{
    juce::Slider slider(juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setSize(200, 24);
    slider.setMinAndMaxValues(0.2, 0.8, juce::dontSendNotification);
    const auto image = paintComponent(slider, grey);
    // Each end is looked for in a 6 x 6 box at its value's position: the minimum in the top rows
    // and the maximum in the bottom rows, against the track colour with tolerance 40.
    const auto minimum = static_cast<int>(slider.getPositionOfValue(0.2));
    const auto maximum = static_cast<int>(slider.getPositionOfValue(0.8));
    EXPECT_TRUE(hasInk(image, { minimum - 3, 0, 6, 6 }, over(grey, juce::Colours::black.withAlpha(0.2f)), 40));
    EXPECT_TRUE(hasInk(image, { maximum - 3, 18, 6, 6 }, over(grey, juce::Colours::black.withAlpha(0.2f)), 40));
}

TEST_F(DarkThemeControlsTest, ScrollBarThumbsKeepAnInsetAndAMinimumLength)
{
    juce::ScrollBar bar(true);
    bar.setSize(20, 200);
    // drawnLength is the thumb's painted length in pixels. A 50-px thumb paints 42, 8 px shorter,
    // while thumbs of 6 and 0 still paint 2 px. Hovering does not change the length.
    const struct
    {
        int thumbSize, drawnLength;
        bool mouseOver;
    } cases[] = { { 50, 42, false }, { 50, 42, true }, { 6, 2, false }, { 0, 2, false } };
    for (const auto& c : cases)
    {
        const auto image = paintPicture(20, 200, juce::Colours::red, [&](juce::Graphics& g) {
            theme.drawScrollbar(g, bar, 0, 0, 20, 200, true, 60, c.thumbSize, c.mouseOver, false);
        });
        const auto track = over(juce::Colours::red, juce::Colours::white.withAlpha(0.15f));
        // With tolerance 0, no pixel may stay red, so the track covers the whole 20 x 200 area.
        EXPECT_EQ(countPixels(image, image.getBounds(), juce::Colours::red, 0), 0);
        EXPECT_LE(channelDistance(image.getPixelAt(2, 30), track), 1);
        // The thumb spans columns 4 to 14, which is 11 columns, so the count of fg pixels is its
        // painted length times 11. Row 64 lies inside a thumb that starts at 60.
        EXPECT_EQ(countPixels(image, { 0, 0, 20, 200 }, fg, 0), c.drawnLength * 11) << c.thumbSize;
        EXPECT_EQ(image.getPixelAt(4, 64), fg);
        EXPECT_EQ(image.getPixelAt(14, 64), fg);
        EXPECT_NE(image.getPixelAt(15, 64), fg);
    }

    const auto horizontal = paintPicture(200, 20, juce::Colours::red, [&](juce::Graphics& g) {
        theme.drawScrollbar(g, bar, 0, 0, 200, 20, false, 60, 30, false, false);
    });
    // A horizontal 30-px thumb at 60 paints 30 - 8 = 22 px along and 11 rows across.
    EXPECT_EQ(countPixels(horizontal, horizontal.getBounds(), fg, 0), 22 * 11);
    EXPECT_EQ(horizontal.getPixelAt(64, 4), fg);
}

TEST_F(DarkThemeControlsTest, ScrollBarButtonsShowACaretPointingTheirWay)
{
    juce::ScrollBar bar(true);
    // Direction 0 is up, 1 right, 2 down and 3 left, as the checks below use them. The two flags
    // are mouse-over and mouse-down.
    const auto paint = [&](int direction, bool over, bool down) {
        return paintPicture(20, 20, juce::Colours::red, [&](juce::Graphics& g) {
            theme.drawScrollbarButton(g, bar, 20, 20, direction, true, over, down);
        });
    };
    const auto ink = [](const juce::Image& image, juce::Rectangle<int> half) {
        // Ink means pixels within 60 of black, which is the caret, not the button face.
        return countPixels(image, half, juce::Colours::black, 60);
    };
    const juce::Rectangle<int> top(0, 0, 20, 10), bottom(0, 10, 20, 10), left(0, 0, 10, 20), right(10, 0, 10, 20);

    const auto up = paint(0, false, false), rightward = paint(1, false, false);
    const auto down = paint(2, false, false), leftward = paint(3, false, false);
    // A caret's broad side is where it comes from: an up caret has more ink below its middle.
    EXPECT_GT(ink(up, bottom), ink(up, top) + 5);
    EXPECT_GT(ink(down, top), ink(down, bottom) + 5);
    EXPECT_GT(ink(rightward, left), ink(rightward, right) + 5);
    EXPECT_GT(ink(leftward, right), ink(leftward, left) + 5);
    // Direction 4 falls outside 0 to 3 and must draw no caret at all.
    EXPECT_EQ(ink(paint(4, false, false), { 0, 0, 20, 20 }), 0);

    // The button face: fg shaded, lighter at the top; the mouse over it makes it darker.
    const auto face = fg.withMultipliedSaturation(0.9f);
    // The top row of an idle button is the shaded face brightened by a factor of 1 + 19/160.
    // Hovering darkens that row, and pressing darkens it further.
    EXPECT_LE(channelDistance(up.getPixelAt(10, 1), face.withMultipliedBrightness(1.0f + 19.0f / 160.0f)), 6);
    EXPECT_LT(paint(0, true, false).getPixelAt(10, 1).getBrightness(), up.getPixelAt(10, 1).getBrightness());
    EXPECT_LT(paint(0, false, true).getPixelAt(10, 1).getBrightness(), paint(0, true, false).getPixelAt(10, 1).getBrightness());
}

TEST_F(DarkThemeControlsTest, AFocusedComboBoxShowsATwoPixelAmberOutline)
{
    HeadlessWindow window(200, 100);
    juce::ComboBox combo, other;
    window.addAndMakeVisible(combo);
    window.addAndMakeVisible(other);
    combo.setBounds(10, 10, 160, 24);
    other.setBounds(10, 50, 160, 24);
    combo.setColour(juce::ComboBox::outlineColourId, juce::Colours::red);

    auto image = paintComponent(combo);
    // Unfocused, only column 0 carries the outline colour set above.
    EXPECT_EQ(image.getPixelAt(0, 12), juce::Colours::red);
    EXPECT_NE(image.getPixelAt(1, 12), juce::Colours::red);

    HeadlessWindow::focus(combo);
    ASSERT_TRUE(combo.hasKeyboardFocus(false));
    image = paintComponent(combo);
    // Focused, columns 0 and 1 and row 1 carry the accent while column 2 does not, which makes the
    // outline 2 px wide.
    EXPECT_EQ(image.getPixelAt(0, 12), accent);
    EXPECT_EQ(image.getPixelAt(1, 12), accent);
    EXPECT_EQ(image.getPixelAt(80, 1), accent);
    EXPECT_NE(image.getPixelAt(2, 12), accent);

    // Both arrows sit in the button area at the right.
    EXPECT_TRUE(hasInk(image, { 140, 4, 20, 7 }, image.getPixelAt(150, 2), 60));
    // Each arrow is searched against the button's own colour sampled just above or below it, one
    // box above the middle row and one below.
    EXPECT_TRUE(hasInk(image, { 140, 13, 20, 7 }, image.getPixelAt(150, 22), 60));
}

TEST_F(DarkThemeControlsTest, MenusFillWithTheDarkenedBackground)
{
    const auto menuBackground = bg.darker(0.4f);
    const auto popup = paintPicture(100, 60, juce::Colours::red,
                                    [&](juce::Graphics& g) { theme.drawPopupMenuBackground(g, 100, 60); });
    // With tolerance 0, every one of the 6000 pixels must be the menu colour, so no red remains.
    EXPECT_EQ(countPixels(popup, popup.getBounds(), menuBackground, 0), 100 * 60);

    // This model has one menu name and exists only so a MenuBarComponent can be built for the
    // theme calls.
    struct Model : juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override { return { "Preset" }; }
        juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
        void menuItemSelected(int, int) override {}
    } model;
    juce::MenuBarComponent menuBar(&model);
    const auto item = [&](bool mouseOver) {
        return paintPicture(80, 24, juce::Colours::red, [&](juce::Graphics& g) {
            theme.drawMenuBarBackground(g, 80, 24, mouseOver, menuBar);
            // The flag is passed as both isMouseOverItem and isMouseOverBar, with the menu never
            // open.
            theme.drawMenuBarItem(g, 80, 24, 0, "Preset", mouseOver, false, mouseOver, menuBar);
        });
    };
    const auto normal = item(false), hovered = item(true);
    EXPECT_EQ(normal.getPixelAt(2, 2), menuBackground);
    EXPECT_EQ(hovered.getPixelAt(2, 2), accent);
    EXPECT_GT(countPixels(normal, normal.getBounds(), juce::Colours::white, 20), 20);

    menuBar.setEnabled(false);
    const auto disabled = item(false);
    int brightest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            brightest = std::max(brightest, static_cast<int>(disabled.getPixelAt(x, y).getRed()));
    // The brightest disabled pixel must be halfway between the background and white in red. For
    // example, a background red of 40 gives 40 + 0.5 x 215 = 147.5.
    EXPECT_NEAR(brightest, menuBackground.getRed() + 0.5 * (255 - menuBackground.getRed()), 6);
}

TEST_F(DarkThemeControlsTest, TableHeaderColumnsShowStateAndSortDirection)
{
    juce::TableHeaderComponent header;
    header.addColumn("Name", 1, 100);
    header.addColumn("Mix", 2, 60);
    header.setSize(200, 24);

    const auto background = paintPicture(200, 24, juce::Colours::red,
                                         [&](juce::Graphics& g) { theme.drawTableHeaderBackground(g, header); });
    // The bottom row is black at 0.5 over the red base. x 99 and x 159 are the last pixels of the
    // 100- and 60-px columns, where a darker divider is expected.
    EXPECT_LE(channelDistance(background.getPixelAt(50, 23), over(juce::Colours::red, juce::Colours::black.withAlpha(0.5f))), 1);
    EXPECT_EQ(background.getPixelAt(50, 10), bg);
    EXPECT_EQ(background.getPixelAt(99, 10), bg.darker(0.2f));
    EXPECT_EQ(background.getPixelAt(159, 10), bg.darker(0.2f));
    EXPECT_EQ(background.getPixelAt(180, 10), bg);

    const auto column = [&](bool mouseOver, bool mouseDown, int flags) {
        return paintPicture(100, 24, juce::Colours::red, [&](juce::Graphics& g) {
            theme.drawTableHeaderColumn(g, header, "Name", 1, 100, 24, mouseOver, mouseDown, flags);
        });
    };
    // An idle column leaves the base red at (90, 2), a hovered one fills with bg, and a pressed
    // one with the accent.
    EXPECT_EQ(column(false, false, 0).getPixelAt(90, 2), juce::Colours::red);
    EXPECT_EQ(column(true, false, 0).getPixelAt(90, 2), bg);
    const auto down = column(true, true, 0);
    EXPECT_EQ(down.getPixelAt(90, 2), accent);
    // Black text on the pressed column, white otherwise.
    EXPECT_GT(countPixels(down, { 0, 0, 60, 24 }, juce::Colours::black, 60), 10);
    EXPECT_EQ(countPixels(down, { 0, 0, 60, 24 }, juce::Colours::white, 60), 0);
    EXPECT_GT(countPixels(column(false, false, 0), { 0, 0, 60, 24 }, juce::Colours::white, 60), 10);

    // The triangle fits into (86, 2, 8, 20): 8 wide, 6.4 tall about the middle row. Forwards its tip is at
    // the top.
    const auto ink = [](const juce::Image& image, int fromRow, int toRow) {
        // Counts the non-red pixels in a 12-px strip at x 84 to 95, around the triangle's box, for
        // rows fromRow up to toRow.
        const juce::Rectangle<int> rows(84, fromRow, 12, toRow - fromRow);
        return rows.getWidth() * rows.getHeight() - countPixels(image, rows, juce::Colours::red, 30);
    };
    const auto forwards = column(false, false, juce::TableHeaderComponent::sortedForwards);
    const auto backwards = column(false, false, juce::TableHeaderComponent::sortedBackwards);
    EXPECT_GT(ink(forwards, 8, 16), 20);
    // Forwards has less ink in rows 8 to 11 than in 12 to 15, a narrow tip over a broad base.
    // Backwards is the reverse, and rows outside 8 to 15 stay empty.
    EXPECT_LT(ink(forwards, 8, 12), ink(forwards, 12, 16));
    EXPECT_GT(ink(backwards, 8, 12), ink(backwards, 12, 16));
    EXPECT_EQ(ink(forwards, 0, 8) + ink(forwards, 16, 24), 0);
    // The gap between the name text and the triangle, x 60 to 83, must stay red.
    EXPECT_FALSE(hasInk(forwards, { 60, 0, 24, 24 }, juce::Colours::red));
}

TEST_F(DarkThemeControlsTest, ToolbarsShadeAlongTheirDepth)
{
    for (const bool vertical : { false, true })
    {
        juce::Toolbar toolbar;
        toolbar.setVertical(vertical);
        // The dimensions are swapped so the depth is 32 px in both orientations.
        const int w = vertical ? 32 : 200, h = vertical ? 200 : 32;
        toolbar.setSize(w, h);
        const auto image = paintPicture(w, h, juce::Colours::red,
                                        [&](juce::Graphics& g) { theme.paintToolbarBackground(g, w, h, toolbar); });
        // The two opposite corners give the ends of the shading across the depth: 1.1 times fg at
        // the start and 0.9 times fg at the end.
        EXPECT_LE(channelDistance(image.getPixelAt(0, 0), fg.withMultipliedBrightness(1.1f)), 2) << vertical;
        EXPECT_LE(channelDistance(image.getPixelAt(w - 1, h - 1), fg.withMultipliedBrightness(0.9f)), 2) << vertical;
        // Along the toolbar the colour stays the same.
        EXPECT_EQ(image.getPixelAt(vertical ? 10 : 0, vertical ? 0 : 10),
                  image.getPixelAt(vertical ? 10 : w - 1, vertical ? h - 1 : 10))
            << vertical;
    }
}
} // namespace
