/*
 * Checks the fixed answers of the dark look-and-feel: the colours it registers for palette and
 * widget ids, a component's own colour taking priority over it, the fonts and sizes it hands out,
 * which families it draws in the embedded faces, and several numeric theme queries. Every test
 * uses the one DarkTheme the fixture builds after the GUI initialiser. Tests that install the
 * theme on a component or as the default look-and-feel remove it again before they return, so no
 * later test sees it installed.
 */
#include "ui/widgets/DarkTheme.h"
#include "ui/widgets/ThemeColourIds.h"

#include <gtest/gtest.h>

namespace
{
class DarkThemeTest : public ::testing::Test
{
protected:
    // Declared before the theme, so JUCE's GUI subsystem is started before the theme is built and
    // shut down only after the theme is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    DarkTheme theme;
};

TEST_F(DarkThemeTest, SetsThePaletteAndTheWidgetColourBlocks)
{
    // Outline and grid share this derived colour. It is computed rather than written as a literal,
    // so the expectation follows whatever ARGB the brightness conversion yields.
    const auto dimWhite = juce::Colours::white.withBrightness(0.3f).getARGB();
    // Each row pairs a colour id with the exact ARGB that findColour must return. Derived entries
    // use the same JUCE colour arithmetic (withAlpha, darker) instead of rounded literals.
    const struct
    {
        int id;
        juce::uint32 argb;
    } cases[] = {
        { 0x2001000, 0xffc3c6cc }, // foreground
        { 0x2001001, 0xff000000 }, // contrast
        { 0x2001002, 0xffeeac18 }, // accent
        { 0x2001003, 0xff454954 }, // background
        { 0x2001004, 0xff16161c }, // meter background
        { 0x2001005, 0xffffde6f }, // meter warning
        { 0x2001006, 0xffcd5c5c }, // meter over
        { 0x2001007, 0xff40d040 }, // meter normal
        { AxisColourIds::tickColourId, 0xffc3c6cc },
        { AxisColourIds::textColourId, 0xffc3c6cc },
        { CurveEditorColourIds::backgroundColourId, 0xff232429 },
        { CurveEditorColourIds::outlineColourId, dimWhite },
        { CurveEditorColourIds::gridColourId, dimWhite },
        { CurveEditorColourIds::handleTextColourId, 0xffffffff },
        { EqualizerCurveEditorColourIds::mainCurveColourId, 0xffffffff },
        { EqualizerCurveEditorColourIds::curveFillColourId, juce::Colour(0xffeeac18).withAlpha(0.15f).getARGB() },
        // A few of JUCE's colours, taken from the palette.
        { juce::Label::textColourId, 0xffffffff },
        { juce::TextButton::buttonColourId, 0xffc3c6cc },
        { juce::ComboBox::buttonColourId, 0xffeeac18 },
        { juce::TreeView::backgroundColourId, 0xff16161c },
        { juce::PopupMenu::backgroundColourId, juce::Colour(0xff454954).darker(0.4f).getARGB() },
        { juce::GroupComponent::outlineColourId, 0x10ffffff },
        { juce::ResizableWindow::backgroundColourId, juce::Colour(0xff454954).darker(0.1f).getARGB() },
    };

    // The table mixes literal ids with named constants. These two checks fail if the named blocks
    // are renumbered away from the literal scheme.
    EXPECT_EQ(AxisColourIds::tickColourId, 0x2001100);
    EXPECT_EQ(EqualizerCurveEditorColourIds::curveFillColourId, 0x2001401);
    for (const auto& c : cases)
        EXPECT_EQ(theme.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;
}

TEST_F(DarkThemeTest, AComponentsOwnColourWinsOverTheTheme)
{
    juce::Component meter;
    // With the theme installed and no colour of its own, the component's findColour falls back to
    // the theme's meter background.
    meter.setLookAndFeel(&theme);
    EXPECT_EQ(meter.findColour(BaseTheme::meterBackgroundColourId).getARGB(), 0xff16161cu);
    // A colour set on the component itself takes priority over the look-and-feel's value for the
    // same id.
    meter.setColour(BaseTheme::meterBackgroundColourId, juce::Colour(0x1000000a));
    EXPECT_EQ(meter.findColour(BaseTheme::meterBackgroundColourId).getARGB(), 0x1000000au);
    // Detaches the theme before the component is destroyed at the end of the scope.
    meter.setLookAndFeel(nullptr);
}

TEST_F(DarkThemeTest, FontSizes)
{
    juce::Label label;
    label.setFont(juce::Font(13.0f));
    // The label font keeps the label's own height rather than a theme size.
    EXPECT_FLOAT_EQ(theme.getLabelFont(label).getHeight(), 13.0f);

    juce::TextButton button;
    // The button font depends on the height passed in: 40 gives 15 and 20 gives 12.
    EXPECT_FLOAT_EQ(theme.getTextButtonFont(button, 40).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ(theme.getTextButtonFont(button, 20).getHeight(), 12.0f);

    juce::MenuBarComponent menuBar;
    const auto menuFont = theme.getMenuBarFont(menuBar, 0, "File");
    EXPECT_EQ(menuFont.getTypefaceName(), "Lucida Grande");
    EXPECT_FLOAT_EQ(menuFont.getHeight(), 15.0f);
    // The menu bar and the popup menu share one font.
    EXPECT_EQ(menuFont, theme.getPopupMenuFont());

    EXPECT_TRUE(theme.titleFont.isBold());
    EXPECT_FLOAT_EQ(theme.titleFont.getHeight(), 24.0f);
    // A longer title measures wider, so the width depends on the text as drawn in the title font.
    EXPECT_GT(theme.getTitleWidth("Tamberlyn Basic 2"), theme.getTitleWidth("Tamberlyn"));
}

TEST_F(DarkThemeTest, TheDefaultFontIsDrawnInTheEmbeddedRobotoFaces)
{
    const auto bold = theme.getTypefaceForFont(juce::Font(14.0f, juce::Font::bold));
    ASSERT_NE(bold, nullptr);
    // The family name of these 2014 faces carries the weight.
    EXPECT_EQ(bold->getName() + " " + bold->getStyle(), "RobotoBold Bold");

    // Italic is not looked at: an italic default font is drawn upright.
    const auto italic = theme.getTypefaceForFont(juce::Font(14.0f, juce::Font::italic));
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(italic->getName() + " " + italic->getStyle(), "RobotoRegular Regular");

    // Another family keeps the base look-and-feel's answer.
    const auto other = theme.getTypefaceForFont(juce::Font("Roboto Condensed", 14.0f, juce::Font::plain));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getName(), "Roboto Condensed");
}

TEST_F(DarkThemeTest, FamiliesThisSystemLacksAreDrawnInTheEmbeddedFaces)
{
    // Menus ask for "Lucida Grande", the about box for "Segoe UI": their text looks the same on every machine
    // only when it is drawn in the embedded faces.
    const struct
    {
        const char* family;
        int style;
        const char* face;
    } cases[] = {
        { "Lucida Grande", juce::Font::plain, "RobotoRegular" },
        { "Segoe UI", juce::Font::bold, "RobotoBold" },
        { "Segoe UI", juce::Font::italic, "RobotoRegular" },
    };
    for (const auto& c : cases)
    {
        const auto typeface = theme.getTypefaceForFont(juce::Font(c.family, 15.0f, c.style));
        ASSERT_NE(typeface, nullptr) << c.family;
        EXPECT_EQ(typeface->getName(), c.face) << c.family;
    }

    // The placeholders of the serif and monospaced defaults stay the system's.
    const auto mono = theme.getTypefaceForFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 15.0f, 0));
    ASSERT_NE(mono, nullptr);
    EXPECT_FALSE(mono->getName().startsWith("Roboto"));

