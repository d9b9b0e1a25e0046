/*
 * Exercises IconButton's painting and mouse handling. The fixture button's off, on-text and on
 * colours are set to three distinct values, so a pixel's colour shows which one the button used.
 * Tests paint the button with paintComponent onto a known background, then read single pixels with
 * argbAt or scan regions with hasInk and hasInkOutside. RecordingLookAndFeel replaces the
 * background drawing, so only icon, text and caret pixels reach the image, and ClickCounter
 * receives both ordinary clicks and drop-down presses. A look and feel set on the button is reset
 * to nullptr before the local object goes out of scope.
 */
#include "ui/widgets/IconButton.h"

#include "ui/UiTestSupport.h"

namespace
{
using zolt::testing::argbAt;
using zolt::testing::hasInk;
using zolt::testing::hasInkOutside;
using zolt::testing::paintComponent;

// Three opaque colours that differ from one another, so a pixel equal to one of them identifies
// the colour id the button used.
const auto offColour = juce::Colour(0xff8090a0);
const auto onTextColour = juce::Colour(0xff20c040);
const auto onColour = juce::Colour(0xffeeac18);

// A black square of 10 x 10: scaled into the icon area, it fills it, so its pixels show the icon colour.
std::unique_ptr<juce::Drawable> blackSquare()
{
    // Filled black because the button recolours black in a copy of the drawing to the icon colour,
    // as the fourth test shows.
    auto square = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    // Square, so it scales to fill a square icon area: 20 x 20 in the first test's 40 x 40 button,
    // 16 x 16 in the 48 x 32 one.
    path.addRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    square->setPath(path);
    square->setFill(juce::Colours::black);
    return square;
}

// Records the background requests and paints nothing.
struct RecordingLookAndFeel : juce::LookAndFeel_V3
{
    // Counts calls and keeps the requested colour. It ignores the hover and press flags and draws
    // nothing, so the image holds only what the button paints itself.
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& colour, bool, bool) override
    {
        ++backgrounds;
        lastColour = colour;
    }

    // Calls since this object was set on the button; every test that reads it uses a new instance.
    int backgrounds = 0;
    // Colour of the latest call; read only when backgrounds is non-zero.
    juce::Colour lastColour;
};

struct ClickCounter : juce::Button::Listener
{
    // Serves both as an ordinary click listener and as the drop-down listener; last shows which
    // button reported.
    void buttonClicked(juce::Button* button) override
    {
        ++clicks;
        last = button;
    }

    int clicks = 0;
    juce::Button* last = nullptr;
};

class IconButtonTest : public zolt::testing::UiTest
{
protected:
    // Sets the colours the expectations are built from. textColourOnId colours text and a toggled
    // icon over a background; buttonOnColourId colours a toggled icon with no background and a
    // toggled background.
    IconButtonTest()
    {
        button.setColour(juce::TextButton::textColourOffId, offColour);
        button.setColour(juce::TextButton::textColourOnId, onTextColour);
        button.setColour(juce::TextButton::buttonOnColourId, onColour);
        button.setVisible(true);
    }

    // GoogleTest builds a new fixture for each test, so every test starts from a freshly
    // constructed button.
    IconButton button{ "name", "tooltip" };
};

