/*
 * Supplies the program's look where the stock JUCE drawing is replaced: an alert box whose icon
 * has its symbol cut out, embedded Roboto faces for the default sans-serif font and for families
 * the system lacks, and helpers that shade colours by button state, fade disabled colours, draw a
 * two-part rotary arc and place the thumbs of two- and three-value sliders. Background and header
 * painting draw nothing, shadows are transparent and font scaling stays at 1. Any font not given a
 * Roboto face is resolved by LookAndFeel_V3.
 */
#include "ui/widgets/BaseTheme.h"

#include "RobotoTypeface.h"

// Draws nothing, so what is already painted behind stays visible; the header painter below does
// the same.
void BaseTheme::paintBackground(juce::Graphics&, int, int) {}

void BaseTheme::paintHeaderBackground(juce::Graphics&, int, int, int, const juce::String&, const juce::String&,
                                      juce::Colour)
{
}

void BaseTheme::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                             juce::TextLayout& textLayout)
{
    // The window keeps this much room left of its text for an icon.
    constexpr int iconSpace = 80;
    constexpr int iconSize = 56;

    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));

    const auto type = alert.getAlertType();
    int textIndent = 0;
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // With these constants the icon starts (80 - 56) / 2 - 8 = 4 px right of the text area's
        // left edge and 6 px below its top.
        const auto icon = juce::Rectangle<int>(iconSize, iconSize)
                              .withPosition(textArea.getX() + (iconSpace - iconSize) / 2 - 8, textArea.getY() + 6)
                              .toFloat();
        juce::Path shape;
        juce::uint32 colour = 0;
        char character = '?';
        // A warning gets a triangle with rounded corners and '!'; an info icon gets a circle with
        // 'i'; any other type gets a circle with '?'. Each colour's top byte is its alpha, so
        // every icon is translucent.
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            colour = 0x55ff5555;
            character = '!';
            shape.addTriangle(icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                              icon.getBottom());
            shape = shape.createPathWithRoundedCorners(5.0f);
        }
        else
        {
            colour = type == juce::MessageBoxIconType::InfoIcon ? 0x605555ff : 0x40b69900;
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            shape.addEllipse(icon);
        }

        // The character is cut out of the shape.
        juce::GlyphArrangement glyph;
        glyph.addFittedText(juce::Font(icon.getHeight() * 0.9f, juce::Font::bold),
                            juce::String::charToString(static_cast<juce::juce_wchar>(character)), icon.getX(),
                            icon.getY(), icon.getWidth(), icon.getHeight(), juce::Justification::centred, false);
        glyph.createPath(shape);
        // Even-odd filling makes the part where the glyph overlaps the shape a hole; with non-zero
        // winding the glyph would fill in with the shape and disappear.
        shape.setUsingNonZeroWinding(false);
        g.setColour(juce::Colour(colour));
        g.fillPath(shape);
        // The text then starts clear of the icon; with no icon, textIndent stays 0 and the text
        // uses the whole area.
        textIndent = iconSpace;
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, textArea.withTrimmedLeft(textIndent).toFloat());

    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(alert.getLocalBounds());
}

juce::Colour BaseTheme::getShadowColour()
{
    return juce::Colours::transparentBlack;
}

float BaseTheme::getFontScaling()
{
    return 1.0f;
}

juce::Typeface::Ptr BaseTheme::getTypefaceForFont(const juce::Font& font)
{
    const auto& name = font.getTypefaceName();
    // The serif and monospaced placeholder names go to LookAndFeel_V3, although they are not
    // installed family names. The sans-serif placeholder always gets Roboto, as does any other
    // name that is not installed: a font named "Foo" on a machine without it is drawn in Roboto.
    const bool otherPlaceholder =
        name == juce::Font::getDefaultSerifFontName() || name == juce::Font::getDefaultMonospacedFontName();
    // A family the system lacks would otherwise be drawn in whatever face the machine falls back to.
    const bool embedded = name == juce::Font::getDefaultSansSerifFontName()
                          || (!otherPlaceholder && !juce::Font::findAllTypefaceNames().contains(name));
    if (!embedded)
        return LookAndFeel_V3::getTypefaceForFont(font);

    // JUCE's typeface cache keeps what this returns, so each face is made from the bytes only once.
    if (font.isBold())
        return juce::Typeface::createSystemTypefaceFor(RobotoTypeface::RobotoBold_ttf,
                                                       static_cast<size_t>(RobotoTypeface::RobotoBold_ttfSize));
    return juce::Typeface::createSystemTypefaceFor(RobotoTypeface::RobotoRegular_ttf,
                                                   static_cast<size_t>(RobotoTypeface::RobotoRegular_ttfSize));
}