    // Installed as the default so that text drawn through Graphics resolves its typeface through
    // the theme.
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    // A cleared RGB image starts black, so only glyph ink can be bright.
    juce::Image image(juce::Image::RGB, 120, 30, true);
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(theme.getPopupMenuFont());
        g.drawText("Load preset", 0, 0, 120, 30, juce::Justification::centred);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    // Counts bright pixels out of 120 × 30 = 3600. More than 60 means glyphs were really drawn in
    // the popup menu font, and not left blank for want of a face.
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            ink += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT(ink, 60);
}

TEST_F(DarkThemeTest, AnswersTheThemeQueries)
{
    EXPECT_EQ(theme.getShadowColour().getARGB(), 0x32000000u);
    EXPECT_FLOAT_EQ(theme.getFontScaling(), 1.0f);
    EXPECT_FLOAT_EQ(theme.getDefaultCurveThickness(), 1.5f);
    EXPECT_FLOAT_EQ(theme.textHeight, 14.0f);
    EXPECT_EQ(theme.getDefaultScrollbarWidth(), 20);
    EXPECT_EQ(theme.getDefaultMenuBarHeight(), 24);
    EXPECT_TRUE(theme.areScrollbarButtonsVisible());

    juce::Colour line, fill;
    // The line and fill are the band colour with its alpha multiplied by 0.5 and by 0.2. From an
    // alpha of 0x80, the line's alpha becomes 0x40.
    theme.getActiveBandCurveColours(juce::Colour(0x80ff0000), line, fill);
    EXPECT_EQ(line, juce::Colour(0x80ff0000).withMultipliedAlpha(0.5f));
    EXPECT_EQ(fill, juce::Colour(0x80ff0000).withMultipliedAlpha(0.2f));

    // The header path spans exactly 112 by 40 from the origin.
    EXPECT_EQ(theme.headerPath.getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 112.0f, 40.0f));
}
} // namespace