// Without a background, hover brightens the off colour by 0.4 and press darkens it by 0.4. Toggled
// uses the on colour whatever the mouse state, and disabled uses the off or on-text colour at half
// alpha, composited here over the black background. On a background, the icon keeps the off or
// on-text colour and ignores the mouse.
TEST_F(IconButtonTest, IconColourFollowsTheButtonState)
{
    const auto black = juce::Colours::black;
    const struct
    {
        const char* what;
        int style;
        bool toggled;
        bool enabled;
        juce::Button::ButtonState state;
        juce::Colour expected;
    } cases[] = {
        { "plain", IconButton::noBackground, false, true, juce::Button::buttonNormal, offColour },
        { "hovered", IconButton::noBackground, false, true, juce::Button::buttonOver, offColour.brighter(0.4f) },
        { "pressed", IconButton::noBackground, false, true, juce::Button::buttonDown, offColour.darker(0.4f) },
        { "toggled", IconButton::noBackground, true, true, juce::Button::buttonNormal, onColour },
        { "toggled and hovered", IconButton::noBackground, true, true, juce::Button::buttonOver, onColour },
        { "toggled and pressed", IconButton::noBackground, true, true, juce::Button::buttonDown, onColour },
        { "disabled", IconButton::noBackground, false, false, juce::Button::buttonNormal,
          black.overlaidWith(offColour.withMultipliedAlpha(0.5f)) },
        { "disabled and toggled", IconButton::noBackground, true, false, juce::Button::buttonNormal,
          black.overlaidWith(onTextColour.withMultipliedAlpha(0.5f)) },
        // On a background the state is the background's to show.
        { "on a background, hovered", IconButton::plainIcon, false, true, juce::Button::buttonOver, offColour },
        { "on a background, toggled", IconButton::plainIcon, true, true, juce::Button::buttonDown, onTextColour },
    };

    // Keeps the look and feel's background out of the image, so the sampled pixels show only the
    // icon.
    RecordingLookAndFeel silentBackground;
    button.setLookAndFeel(&silentBackground);
    button.setIcon(blackSquare());
    button.setSize(40, 40); // indent 10 px: the icon fills (10, 10, 20, 20)
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every setting is reapplied on each case so none leaks from the previous one; the mouse
        // state is set directly with setState rather than by events.
        button.setButtonStyle(c.style);
        button.setToggleState(c.toggled, juce::dontSendNotification);
        button.setEnabled(c.enabled);
        button.setState(c.state);
        const auto image = paintComponent(button, black);
        EXPECT_EQ(argbAt(image, 20, 20), c.expected.getARGB());
        // Near the lower left corner, inside 10..30 on both axes, showing that the square fills
        // the whole area and not only its middle.
        EXPECT_EQ(argbAt(image, 11, 28), c.expected.getARGB());
        // Tolerance 0: any pixel outside the icon area that is not exactly black fails.
        EXPECT_FALSE(hasInkOutside(image, { 10, 10, 20, 20 }, black, 0));
    }
    // Cleared before silentBackground is destroyed at the end of the scope, so the button is not
    // left referring to it.
    button.setLookAndFeel(nullptr);
}

// plainIcon asks the look and feel for a background in buttonColourId when off and in
// buttonOnColourId when toggled; noBackground never asks, not even together with dropDownArrow.
TEST_F(IconButtonTest, BackgroundComesFromTheLookAndFeelUnlessSwitchedOff)
{
    const struct
    {
        int style;
        bool toggled;
        int backgrounds;
        juce::Colour colour;
    } cases[] = {
        { IconButton::plainIcon, false, 1, juce::Colour(0xff123456) },
        { IconButton::plainIcon, true, 1, onColour },
        { IconButton::noBackground, false, 0, {} },
        { IconButton::noBackground | IconButton::dropDownArrow, true, 0, {} },
    };
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff123456));
    button.setSize(60, 24);
    for (const auto& c : cases)
    {
        // A new recorder per case, so its count starts at zero.
        RecordingLookAndFeel recording;
        button.setLookAndFeel(&recording);
        button.setButtonStyle(c.style);
        button.setToggleState(c.toggled, juce::dontSendNotification);

        // Without drawing or glyph nothing but the background is drawn: no caret either.
        const auto image = paintComponent(button, juce::Colours::black);
        EXPECT_EQ(recording.backgrounds, c.backgrounds);
        // lastColour means something only after a call.
        if (c.backgrounds > 0)
        {
            EXPECT_EQ(recording.lastColour, c.colour);
        }
        EXPECT_FALSE(hasInk(image, image.getBounds(), juce::Colours::black, 0));
        // Reset inside the loop because recording goes out of scope at the end of each iteration.
        button.setLookAndFeel(nullptr);
    }
}

