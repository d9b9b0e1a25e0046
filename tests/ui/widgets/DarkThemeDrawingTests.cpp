// The dark theme's backgrounds, header strip, buttons, tick boxes, title bars, group boxes and progress bars.

#include "tools/headless/HeadlessWindow.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ThemePictures.h"

namespace
{
using namespace zolt::testing;
using zolt::headless::HeadlessWindow;
using namespace zolt::testing::dark;

// The fixture adds one helper, which paints the 40-px header strip over black at a given width.
class DarkThemeDrawingTest : public UiTest
{
protected:
    // The default transparent track colour stands for a host that gave none, which the marker
    // cases below check.
    juce::Image header(int width, int rightTextLimit, const juce::String& name, const juce::String& trackName,
                       juce::Colour trackColour = juce::Colours::transparentBlack)
    {
        return paintPicture(width, 40, juce::Colours::black, [&](juce::Graphics& g) {
            theme.paintHeaderBackground(g, width, 40, rightTextLimit, name, trackName, trackColour);
        });
    }
};

TEST_F(DarkThemeDrawingTest, TheEditorBackgroundIsFlatAboveTheMiddleAndDarkensTowardsTheBottom)
{
    const auto image = paintPicture(100, 200, juce::Colours::red,
                                    [&](juce::Graphics& g) { theme.paintBackground(g, 100, 200); });
    // Rows 0 and 99 both match bg at 0.75 brightness, so the top half is flat, and the last row
    // reaches 0.5.
    EXPECT_LE(channelDistance(image.getPixelAt(50, 0), bg.withMultipliedBrightness(0.75f)), 1);
    EXPECT_LE(channelDistance(image.getPixelAt(50, 99), bg.withMultipliedBrightness(0.75f)), 1);
    EXPECT_LE(channelDistance(image.getPixelAt(50, 199), bg.withMultipliedBrightness(0.5f)), 2);
    EXPECT_LT(image.getPixelAt(50, 150).getBrightness(), image.getPixelAt(50, 99).getBrightness());
    // A red count with tolerance 0 proves that every pixel was painted over.
    EXPECT_FALSE(hasInkOutside(image, { 0, 0, 100, 200 }, juce::Colours::red));
    EXPECT_EQ(countPixels(image, image.getBounds(), juce::Colours::red, 0), 0);
}

TEST_F(DarkThemeDrawingTest, TheHeaderHasAWhiteTabWithAnArrowPointAndABottomLine)
{
    const auto image = header(512, 400, "", "");
    const auto tab = image.getPixelAt(10, 20);
    // The tab must be light and neutral: red above 215 and equal to blue.
    EXPECT_GT(tab.getRed(), 215);
    EXPECT_EQ(tab.getRed(), tab.getBlue());
    // The arrow point reaches x 112 in the middle and slopes back to 96 at the top and bottom.
    EXPECT_GT(image.getPixelAt(108, 20).getRed(), 200);
    // At the top row x 106 is already past the slope and shows bg, while at the middle row x 108
    // is still inside the point.
    EXPECT_LT(channelDistance(image.getPixelAt(106, 3), bg), 8);
    EXPECT_LT(channelDistance(image.getPixelAt(300, 1), bg), 4);
    // Row 39 is the bottom line at 0.9 of bg, and the strip must also darken between rows 2 and
    // 37.
    EXPECT_LE(channelDistance(image.getPixelAt(300, 39), bg.withMultipliedBrightness(0.9f)), 1);
    EXPECT_LT(image.getPixelAt(300, 37).getBrightness(), image.getPixelAt(300, 2).getBrightness());
}

TEST_F(DarkThemeDrawingTest, AHeaderWithoutTrackNameCentresTheProductNameVertically)
{
    const auto empty = header(512, 400, "", "");
    const auto named = header(512, 400, "Tamberlyn Basic 2", "");
    // The product name must leave the tab area, x 0 to 118, untouched, and add white ink to its
    // right.
    EXPECT_FALSE(differIn(empty, named, { 0, 0, 119, 40 }));
    EXPECT_GT(countPixels(named, { 120, 0, 392, 40 }, juce::Colours::white, 10), 100);

    // Ink is spread evenly about the middle row.
    int top = 40, bottom = 0;
    // Finds the first and last rows where the named header differs from the empty one by more than
    // 40. Their midpoint must lie within 3 of row 19.
    for (int y = 0; y < 40; ++y)
        if (differIn(empty, named, { 120, y, 392, 1 }, 40))
        {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_NEAR((top + bottom) / 2.0, 19.0, 3.0);
    // With no track name, the yellow used for track names appears nowhere.
    EXPECT_EQ(countPixels(named, named.getBounds(), juce::Colour(0xffffde6f), 10), 0);
}

TEST_F(DarkThemeDrawingTest, AHeaderWithATrackNameShowsItBelowTheProductNameWithAMarker)
{
    // A given colour is used for the marker as it is, and a transparent one falls back to the
    // track name's yellow.
    const struct
    {
        juce::Colour trackColour, marker;
    } cases[] = {
        { juce::Colour(0xff4fa3e0), juce::Colour(0xff4fa3e0) },
        { juce::Colours::transparentBlack, juce::Colour(0xffffde6f) }, // the host gave no colour
    };
    for (const auto& c : cases)
    {
        const auto image = header(512, 400, "Tamberlyn Basic 2", "Vocals", c.trackColour);
        // (125, 28) is on the marker, left of where the track name starts at x 136 and below the
        // middle row.
        EXPECT_LE(channelDistance(image.getPixelAt(125, 28), c.marker), 2) << c.trackColour.toString();
        // The product name at the top, the track name in its yellow at the bottom.
        EXPECT_GT(countPixels(image, { 120, 0, 280, 18 }, juce::Colours::white, 10), 40);
        // The yellow name must appear in rows 22 to 39, and none of it may appear in rows 0 to 15.
        EXPECT_GT(countPixels(image, { 136, 22, 264, 18 }, juce::Colour(0xffffde6f), 10), 20);
        EXPECT_EQ(countPixels(image, { 136, 0, 264, 16 }, juce::Colour(0xffffde6f), 10), 0);
    }
}

TEST_F(DarkThemeDrawingTest, HeaderNamesStopAtTheRightTextLimit)
{
    const juce::String longName = "Tamberlyn Basic 2 with a very long name indeed";
    // A blank track name keeps the two-line layout without drawing anything.
    const auto blank = header(512, 260, "", " ", juce::Colour(0xff4fa3e0));
    const auto named = header(512, 260, longName, longName, juce::Colour(0xff4fa3e0));
    // Text differs between x 120 and the limit at 260, and nothing at or past 260 does, so both
    // long names are cut off at the limit.
    EXPECT_TRUE(differIn(blank, named, { 120, 0, 140, 40 }));
    EXPECT_FALSE(differIn(blank, named, { 260, 0, 252, 40 }));
}

TEST_F(DarkThemeDrawingTest, ButtonStatesShadeTheColourAndDepthShadingLightensTheTop)
{
    juce::TextButton button;
    button.setSize(100, 32);
    const auto paint = [&](bool highlighted, bool down) {
        return paintPicture(100, 32, juce::Colours::black, [&](juce::Graphics& g) {
            theme.drawButtonBackground(g, button, fg, highlighted, down);
        });
    };
    const auto normal = paint(false, false), over = paint(true, false), down = paint(false, true);

    // Between the light top and the dark bottom, the middle shows the shaded colour itself.
    const auto shaded = fg.withMultipliedSaturation(0.9f);
    // Row 16 of 32 lies where the shading passes through the button colour itself. Hover and down
    // states move that colour by contrasting(0.1) and contrasting(0.2).
    EXPECT_LE(channelDistance(normal.getPixelAt(50, 16), shaded), 6);
    EXPECT_LE(channelDistance(over.getPixelAt(50, 16), shaded.contrasting(0.1f)), 6);
    EXPECT_LE(channelDistance(down.getPixelAt(50, 16), shaded.contrasting(0.2f)), 6);
    // The top row must be brighter than row 29 by more than 0.15.
    EXPECT_GT(normal.getPixelAt(50, 2).getBrightness(), normal.getPixelAt(50, 29).getBrightness() + 0.15f);
}

TEST_F(DarkThemeDrawingTest, AFocusedButtonShowsTheAmberRing)
{
    HeadlessWindow window(200, 100);
    juce::TextButton button("OK"), other("Cancel");
    window.addAndMakeVisible(button);
    window.addAndMakeVisible(other);
    button.setBounds(10, 10, 100, 28);
    other.setBounds(10, 50, 100, 28);

    // The expected ring is the focus colour composited over fg over black, and tolerance 30 allows
    // for anti-aliasing at the edge.
    const auto ring = over(over(juce::Colours::black, fg), juce::Colour(0xa0eeac18));
    HeadlessWindow::focus(button);
    ASSERT_TRUE(button.hasKeyboardFocus(false));
    auto image = paintComponent(button);
    EXPECT_LE(channelDistance(image.getPixelAt(1, 14), ring), 30);
    // Red exceeding blue by more than 60 tells the amber ring apart from a neutral button edge.
    EXPECT_GT(image.getPixelAt(1, 14).getRed() - image.getPixelAt(1, 14).getBlue(), 60);

    HeadlessWindow::focus(other);
    image = paintComponent(button);
    // Once focus moves to the other button, the same edge pixel is neutral again.
    EXPECT_LT(std::abs(image.getPixelAt(1, 14).getRed() - image.getPixelAt(1, 14).getBlue()), 20);
}

TEST_F(DarkThemeDrawingTest, ConnectedEdgesKeepSquareCorners)
{
    const struct
    {
        int edges;
        bool topLeftFilled, topRightFilled;
    } cases[] = {
        { 0, false, false },
        { juce::Button::ConnectedOnLeft, true, false },
        { juce::Button::ConnectedOnRight, false, true },
        { juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, true },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize(60, 24);
        button.setConnectedEdges(c.edges);
        const auto image = paintComponent(button);
        // Pixel (0, 1) falls in a rounded corner's cut-off unless that side is connected, in which
        // case the corner stays square and filled. The centre is always filled.
        EXPECT_EQ(image.getPixelAt(0, 1).getBrightness() > 0.5f, c.topLeftFilled) << c.edges;
        EXPECT_EQ(image.getPixelAt(59, 1).getBrightness() > 0.5f, c.topRightFilled) << c.edges;
        EXPECT_GT(image.getPixelAt(30, 12).getBrightness(), 0.5f);
    }
}

TEST_F(DarkThemeDrawingTest, TickBoxesAreRoundInARadioGroupAndSquareOtherwise)
{
    // A 24-px toggle: tick box 16.8 px at (4, 3.6), box 15.12 px, tick 9.07 px centred in it.
    const struct
    {
        int radioGroup;
        bool ticked, enabled;
        bool cornerFilled;
        juce::Colour centre;
    } cases[] = {
        { 0, false, true, true, over(grey, juce::Colours::black.withAlpha(0.2f)) },
        { 0, true, true, true, accent.withMultipliedSaturation(0.9f) },
        { 1, false, true, false, over(grey, juce::Colours::black.withAlpha(0.2f)) },
        { 1, true, true, false, accent.withMultipliedSaturation(0.9f) },
        { 0, true, false, true, over(over(grey, juce::Colours::black.withAlpha(0.2f)), accent.withMultipliedSaturation(0.9f).withMultipliedAlpha(0.5f)) },
    };
    // (5, 5) lies inside a square box's corner but outside the round radio box. (11, 12) is near
    // the box centre and shows either the empty box colour or the tick, which is blended at half
    // alpha when disabled.
    for (const auto& c : cases)
    {
        juce::ToggleButton toggle("Freeze");
        toggle.setSize(120, 24);
        toggle.setRadioGroupId(c.radioGroup);
        toggle.setToggleState(c.ticked, juce::dontSendNotification);
        toggle.setEnabled(c.enabled);
        const auto image = paintComponent(toggle, grey);
        const auto corner = image.getPixelAt(5, 5);
        EXPECT_EQ(channelDistance(corner, grey) > 10, c.cornerFilled) << c.radioGroup << c.ticked << c.enabled;
        EXPECT_LE(channelDistance(image.getPixelAt(11, 12), c.centre), 4) << c.radioGroup << c.ticked << c.enabled;
    }
}

TEST_F(DarkThemeDrawingTest, AToggleButtonDrawsItsTextOnlyWhenThereIsRoomForIt)
{
    // fs = 14, tw = 16.8, text from x 23: the text needs a button at least 26 px wide.
    for (const int width : { 25, 60 })
    {
        juce::ToggleButton toggle("Wet");
        toggle.setSize(width, 24);
        const auto image = paintComponent(toggle);
        // Text ink from x 23 on must appear only when the width is at least 26, so the 25-px
        // button shows none.
        EXPECT_EQ(hasInk(image, { 23, 0, width - 23, 24 }, juce::Colours::black, 40), width >= 26) << width;
    }

    juce::ToggleButton disabled("Wet");
    disabled.setSize(60, 24);
    disabled.setEnabled(false);
    const auto image = paintComponent(disabled);
    int brightest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 23; x < 60; ++x)
            brightest = std::max(brightest, static_cast<int>(image.getPixelAt(x, y).getRed()));
    // The disabled text's brightest red must lie near 128, half of full white.
    EXPECT_NEAR(brightest, 128, 6);
}

TEST_F(DarkThemeDrawingTest, AToggleButtonWithoutTextIsAPowerSwitch)
{
    // The brightest pixel of the glyph shows its colour; the tick box would have been dark.
    const auto glyphColour = [](const juce::Image& image) {
        // Picks the pixel farthest from grey in the 24 x 24 top-left area. Because the comparison
        // is strict, the first of several equally distant pixels wins.
        juce::Colour brightest = grey;
        float best = 0.0f;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const auto c = image.getPixelAt(x, y);
                const float distance = static_cast<float>(channelDistance(c, grey));
                if (distance > best)
                {
                    best = distance;
                    brightest = c;
                }
            }
        return brightest;
    };
    // Off draws the glyph in fg at half brightness, and disabled-on draws the accent at half alpha
    // over grey. Each colour is then desaturated to 0.9.
    const struct
    {
        bool on, enabled;
        juce::Colour colour;
    } cases[] = {
        { true, true, accent.withMultipliedSaturation(0.9f) },
        { false, true, fg.withMultipliedBrightness(0.5f).withMultipliedSaturation(0.9f) },
        { true, false, over(grey, accent.withMultipliedSaturation(0.9f).withAlpha(0.5f)) },
    };
    for (const auto& c : cases)
    {
        juce::ToggleButton power;
        power.setSize(40, 24);
        power.setToggleState(c.on, juce::dontSendNotification);
        power.setEnabled(c.enabled);
        const auto image = paintComponent(power, grey);
        EXPECT_LE(channelDistance(glyphColour(image), c.colour), 6) << c.on << c.enabled;
        // The glyph, 15 px high, is centred in the tick box at (4, 3.6, 16.8, 16.8).
        EXPECT_FALSE(hasInkOutside(image, { 3, 2, 19, 20 }, grey, 4)) << c.on << c.enabled;
        // At least 25 pixels within 10 of that colour must lie in the box, so the glyph is more
        // than a stray pixel.
        EXPECT_GT(countPixels(image, { 4, 4, 17, 17 }, glyphColour(image), 10), 25) << c.on << c.enabled;
    }
}