juce::Colour BaseTheme::shadeForState(juce::Colour base, bool focused, bool down, bool over)
{
    // Saturation is scaled by 1.3 when focused and by 0.9 otherwise; a pressed state then wins
    // over hover, with contrast 0.2 against 0.1.
    auto colour = base.withMultipliedSaturation(focused ? 1.3f : 0.9f);
    if (down)
        return colour.contrasting(0.2f);
    if (over)
        return colour.contrasting(0.1f);
    return colour;
}

juce::Colour BaseTheme::withEnabledAlpha(juce::Colour colour, bool enabled)
{
    // A disabled colour keeps half its alpha.
    return colour.withMultipliedAlpha(enabled ? 1.0f : 0.5f);
}

bool BaseTheme::isRadioToggle(const juce::Component& component)
{
    const auto* toggle = dynamic_cast<const juce::ToggleButton*>(&component);
    // A radio group id of 0 means no group, so only toggles that belong to a group count.
    return toggle != nullptr && toggle->getRadioGroupId() > 0;
}

BaseTheme::RotaryLayout BaseTheme::drawRotaryArc(juce::Graphics& g, int x, int y, int width, int height,
                                                 float position, float startAngle, float endAngle,
                                                 juce::Slider& slider, float innerProportion, juce::Colour restColour)
{
    // The radius is half the smaller side less 2 px: a 60 by 40 box gives min(30, 20) - 2 = 18.
    // The angle interpolates linearly, so position 0.5 between -2.4 and 2.4 rad gives 0.
    const float radius = static_cast<float>(std::min(width / 2, height / 2) - 2);
    const float cx = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
    const float angle = startAngle + position * (endAngle - startAngle);
    const bool over = slider.isMouseOverOrDragging() && slider.isEnabled();
    const juce::Rectangle<float> square(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

    // Hovering or dragging raises the fill's alpha from 0.7 to 1; a disabled slider uses a fixed
    // colour instead.
    g.setColour(slider.isEnabled()
                    ? slider.findColour(juce::Slider::rotarySliderFillColourId).withAlpha(over ? 1.0f : 0.7f)
                    : juce::Colour(0x80808080));
    juce::Path value;
    value.addPieSegment(square, startAngle, angle, innerProportion);
    g.fillPath(value);

    g.setColour(restColour);
    juce::Path rest;
    rest.addPieSegment(square, angle, endAngle, innerProportion);
    g.fillPath(rest);

    // The callers get the geometry and the value's angle back, so they can draw a pointer over the
    // arc.
    return { radius, cx, cy, angle };
}

void BaseTheme::drawMultiValueThumbs(juce::Graphics& g, int x, int y, int width, int height, float position,
                                     float minimum, float maximum, juce::Slider::SliderStyle style,
                                     juce::Colour colour, float outlineWidth, float c)
{
    using juce::Slider;
    // position, minimum and maximum are pixel coordinates along the track and are used directly as
    // y on vertical styles and as x on horizontal ones; c is half a thumb's size.
    const float cx = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;

    // Only three-value styles draw the middle sphere.
    if (style == Slider::ThreeValueVertical)
        drawGlassSphere(g, cx - c, position - c, 2.0f * c, colour, outlineWidth);
    else if (style == Slider::ThreeValueHorizontal)
        drawGlassSphere(g, position - c, cy - c, 2.0f * c, colour, outlineWidth);

    if (style == Slider::TwoValueVertical || style == Slider::ThreeValueVertical)
    {
        // sr limits the upper pointer's offset to 0.4 of the track's cross size: a width of 20
        // with c = 10 gives min(10, 8) = 8. The lower pointer is kept at or right of 0, and the
        // upper one inside x + width.
        const float sr = std::min(c, static_cast<float>(width) * 0.4f);
        drawGlassPointer(g, std::max(0.0f, cx - 2.0f * c), minimum - c, 2.0f * c, colour, outlineWidth, 1);
        drawGlassPointer(g, std::min(static_cast<float>(x + width) - 2.0f * c, cx), maximum - sr, 2.0f * c, colour,
                         outlineWidth, 3);
    }
    else if (style == Slider::TwoValueHorizontal || style == Slider::ThreeValueHorizontal)
    {
        const float sr = std::min(c, static_cast<float>(height) * 0.4f);
        drawGlassPointer(g, minimum - sr, std::max(0.0f, cy - 2.0f * c), 2.0f * c, colour, outlineWidth, 2);
        drawGlassPointer(g, maximum - c, std::min(static_cast<float>(y + height) - 2.0f * c, cy), 2.0f * c, colour,
                         outlineWidth, 4);
    }
}