TEST_F(IconButtonTest, RecoloursOnlyTheBlackOfACopyOfTheDrawing)
{
    // Black on the left half, red on the right: 20 x 10, so in a 60 x 40 button it fills (10, 10, 40, 20).
    auto drawing = juce::Drawable::createFromSVG(*juce::parseXML(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
             <rect x="0" y="0" width="10" height="10" fill="#000000"/>
             <rect x="10" y="0" width="10" height="10" fill="#ff0000"/></svg>)"));
    // ASSERT, because the raw pointer below would be null if parsing failed.
    ASSERT_NE(drawing, nullptr);
    // Kept before the move, so the test can still inspect the drawing the button now owns.
    auto* stored = drawing.get();
    button.setButtonStyle(IconButton::noBackground);
    button.setIcon(std::move(drawing));
    button.setSize(60, 40);

    const auto background = juce::Colours::white;
    auto image = paintComponent(button, background);
    // x 20 is in the left half: the black rect has become the off colour.
    EXPECT_EQ(argbAt(image, 20, 20), offColour.getARGB());
    // x 40 is in the right half: the red rect keeps its own colour.
    EXPECT_EQ(argbAt(image, 40, 20), 0xffff0000u);

    // The stored drawing is untouched: drawn in black it is black again.
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::black);
    // Had the first paint recoloured the stored drawing, its black would be gone and this pixel
    // would keep the old off colour instead of the new black.
    image = paintComponent(button, background);
    EXPECT_EQ(argbAt(image, 20, 20), 0xff000000u);
    EXPECT_EQ(argbAt(image, 40, 20), 0xffff0000u);
    // The stored drawing keeps its size too: still 20 px wide.
    EXPECT_EQ(stored->getWidth(), 20);
}

TEST_F(IconButtonTest, GlyphIsDrawnInTheIconFontInsideTheIndent)
{
    button.setButtonStyle(IconButton::noBackground);
    button.setIconFromFontAwesome(juce::String(FontAwesomeIcons::MINUS));
    button.setSize(48, 32); // indent 8 px: the glyph is 16 px high
    // Same font and height the button is expected to use, so the expected area matches its
    // measured glyph width.
    const auto glyphWidth = juce::Font(FontAwesome_ptr).withHeight(16.0f).getStringWidth(
        juce::String(FontAwesomeIcons::MINUS));
    // Centred horizontally with integer division, 8 px down and 16 px high; for example, a 14 px
    // wide glyph would start at x (48 - 14) / 2 = 17.
    const juce::Rectangle<int> iconArea((48 - glyphWidth) / 2, 8, glyphWidth, 16);

    auto image = paintComponent(button, juce::Colours::black);
    // The middle of the button, inside the bar.
    EXPECT_EQ(argbAt(image, 24, 16), offColour.getARGB());
    // The top quarter of the 16 px icon area, rows 8 to 11, is empty.
    EXPECT_FALSE(hasInk(image, { 0, 8, 48, 4 }, juce::Colours::black)); // a bar: nothing at the top of the area
    EXPECT_FALSE(hasInkOutside(image, iconArea, juce::Colours::black));

    // A drawing wins over the glyph.
    button.setIcon(blackSquare());
    image = paintComponent(button, juce::Colours::black);
    // A square drawing in the 16 px high area is drawn 16 x 16 and centred from x (48 - 16) / 2 =
    // 16, so (24, 9) lies in its first rows.
    EXPECT_EQ(argbAt(image, 24, 9), offColour.getARGB());
    // Exactly black everywhere outside that square, so the glyph was not drawn as well.
    EXPECT_FALSE(hasInkOutside(image, { 16, 8, 16, 16 }, juce::Colours::black, 0));
}