TEST_F(DarkThemeDrawingTest, WindowButtonsAreIconButtonsWithTheirGlyphs)
{
    const struct
    {
        int type;
        const char* name;
        juce::String glyph;
    } cases[] = {
        { juce::DocumentWindow::minimiseButton, "minimize", FontAwesomeIcons::MINUS },
        { juce::DocumentWindow::maximiseButton, "maximize", FontAwesomeIcons::SQUARE_O },
        { juce::DocumentWindow::closeButton, "close", FontAwesomeIcons::REMOVE },
    };
    for (const auto& c : cases)
    {
        // The theme returns an owning raw pointer, and the test frees it through unique_ptr.
        std::unique_ptr<juce::Button> button(theme.createDocumentWindowButton(c.type));
        auto* icon = dynamic_cast<IconButton*>(button.get());
        ASSERT_NE(icon, nullptr) << c.name;
        EXPECT_EQ(icon->getName(), c.name);
        EXPECT_TRUE(icon->getTooltip().isEmpty());
        EXPECT_EQ(icon->findColour(juce::TextButton::textColourOffId), fg);
        EXPECT_EQ(icon->findColour(juce::TextButton::textColourOnId), accent);

        // No background: only the glyph, in the foreground colour, drawn in the middle.
        icon->setSize(24, 24);
        const auto image = paintComponent(*icon, juce::Colours::black);
        // The corner stays black because no background is painted.
        EXPECT_EQ(image.getPixelAt(1, 1), juce::Colours::black) << c.name;
        EXPECT_GT(countPixels(image, image.getBounds(), fg, 8), 4) << c.name;

        // A reference IconButton made with the expected glyph, style and colour must paint pixel
        // for pixel the same.
        IconButton reference("reference", {});
        reference.setIconFromFontAwesome(c.glyph);
        reference.setButtonStyle(IconButton::noBackground);
        reference.setColour(juce::TextButton::textColourOffId, fg);
        reference.setSize(24, 24);
        EXPECT_FALSE(differIn(image, paintComponent(reference, juce::Colours::black), image.getBounds())) << c.name;
    }
    // 0, 3, 8 and 16 name none of the three single buttons, and each must yield nullptr.
    for (const int other : { 0, 3, 8, 16 })
        EXPECT_EQ(std::unique_ptr<juce::Button>(theme.createDocumentWindowButton(other)), nullptr) << other;

    // A real DocumentWindow built with all buttons must also end up with an IconButton named
    // close.
    juce::DocumentWindow window("Tamberlyn Basic 2", bg, juce::DocumentWindow::allButtons, false);
    ASSERT_NE(dynamic_cast<IconButton*>(window.getCloseButton()), nullptr);
    EXPECT_EQ(window.getCloseButton()->getName(), "close");
}

