/*
 * Tests the steel theme by painting with it into images and checking their pixels: the palette and
 * fixed metrics, the texture tile and its seamless tiling, the header, button bevels, toggle
 * ticks, glass rectangles and both kinds of slider. Each test gets a fresh theme from the fixture.
 * Widget tests attach the theme with setLookAndFeel, paint on a grey ground, and detach it before
 * the widget is destroyed. lineDifference measures grain and seams by comparing the green channel
 * of neighbouring columns or rows.
 */
#include "tools/headless/HeadlessWindow.h"
#include "ui/widgets/SteelTexture.h"
#include "ui/widgets/SteelTheme.h"
#include "ui/widgets/ThemeColourIds.h"
#include "ui/widgets/ThemePictures.h"

#include <cmath>

namespace
{
using namespace zolt::testing;
using zolt::headless::HeadlessWindow;

// Google Test builds a new fixture for each test, so the header test resetting headerWaves leaves
// other tests untouched.
class SteelThemeTest : public UiTest
{
protected:
    SteelTheme steel;
};

// Mean difference in green between two columns (or rows) of the image.
double lineDifference(const juce::Image& image, bool columns, int a, int b)
{
    // With columns, a and b are x positions and the walk runs down the height; without, they are y
    // positions and it runs along the width.
    const int length = columns ? image.getHeight() : image.getWidth();
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto p = columns ? image.getPixelAt(a, i) : image.getPixelAt(i, a);
        const auto q = columns ? image.getPixelAt(b, i) : image.getPixelAt(i, b);
        // Only green is compared; the grey tile's channels move together, so one channel is enough
        // to show grain and seams.
        sum += std::abs(p.getGreen() - q.getGreen());
    }
    // Dividing by the length gives a per-pixel mean, so lines of different length can be compared.
    return sum / length;
}