TEST_F(IconButtonTest, TextStandsBesideTheIconOnlyWhenItFits)
{
    // 24 px high: indent 6 px, a 12 x 12 icon.
    const juce::String text("Mix");
    // A 15 px default font, the size the expectations assume the button uses for its text.
    const int textWidth = juce::Font(15.0f).getStringWidth(text);
    button.setButtonText(text);
    button.setIcon(blackSquare());
    // White, so icon and text pixels both read 0xffffffff on the black background.
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);

    for (const int dropDown : { 0, static_cast<int>(IconButton::dropDownArrow) })
    {
        const int dropWidth = dropDown != 0 ? 12 : 0;
        // The widest size that still hides the text: text, 12 px icon, drop-down and 12 px more.
        // With a 25 px wide text and no drop-down, fit is 49: width 49 hides the text, 50 shows
        // it.
        const int fit = textWidth + 12 + dropWidth + 12;
        for (const int width : { fit, fit + 1 })
        {
            SCOPED_TRACE(juce::String(width) + (dropDown != 0 ? " with drop-down" : ""));
            button.setButtonStyle(IconButton::noBackground | IconButton::iconWithText | dropDown);
            button.setSize(width, 24);
            const auto image = paintComponent(button, juce::Colours::black);

            const bool shown = width > fit;
            // Shown: icon, text and a 6 px gap are centred in the width the drop-down leaves, so
            // at width 50 the icon starts at (50 - 37 - 6) / 2 = 3. Hidden: the icon alone is
            // centred, (49 - 12) / 2 = 18.
            const int iconX = shown ? (width - (textWidth + 12) - 6 - dropWidth) / 2 : (width - 12 - dropWidth) / 2;
            // Pixels one in from each end of the 12 px icon, which pins its left edge at iconX.
            EXPECT_EQ(argbAt(image, iconX + 1, 12), 0xffffffffu);
            EXPECT_EQ(argbAt(image, iconX + 10, 12), 0xffffffffu);
            // Everything right of the icon up to the drop-down zone.
            const juce::Rectangle<int> textArea(iconX + 13, 0, width - dropWidth - iconX - 13, 24);
            EXPECT_EQ(hasInk(image, textArea, juce::Colours::black), shown);
            if (dropDown == 0)
            {
                EXPECT_FALSE(hasInk(image, { 0, 0, iconX, 24 }, juce::Colours::black));
            }
        }
    }
}

// textColourOnId is set to lime on a button that is not toggled; the expectations show the text
// drawn in that colour and dimmed when disabled.
TEST_F(IconButtonTest, TextTakesTheOnColourAndFadesWhenDisabled)
{
    button.setButtonText("Mix");
    button.setIcon(blackSquare());
    button.setButtonStyle(IconButton::noBackground | IconButton::iconWithText);
    button.setColour(juce::TextButton::textColourOnId, juce::Colours::lime);
    button.setSize(100, 24);

    // Scans from x 40, right of the icon, and only pixels with no red. The black background and
    // shades of lime qualify, while the off-coloured icon does not, so the result is the text's
    // brightest green.
    const auto greenestPixel = [](const juce::Image& image) {
        int green = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 40; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getRed() == 0)
                    green = std::max(green, static_cast<int>(image.getPixelAt(x, y).getGreen()));
        return green;
    };
    EXPECT_EQ(greenestPixel(paintComponent(button, juce::Colours::black)), 255);
    button.setEnabled(false);
    // Half alpha over black: 255 x 0.5 is about 128, with 1 of slack for rounding.
    EXPECT_NEAR(greenestPixel(paintComponent(button, juce::Colours::black)), 128, 1);
}