TEST_F(DarkThemeDrawingTest, TheTitleBarDrawsTheNameInsideTheTitleSpaceDimmedWhenInactive)
{
    juce::DocumentWindow window("Tamberlyn Basic 2", juce::Colour(0xff202020), 0, false);
    const auto paint = [&](bool onLeft, const juce::Image* icon) {
        return paintPicture(400, 24, juce::Colours::black, [&](juce::Graphics& g) {
            // The title space starts at x 40 and is 250 px wide, so it ends at x 290.
            theme.drawDocumentWindowTitleBar(window, g, 400, 24, 40, 250, icon, onLeft);
        });
    };

    const auto left = paint(true, nullptr);
    const auto windowColour = juce::Colour(0xff202020);
    // There is no ink left of x 40, there is ink just inside the title space, and there is none
    // from x 290 to the edge.
    EXPECT_FALSE(hasInk(left, { 0, 0, 40, 24 }, windowColour, 4));
    EXPECT_TRUE(hasInk(left, { 40, 0, 20, 24 }, windowColour, 4));
    EXPECT_FALSE(hasInk(left, { 290, 0, 110, 24 }, windowColour, 4));
    // The brightest red in the title space must be the window's red of 0x20 moved 0.6 of the way
    // to 255, about 166.
    int brightest = 0;
    for (int x = 40; x < 290; ++x)
        for (int y = 0; y < 24; ++y)
            brightest = std::max(brightest, static_cast<int>(left.getPixelAt(x, y).getRed()));
    // The window is not active: its white text shows at 0.6 alpha.
    EXPECT_NEAR(brightest, 0x20 + 0.6 * (255 - 0x20), 6);

    // Centred in the window when the title is not on the left.
    const auto centred = paint(false, nullptr);
    // Finds the leftmost and rightmost columns with ink. Their midpoint must be within 6 px of
    // 200, the centre of the 400-px bar.
    int first = 400, last = 0;
    for (int x = 0; x < 400; ++x)
        if (hasInk(centred, { x, 0, 1, 24 }, windowColour, 4))
        {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    EXPECT_NEAR((first + last) / 2.0, 200.0, 6.0);

    // An icon goes before the name, and the name moves right by the icon's width.
    juce::Image icon(juce::Image::ARGB, 16, 16, true);
    icon.clear(icon.getBounds(), juce::Colours::red);
    const auto withIcon = paint(true, &icon);
    // The red icon shows at 0.6 alpha over the window colour in the first 20 px of the title
    // space, and the shifted name still stops before x 290.
    EXPECT_GT(countPixels(withIcon, { 40, 0, 20, 24 }, over(windowColour, juce::Colours::red.withAlpha(0.6f)), 6), 50);
    EXPECT_FALSE(hasInk(withIcon, { 290, 0, 110, 24 }, windowColour, 4));
}

TEST_F(DarkThemeDrawingTest, AGroupBoxIsATabAboveABodyInOneShape)
{
    juce::GroupComponent group("group", "Reverb");
    group.setSize(200, 100);
    const auto image = paintComponent(group);
    // The fill is white at a low alpha over black, laid once even where the tab and body overlap.
    const auto fill = over(juce::Colours::black, juce::Colour(0x10ffffff));
    // Tab (0, 0, tw + 24, 26) with rounded top corners; body from 20 to 94. Where they overlap the fill is
    // laid once.
    EXPECT_LE(channelDistance(image.getPixelAt(6, 3), fill), 1);
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::black);
    EXPECT_LE(channelDistance(image.getPixelAt(6, 23), fill), 1);
    EXPECT_LE(channelDistance(image.getPixelAt(190, 50), fill), 1);
    // (190, 10) is right of the tab and above the body, so it stays black, and so does row 97
    // below the body.
    EXPECT_EQ(image.getPixelAt(190, 10), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(100, 97), juce::Colours::black);
    EXPECT_GT(countPixels(image, { 0, 0, 80, 26 }, juce::Colours::white, 20), 20);
    // The title text is drawn only in the tab, so no white appears from row 26 down.
    EXPECT_EQ(countPixels(image, { 0, 26, 200, 74 }, juce::Colours::white, 20), 0);
}