TEST_F(SteelThemeTest, SetsThePaletteAndItsOwnFrameworkColours)
{
    // Expected ARGB per colour id; a few entries are derived from framework colours so they match
    // the theme's own arithmetic exactly.
    const struct
    {
        int id;
        juce::uint32 argb;
    } cases[] = {
        { BaseTheme::foregroundColourId, 0xffc3c6cc },
        { BaseTheme::contrastColourId, 0xff000000 },
        { BaseTheme::accentColourId, 0xffeeac18 },
        { BaseTheme::backgroundColourId, 0xffffffff },
        { BaseTheme::meterBackgroundColourId, 0xff16161c },
        { BaseTheme::meterWarningColourId, 0xffffde6f },
        { BaseTheme::meterOverColourId, 0xffcd5c5c },
        { BaseTheme::meterNormalColourId, 0xff40d040 },
        { AxisColourIds::tickColourId, 0xff000000 },
        { AxisColourIds::textColourId, 0xff000000 },
        { CurveEditorColourIds::backgroundColourId, 0xffffffff },
        { CurveEditorColourIds::outlineColourId, 0xff828282 },
        { CurveEditorColourIds::gridColourId, juce::Colours::black.withMultipliedAlpha(0.15f).getARGB() },
        { CurveEditorColourIds::handleTextColourId, 0xffffffff },
        { EqualizerCurveEditorColourIds::mainCurveColourId, 0xff000000 },
        { EqualizerCurveEditorColourIds::curveFillColourId, 0x00000000 },
        { juce::Label::textColourId, 0xff000000 },
        { juce::Slider::thumbColourId, 0xffd2691e },
        { juce::Slider::rotarySliderFillColourId, 0xffd2691e },
        { juce::Slider::textBoxHighlightColourId, juce::Colours::sandybrown.withMultipliedBrightness(1.3f).getARGB() },
        { juce::Slider::textBoxBackgroundColourId, 0x60ffffff },
        { juce::Slider::textBoxOutlineColourId, 0x20000000 },
        { juce::TextEditor::highlightColourId, 0xfff4a460 },
        { juce::TextEditor::focusedOutlineColourId, juce::Colours::sandybrown.withMultipliedBrightness(1.3f).getARGB() },
        { juce::TextButton::buttonColourId, 0xffffffff },
        { juce::TextButton::buttonOnColourId, 0xffffda73 },
        { juce::ComboBox::buttonColourId, 0xffffffff },
        { juce::ToggleButton::textColourId, 0xff000000 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffd2691e },
    };
    for (const auto& c : cases)
        EXPECT_EQ(steel.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;

    // Other colours stay those of the framework's look.
    juce::LookAndFeel_V3 plain;
    // An id missing from the table must match the plain V3 look, so the theme leaves colours it
    // does not set untouched.
    EXPECT_EQ(steel.findColour(juce::ProgressBar::foregroundColourId), plain.findColour(juce::ProgressBar::foregroundColourId));

    EXPECT_FLOAT_EQ(steel.textHeight, 14.0f);
    EXPECT_EQ(steel.getShadowColour(), juce::Colours::transparentBlack);
    EXPECT_FLOAT_EQ(steel.getFontScaling(), 1.0f);
    EXPECT_FLOAT_EQ(steel.getDefaultCurveThickness(), 1.0f);
    juce::Colour line, fill;
    // The half-alpha red comes back unchanged as the line, alpha included, and the fill stays
    // transparent.
    steel.getActiveBandCurveColours(juce::Colour(0x80ff0000), line, fill);
    EXPECT_EQ(line, juce::Colour(0x80ff0000));
    EXPECT_EQ(fill, juce::Colours::transparentBlack);
    EXPECT_TRUE(steel.titleFont.isBold());
    EXPECT_FLOAT_EQ(steel.titleFont.getHeight(), 24.0f);
    EXPECT_FLOAT_EQ(steel.getTitleWidth("Tamberlyn"), steel.titleFont.getStringWidthFloat("Tamberlyn"));
}

TEST_F(SteelThemeTest, TheSteelTileIsALightCoolGreyWithHorizontalGrain)
{
    const auto tile = SteelTexture::getTile();
    ASSERT_EQ(tile.getWidth(), SteelTexture::tileSize);
    ASSERT_EQ(tile.getHeight(), SteelTexture::tileSize);
    double red = 0.0, blue = 0.0, green = 0.0;
    // Every fifth pixel in each direction is sampled, which is enough for a mean.
    for (int y = 0; y < tile.getHeight(); y += 5)
        for (int x = 0; x < tile.getWidth(); x += 5)
        {
            const auto c = tile.getPixelAt(x, y);
            red += c.getRed();
            green += c.getGreen();
            blue += c.getBlue();
        }
    const double count = (tile.getHeight() / 5) * (tile.getWidth() / 5);
    // Mean green must lie within 198 to 214, and blue above green above red makes the grey cool.
    EXPECT_NEAR(green / count, 206.0, 8.0);
    EXPECT_GT(blue, green);
    EXPECT_GT(green, red);

    // Grain runs along the rows: neighbours in a row are closer than neighbours in a column.
    double alongRows = 0.0, acrossRows = 0.0;
    // i runs 10, 17, … 296, and i + 1 reaches 297, so the tile must be at least 298 px on each
    // side.
    for (int i = 10; i < 300; i += 7)
    {
        // Comparing columns i and i + 1 measures change along a row; comparing rows measures
        // change across rows.
        alongRows += lineDifference(tile, true, i, i + 1);
        acrossRows += lineDifference(tile, false, i, i + 1);
    }
    // Horizontal grain means change along a row stays below two thirds of the change across rows.
    EXPECT_LT(alongRows * 1.5, acrossRows);
    // The same pixel data from a second call shows the tile is built once and shared.
    EXPECT_EQ(SteelTexture::getTile().getPixelData(), tile.getPixelData()); // made once, then shared
}

TEST_F(SteelThemeTest, TheBackgroundTilesWithoutSeamsAtAnyScale)
{
    // 1.5 puts the seam on a rounded, non-integer device position, as well as the whole-number
    // scales.
    for (const float scale : { 1.0f, 2.0f, 1.5f })
    {
        // 800 logical px become 800, 1600 or 1200 device pixels, so the image always covers the
        // painted area.
        const int size = juce::roundToInt(800 * scale);
        juce::Image image(juce::Image::RGB, size, size, true);
        {
            // Graphics lives in its own block so it is destroyed before the pixels are read.
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            steel.paintBackground(g, 800, 800);
        }
        // Across the joins of the tiles, neighbouring pixels differ no more than elsewhere.
        const int seam = juce::roundToInt(SteelTexture::tileSize * scale);
        for (const bool columns : { true, false })
        {
            double inside = 0.0;
            // The worst neighbour difference over the ten pairs just before the seam sets the
            // baseline.
            for (int i = seam - 12; i < seam - 2; ++i)
                inside = std::max(inside, lineDifference(image, columns, i, i + 1));
            // Both pairs touching the seam may exceed that baseline by only 20 % plus 0.1; the 0.1
            // covers a perfectly flat baseline. Example: a baseline of 3.0 allows up to 3.7.
            EXPECT_LE(lineDifference(image, columns, seam - 1, seam), inside * 1.2 + 0.1) << scale << columns;
            EXPECT_LE(lineDifference(image, columns, seam - 2, seam - 1), inside * 1.2 + 0.1) << scale << columns;
        }
    }
}

TEST_F(SteelThemeTest, TheHeaderIsWhiteWithWavesAndTheNameInBlackButNoTrackName)
{
    const auto paint = [&](const juce::String& name, const juce::String& trackName) {
        return paintPicture(512, 40, juce::Colours::red, [&](juce::Graphics& g) {
            steel.paintHeaderBackground(g, 512, 40, 300, name, trackName, juce::Colours::blue);
        });
    };
    const auto empty = paint("", "");
    // No red ground is left, so the header covers all 512 × 40 pixels.
    EXPECT_EQ(countPixels(empty, empty.getBounds(), juce::Colours::red, 0), 0);
    EXPECT_EQ(empty.getPixelAt(60, 20), juce::Colours::white);
    EXPECT_EQ(empty.getPixelAt(300, 2), juce::Colours::white);
    // The pale green waves, at 0.8 opacity, across (120, 8) to the right end.
    const auto paleGreen = [](juce::Colour c) { return c.getGreen() > c.getRed() + 6 && c.getGreen() > c.getBlue() + 4; };
    int green = 0;
    for (int x = 0; x < 512; ++x)
        for (int y = 0; y < 40; ++y)
            if (paleGreen(empty.getPixelAt(x, y)))
            {
                ++green;
                EXPECT_GE(x, 120);
                EXPECT_GE(y, 8);
            }
    // More than 3000 of the 20480 pixels, so the waves are a broad area, not stray pixels.
    EXPECT_GT(green, 3000);

    const auto named = paint("Tamberlyn Basic 2", "");
    // At least 81 near-black pixels (tolerance 30) in the band right of x = 120 show the name was
    // drawn.
    EXPECT_GT(countPixels(named, { 120, 4, 392, 30 }, juce::Colours::black, 30), 80);
    // The name leaves the left 120 px exactly as they were without it.
    EXPECT_FALSE(differIn(empty, named, { 0, 0, 120, 40 }));
    EXPECT_FALSE(differIn(empty, named, { 432, 0, 80, 40 })); // the name stops 200 px before the end

    // A track name changes no pixel at all.
    EXPECT_FALSE(differIn(named, paint("Tamberlyn Basic 2", "Vocals"), named.getBounds()));

    // Without the wave picture the header is plain white.
    steel.headerWaves.reset();
    const auto plain = paint("", "");
    // Every pixel must be exactly white once the wave picture is gone.
    EXPECT_EQ(countPixels(plain, plain.getBounds(), juce::Colours::white, 0), 512 * 40);
}

TEST_F(SteelThemeTest, APressedButtonIsEngravedAndAReleasedOneBevelled)
{
    juce::TextButton button;
    button.setSize(100, 30);
    const auto paint = [&](bool down) {
        return paintPicture(100, 30, juce::Colours::black, [&](juce::Graphics& g) {
            // A white button on black shows its bevel shading as differences in brightness.
            steel.drawButtonBackground(g, button, juce::Colours::white, false, down);
        });
    };
    // Raised: faint at the top left, solid towards the bottom right; sunken: the other way round.
    const auto raised = paint(false), sunken = paint(true);
    // Raised: near the top left it is at least 0.3 darker than near the bottom.
    EXPECT_LT(raised.getPixelAt(20, 3).getBrightness(), raised.getPixelAt(20, 26).getBrightness() - 0.3f);
    // Sunken: at the right edge the top is at least 0.3 brighter than the bottom.
    EXPECT_GT(sunken.getPixelAt(90, 3).getBrightness(), sunken.getPixelAt(90, 26).getBrightness() + 0.3f);

    // A disabled button is drawn at half alpha.
    button.setEnabled(false);
    const auto disabled = paint(false);
    // On black, half alpha roughly halves the red channel, so the ratio must fall in 0.45 to 0.65.
    const float ratio = static_cast<float>(disabled.getPixelAt(50, 26).getRed()) / raised.getPixelAt(50, 26).getRed();
    EXPECT_GT(ratio, 0.45f);
    EXPECT_LT(ratio, 0.65f);
}

TEST_F(SteelThemeTest, RadioTicksAreGlassSpheresAndOtherTicksGlassSquares)
{
    // A 24-px toggle: tick box 16.8 px, box 13.44 px at (4, 5.28), tick 8.06 px at (6.69, 7.97).
    for (const int radioGroup : { 0, 1 })
    {
        juce::ToggleButton toggle("Freeze");
        toggle.setLookAndFeel(&steel);
        toggle.setRadioGroupId(radioGroup);
        toggle.setSize(120, 24);
        const auto unticked = paintComponent(toggle, grey);
        toggle.setToggleState(true, juce::dontSendNotification);
        const auto ticked = paintComponent(toggle, grey);
        toggle.setLookAndFeel(nullptr);

        // The tick is orange in the middle; its corner is filled only when it is a square.
        const auto centre = ticked.getPixelAt(11, 12);
        EXPECT_GT(centre.getRed(), centre.getBlue() + 60) << radioGroup;
        // (7, 8) sits just inside the tick's top left corner: only a square tick changes it by
        // more than 20.
        EXPECT_EQ(channelDistance(ticked.getPixelAt(7, 8), unticked.getPixelAt(7, 8)) > 20, radioGroup == 0)
            << radioGroup;
        // The box's own corner: a square box covers it, a round one does not.
        EXPECT_EQ(channelDistance(unticked.getPixelAt(4, 6), grey) > 6, radioGroup == 0) << radioGroup;
    }
}

TEST_F(SteelThemeTest, AGlassRectWhoseOutlineFillsItDrawsNothing)
{
    const auto paint = [](float height, float lineWidth) {
        return paintPicture(40, 20, grey, [&](juce::Graphics& g) {
            SteelTheme::drawGlassRect(g, 5.0f, 5.0f, 30.0f, height, 1.0f, juce::Colour(0xffd2691e), lineWidth);
        });
    };
    // Line widths that equal or exceed the 3 px height leave every pixel grey, while a 0.3 px line
    // must change more than 60 pixels.
    EXPECT_EQ(countPixels(paint(3.0f, 3.0f), { 0, 0, 40, 20 }, grey, 0), 40 * 20);
    EXPECT_EQ(countPixels(paint(3.0f, 4.0f), { 0, 0, 40, 20 }, grey, 0), 40 * 20);
    EXPECT_LT(countPixels(paint(3.0f, 0.3f), { 0, 0, 40, 20 }, grey, 0), 40 * 20 - 60);
}

TEST_F(SteelThemeTest, TheRotaryKnobStaysGreyAndOnlyItsDotTakesTheThumbColour)
{
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&steel);
    slider.setRange(0.0, 1.0);
    slider.setValue(0.5, juce::dontSendNotification);
    slider.setSize(100, 100);
    slider.setColour(juce::Slider::thumbColourId, juce::Colours::blue);
    const auto image = paintComponent(slider, grey);
    slider.setLookAndFeel(nullptr);

    // The knob's face below the centre is grey whatever the slider's thumb colour.
    const auto face = image.getPixelAt(50, 70);
    // A channel distance under 8 from its own red-only grey means the blue thumb colour never
    // reaches the face.
    EXPECT_LT(channelDistance(face, juce::Colour(face.getRed(), face.getRed(), face.getRed())), 8);
    // The dot, 0.45 of the radius straight up at the middle value, takes the theme's orange.
    const auto dot = image.getPixelAt(50, 50 - juce::roundToInt(0.45f * 48.0f));
    EXPECT_GT(dot.getRed(), dot.getBlue() + 60);
    // The value arc in orange at 0.7 alpha on the left half, the rest black at 0.1 alpha on the right.
    EXPECT_LE(channelDistance(image.getPixelAt(50 - 44, 50), over(grey, juce::Colour(0xffd2691e).withAlpha(0.7f))), 6);
    EXPECT_LE(channelDistance(image.getPixelAt(50 + 44, 50), over(grey, juce::Colours::black.withAlpha(0.1f))), 4);
}

TEST_F(SteelThemeTest, LinearSlidersHaveAnEngravedTrackAndAGlassThumbAtTheValue)
{
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&steel);
    slider.setRange(0.0, 1.0);
    slider.setSize(200, 24);
    // Two values check that the thumb follows the value rather than sitting at a fixed place.
    for (const double value : { 0.2, 0.7 })
    {
        slider.setValue(value, juce::dontSendNotification);
        const auto image = paintComponent(slider, grey);
        const auto position = juce::roundToInt(slider.getPositionOfValue(value));
        const auto thumb = image.getPixelAt(position, 12);
        EXPECT_GT(thumb.getRed(), thumb.getBlue() + 60) << value;
        // 30 px past the thumb the track is engraved: different from grey but by less than 40.
        EXPECT_LT(channelDistance(image.getPixelAt(position + 30, 12), grey), 40) << value;
        EXPECT_NE(image.getPixelAt(position + 30, 12), grey) << value;
        // Row 1 is above the track and the thumb, so it stays exactly grey.
        EXPECT_EQ(image.getPixelAt(position + 30, 1), grey) << value;
    }
    slider.setLookAndFeel(nullptr);
}
} // namespace