TEST_F(IconButtonTest, DropDownCaretIsDarkRedUnlessDisabled)
{
    button.setButtonStyle(IconButton::noBackground | IconButton::dropDownArrow);
    button.setIconFromFontAwesome(juce::String(FontAwesomeIcons::COG));
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button.setSize(64, 32);
    // The right 16 px of the 64 px button, where the caret is drawn.
    const juce::Rectangle<int> zone(48, 0, 16, 32);

    // Counts pixels within 1 of the colour on each channel, allowing for rounding in blending.
    const auto countPixels = [&](const juce::Image& image, juce::Colour colour) {
        int count = 0;
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt(x, y);
                count += std::abs(pixel.getRed() - colour.getRed()) <= 1
                                 && std::abs(pixel.getGreen() - colour.getGreen()) <= 1
                                 && std::abs(pixel.getBlue() - colour.getBlue()) <= 1
                             ? 1
                             : 0;
            }
        return count;
    };
    auto image = paintComponent(button, juce::Colours::black);
    // More than 4 dark red pixels: a caret, not a stray edge pixel.
    EXPECT_GT(countPixels(image, juce::Colours::darkred), 4);

    // Disabled: the icon's colour, white at half alpha.
    button.setEnabled(false);
    image = paintComponent(button, juce::Colours::black);
    EXPECT_EQ(countPixels(image, juce::Colours::darkred), 0);
    EXPECT_GT(countPixels(image, juce::Colour(0xff808080)), 4);
}

// A press inside the zone, x > 48 in a 64 x 32 button, goes to the drop-down listener and not to
// the button. On the edge, without a listener, when disabled, or without the style, it does not.
TEST_F(IconButtonTest, PressesInTheDropDownZoneGoToItsListenerInsteadOfAClick)
{
    // 64 x 32: the zone is x > 48.
    const struct
    {
        const char* what;
        int style;
        bool listener;
        bool enabled;
        int x;
        int dropDowns;
        int clicks;
    } cases[] = {
        { "inside the zone", IconButton::dropDownArrow, true, true, 49, 1, 0 },
        { "on the zone's edge", IconButton::dropDownArrow, true, true, 48, 0, 1 },
        { "inside, without listener", IconButton::dropDownArrow, false, true, 60, 0, 0 },
        { "inside, disabled", IconButton::dropDownArrow, true, false, 60, 0, 0 },
        { "no zone", IconButton::plainIcon, true, true, 60, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new button per case, so listeners, the drop-down listener and the pressed state do not
        // carry over.
        IconButton tested("name", "tooltip");
        tested.setSize(64, 32);
        tested.setVisible(true);
        tested.setEnabled(c.enabled);
        tested.setButtonStyle(c.style);
        ClickCounter dropDown, clicks;
        if (c.listener)
            tested.setDropDownListener(&dropDown);
        tested.addListener(&clicks);

        const auto now = juce::Time::getCurrentTime();
        // Builds a mouse event at (x, 10) whose press began at (downX, 10), with the button as
        // both event component and originator, and one click.
        const auto event = [&](int x, int downX) {
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                    juce::Point<float>(static_cast<float>(x), 10.0f), juce::ModifierKeys(), 1.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, &tested, &tested, now,
                                    juce::Point<float>(static_cast<float>(downX), 10.0f), now, 1, false);
        };
        // Called directly on the button, so no real mouse input is involved.
        tested.mouseDown(event(c.x, c.x));
        EXPECT_EQ(dropDown.clicks, c.dropDowns);
        if (c.dropDowns > 0)
        {
            EXPECT_EQ(dropDown.last, &tested);
        }
        // When the zone took the press, or the button is disabled, the button does not go down.
        if (c.dropDowns > 0 || !c.enabled)
        {
            EXPECT_FALSE(tested.isDown());
        }
        // Released elsewhere on the button: where the press began decides.
        tested.mouseUp(event(10, c.x));
        // The release is at x 10, outside the zone. A press the zone took yields no click, and a
        // press inside the zone with no listener yields neither.
        EXPECT_EQ(clicks.clicks, c.clicks);
        EXPECT_FALSE(tested.isDown());
        // Removed before clicks is destroyed; clicks is declared after tested and so goes out of
        // scope first.
        tested.removeListener(&clicks);
    }
}
} // namespace