TEST_F(DarkThemeDrawingTest, AProgressBarFillsUpToItsValueAndShowsStripesWhenTheValueIsUnknown)
{
    double value = 0.0;
    // The bar keeps a reference to value, which stays 0, because drawProgressBar is handed the
    // progress directly.
    juce::ProgressBar bar(value);
    bar.setSize(202, 20);
    const auto paint = [&](double progress, const juce::String& text) {
        return paintPicture(202, 20, juce::Colours::black, [&](juce::Graphics& g) {
            theme.drawProgressBar(g, bar, 202, 20, progress, text);
        });
    };

    const auto half = paint(0.5, {});
    // Column 0 and row 0 are the bg border. At 0.5 the accent runs from x 1 to x 100, half of the
    // 200 inner columns.
    EXPECT_EQ(half.getPixelAt(0, 10), bg);
    EXPECT_EQ(half.getPixelAt(1, 10), accent);
    EXPECT_EQ(half.getPixelAt(100, 10), accent);
    EXPECT_EQ(half.getPixelAt(101, 10), bg);
    EXPECT_EQ(half.getPixelAt(50, 0), bg);

    // A progress of 0 paints no accent at all.
    EXPECT_EQ(countPixels(paint(0.0, {}), { 0, 0, 202, 20 }, accent, 0), 0);

    // 1 and anything negative mean the progress is unknown: stripes over half the bar, not a full bar.
    for (const double unknown : { 1.0, -1.0, 7.0 })
    {
        const auto stripes = paint(unknown, {});
        // On row 10 the count of amber pixels must lie strictly between 80 and 122, roughly half
        // of 202, rather than a full bar.
        const int amber = countPixels(stripes, { 0, 10, 202, 1 }, accent, 8);
        EXPECT_GT(amber, 80) << unknown;
        EXPECT_LT(amber, 122) << unknown;
    }

    const auto withText = paint(0.5, "50%");
    // Text changes only the middle, x 80 to 121, and leaves 70 px on each side as they were.
    EXPECT_TRUE(differIn(half, withText, { 80, 0, 42, 20 }));
    EXPECT_FALSE(differIn(half, withText, { 0, 0, 70, 20 }));
    EXPECT_FALSE(differIn(half, withText, { 132, 0, 70, 20 }));
}
} // namespace

TEST_F(DarkThemeDrawingTest, ANoticeDrawsItsIconWholeInsideTheBoxLeftOfItsText)
{
    ignoreXErrors(); // a notice is a window of its own
    for (const auto type : { juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::WarningIcon,
                             juce::MessageBoxIconType::QuestionIcon })
    {
        SCOPED_TRACE(static_cast<int>(type));
        std::unique_ptr<juce::AlertWindow> notice(
            theme.createAlertWindow("Language changed", "The language will be changed when you restart Tamberlyn Basic 2.",
                                    "OK", {}, {}, type, 1, nullptr));
        const auto image = paintComponent(*notice);
        const auto background = notice->findColour(juce::AlertWindow::backgroundColourId);
        // Starts at the full height and lowers it to the top of the highest button, so the icon
        // search stays above the buttons.
        int buttonTop = notice->getHeight();
        for (auto* child : notice->getChildren())
            if (dynamic_cast<juce::Button*>(child) != nullptr)
                buttonTop = std::min(buttonTop, child->getY());

        // The text starts 80 pixels into the box's text area, which has a margin of 10 pixels.
        const int textLeft = 90;
        juce::Rectangle<int> icon;
        // Grows a bounding box over every pixel more than 8 away from the background, left of the
        // text and above the buttons. The search starts at row and column 1, which skips the
        // outline.
        for (int y = 1; y < buttonTop; ++y)
            for (int x = 1; x < textLeft; ++x)
                if (channelDistance(image.getPixelAt(x, y), background) > 8)
                    icon = icon.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : icon.getUnion({ x, y, 1, 1 });
        ASSERT_FALSE(icon.isEmpty());
        EXPECT_GE(icon.getX(), 8) << icon.toString();
        EXPECT_GE(icon.getY(), 8) << icon.toString();
        EXPECT_LE(icon.getRight(), textLeft - 8) << icon.toString();
        // A box at least 48 px wide, 8 px inside the edges and clear of the text, means the icon
        // is drawn whole.
        EXPECT_GE(icon.getWidth(), 48) << icon.toString();

        // The outline stays round the whole box.
        EXPECT_LE(channelDistance(image.getPixelAt(0, notice->getHeight() / 2),
                                  notice->findColour(juce::AlertWindow::outlineColourId)),
                  8);
    }
}
