/*
 * Paints the steel theme. The constructor fills the palette for the app's own colour ids, the
 * standard JUCE widgets and the chart components, and loads the brushed-steel tile, the header
 * artwork and the title font. A few primitives carry the look: drawBevelRect for raised surfaces,
 * drawEngravedRect and drawEngravedEllipse for sunken ones, and drawGlassRect for glossy marks.
 * Buttons, tick boxes and slider tracks and thumbs are built from these primitives, picking line
 * width and shade from the enabled, hovered, pressed and focused state through shadeForState and
 * withEnabledAlpha. Background and header painting draw the tile and artwork stored by the
 * constructor.
 */
#include "ui/widgets/SteelTheme.h"

#include "ui/widgets/SteelTexture.h"
#include "ui/widgets/ThemeColourIds.h"

#include "ThemeImages.h"

#include <algorithm>
#include <cmath>

SteelTheme::SteelTheme()
{
    using namespace juce;
    // Caps the font size of toggle buttons and sets the size of group titles.
    textHeight = 14.0f;

    // The app's own colour ids come first, then standard JUCE ids, then those of the axis and
    // curve editors.
    setColour(foregroundColourId, Colour(0xffc3c6cc));
    setColour(contrastColourId, Colours::black);
    setColour(accentColourId, Colour(0xffeeac18));
    setColour(backgroundColourId, Colours::white);
    setColour(meterBackgroundColourId, Colour(0xff16161c));
    setColour(meterWarningColourId, Colour(0xffffde6f));
    setColour(meterOverColourId, Colours::indianred);
    setColour(meterNormalColourId, Colour(0xff40d040));

    setColour(Label::textColourId, Colours::black);
    setColour(Slider::thumbColourId, Colour(0xffd2691e));
    setColour(Slider::rotarySliderFillColourId, Colour(0xffd2691e));
    setColour(Slider::textBoxHighlightColourId, Colours::sandybrown.withMultipliedBrightness(1.3f));
    setColour(Slider::textBoxBackgroundColourId, Colour(0x60ffffff));
    setColour(Slider::textBoxOutlineColourId, Colour(0x20000000));
    setColour(TextEditor::highlightColourId, Colours::sandybrown);
    setColour(TextEditor::focusedOutlineColourId, Colours::sandybrown.withMultipliedBrightness(1.3f));
    setColour(TextButton::buttonColourId, Colours::white);
    setColour(TextButton::buttonOnColourId, Colour(0xffffda73));
    setColour(ComboBox::buttonColourId, Colours::white);
    setColour(ToggleButton::textColourId, Colours::black);
    setColour(PopupMenu::highlightedBackgroundColourId, Colours::chocolate);

    setColour(AxisColourIds::tickColourId, Colours::black);
    setColour(AxisColourIds::textColourId, Colours::black);
    setColour(CurveEditorColourIds::backgroundColourId, Colours::white);
    setColour(CurveEditorColourIds::outlineColourId, Colour(0xff828282));
    setColour(CurveEditorColourIds::gridColourId, Colours::black.withMultipliedAlpha(0.15f));
    setColour(CurveEditorColourIds::handleTextColourId, Colours::white);
    setColour(EqualizerCurveEditorColourIds::mainCurveColourId, Colours::black);
    setColour(EqualizerCurveEditorColourIds::curveFillColourId, Colours::transparentBlack);

    // The tile is built once per run and afterwards taken from JUCE's image cache, so every theme
    // instance shares it.
    steelImage = SteelTexture::getTile();
    // createFromImageData gives null when the data cannot be parsed, and paintHeaderBackground
    // checks for that.
    headerWaves = Drawable::createFromImageData(ThemeImages::HeaderWaves_svg,
                                                static_cast<size_t>(ThemeImages::HeaderWaves_svgSize));
    // Shared by paintHeaderBackground and getTitleWidth, so the measured width matches the drawn
    // title.
    titleFont = Font(24.0f, Font::bold);
}

SteelTheme::~SteelTheme() = default;

void SteelTheme::paintBackground(juce::Graphics& g, int width, int height)
{
    // Scaled displays smooth the tile with its own edge instead of the next tile's, which shows as seams;
    // the nearest pixel keeps the tiles seamless at every scale.
    const juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    // Anchoring the fill at the origin starts the tile pattern at the component's top-left corner.
    g.setTiledImageFill(steelImage, 0, 0, 1.0f);
    g.fillRect(0, 0, width, height);
}

// Example for w = 800: the artwork is stretched over x 120 to 802 and y 8 to 40 at 0.8 opacity,
// and the title is drawn in x 120 to 720, shortened with an ellipsis when it is too wide.
void SteelTheme::paintHeaderBackground(juce::Graphics& g, int w, int h, int, const juce::String& productName,
                                       const juce::String&, juce::Colour)
{
    g.setColour(juce::Colours::white);
    g.fillRect(0, 0, w, h);
    if (headerWaves != nullptr)
        headerWaves->drawWithin(g, { 120.0f, 8.0f, static_cast<float>(w - 118), 32.0f },
                                juce::RectanglePlacement::stretchToFit, 0.8f);
    g.setColour(juce::Colours::black);
    g.setFont(titleFont);
    g.drawText(productName, 120, 4, w - 200, 30, juce::Justification::centredLeft, true);
}

float SteelTheme::getTitleWidth(const juce::String& productName)
{
    return titleFont.getStringWidthFloat(productName);
}

float SteelTheme::getDefaultCurveThickness()
{
    return 1.0f;
}

// The active band is outlined in its own colour and not filled.
void SteelTheme::getActiveBandCurveColours(juce::Colour bandColour, juce::Colour& lineColour, juce::Colour& fillColour)
{
    lineColour = bandColour;
    fillColour = juce::Colours::transparentBlack;
}

void SteelTheme::drawBevelRect(juce::Graphics& g, float x, float y, float w, float h, float cornerSize, juce::Colour c,
                               float lw)
{
    // m is the shorter side truncated to whole pixels. Each fill runs from faint to full colour
    // over the last m pixels, toward the bottom and then toward the right, and keeps its end
    // colours beyond that span. Example 80 by 24: m = 24, so the vertical fill spans the whole
    // height and the horizontal one changes only from x + 56 to x + 80, leaving the top-left faint
    // and the bottom-right full, which gives a raised look.
    const auto m = static_cast<float>(static_cast<int>(std::min(w, h)));
    const auto faint = c.withMultipliedAlpha(0.3f);
    juce::Path box;
    box.addRoundedRectangle(x, y, w, h, cornerSize);

    g.setGradientFill(juce::ColourGradient(faint, x, y + h - m, c, x, y + h, false));
    g.fillPath(box);
    g.setGradientFill(juce::ColourGradient(faint, x + w - m, y, c, x + w, y, false));
    g.fillPath(box);
    // The outline shades between its two colours over the top m pixels.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x40000000), x, y, juce::Colour(0x80000000), x, y + m, false));
    g.strokePath(box, juce::PathStrokeType(lw));
}

void SteelTheme::drawEngravedRect(juce::Graphics& g, float x, float y, float w, float h, float cornerSize,
                                  juce::Colour c, float lw)
{
    const auto m = static_cast<float>(static_cast<int>(std::min(w, h)));
    const auto faint = c.withMultipliedAlpha(0.3f);
    juce::Path box;
    box.addRoundedRectangle(x, y, w, h, cornerSize);

    // The same gradients run in reverse: full colour at the top and left edges, fading to faint
    // within m pixels, for a sunken look; the outline's two colours are swapped relative to
    // drawBevelRect.
    g.setGradientFill(juce::ColourGradient(c, x, y, faint, x, y + m, false));
    g.fillPath(box);
    g.setGradientFill(juce::ColourGradient(c, x, y, faint, x + m, y, false));
    g.fillPath(box);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x80000000), x, y, juce::Colour(0x40000000), x, y + m, false));
    g.strokePath(box, juce::PathStrokeType(lw));
}

void SteelTheme::drawEngravedEllipse(juce::Graphics& g, float x, float y, float w, float h, juce::Colour c, float lw)
{
    juce::Path ellipse;
    ellipse.addEllipse(x, y, w, h);
    // A single vertical fill over the full height gives the same sunken shading as
    // drawEngravedRect.
    g.setGradientFill(juce::ColourGradient(c, x, y, c.withMultipliedAlpha(0.3f), x, y + h, false));
    g.fillPath(ellipse);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x80000000), x, y, juce::Colour(0x40000000), x, y + h, false));
    g.strokePath(ellipse, juce::PathStrokeType(lw));
}

void SteelTheme::drawGlassRect(juce::Graphics& g, float x, float y, float w, float h, float cornerSize,
                               const juce::Colour& c, float lw)
{
    using namespace juce;
    // Nothing is drawn when the stroke would cover the shape, e.g. a line width of 1.2 on a rect 1
    // pixel high.
    if (lw >= std::min(w, h))
        return;

    Path box;
    box.addRoundedRectangle(x, y, w, h, cornerSize);

    // The body is the colour at 30% alpha over white at the top and bottom edges, and the full
    // colour over white at 40% of the height.
    const auto edge = Colours::white.overlaidWith(c.withMultipliedAlpha(0.3f));
    ColourGradient body(edge, 0.0f, y, edge, 0.0f, y + h, false);
    body.addColour(0.4, Colours::white.overlaidWith(c));
    g.setGradientFill(body);
    g.fillPath(box);

    Path highlight;
    // The gloss is a rounded rect over the middle 60% of the width and the upper 40% of the
    // height, fading from white at 6% to clear at 30% of the height.
    highlight.addRoundedRectangle(x + 0.2f * w, y + 0.05f * h, 0.6f * w, 0.4f * h, cornerSize);
    g.setGradientFill(ColourGradient(Colours::white, 0.0f, y + 0.06f * h, Colours::white.withAlpha(0.0f), 0.0f,
                                     y + 0.3f * h, false));
    g.fillPath(highlight);

    // A linear shade runs from the centre to the left edge at mid-height. It is clear up to 70% of
    // the way, darkest near the edge, and its alpha scales with the colour's alpha and the line
    // width; right of the centre it stays clear.
    ColourGradient shade(Colours::transparentBlack, x + w * 0.5f, y + h * 0.5f,
                         Colours::black.withAlpha(c.getFloatAlpha() * 0.5f * lw), x, y + h * 0.5f, false);
    shade.addColour(0.7, Colours::transparentBlack);
    shade.addColour(0.8, Colours::black.withAlpha(0.1f * lw));
    g.setGradientFill(shade);
    g.fillPath(box);

    // A translucent colour also gets a fainter outline.
    g.setColour(Colours::black.withAlpha(c.getFloatAlpha() * 0.5f));
    g.strokePath(box, PathStrokeType(lw));
}

void SteelTheme::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                      bool highlighted, bool down)
{
    const bool enabled = button.isEnabled();
    // Line width by state: 0.4 when disabled, 1.2 when pressed or hovered, and 0.7 otherwise.
    const float lw = !enabled ? 0.4f : (down || highlighted) ? 1.2f : 0.7f;
    // Free sides are inset by half the line width so the stroke stays inside the button; connected
    // sides are inset by only 0.1 so neighbouring buttons meet. Example: an unconnected 100 by 24
    // button, hovered, gets insets of 0.6 and draws 98.8 by 22.8.
    const float left = button.isConnectedOnLeft() ? 0.1f : lw * 0.5f;
    const float right = button.isConnectedOnRight() ? 0.1f : lw * 0.5f;
    const float top = button.isConnectedOnTop() ? 0.1f : lw * 0.5f;
    const float bottom = button.isConnectedOnBottom() ? 0.1f : lw * 0.5f;
    const auto colour =
        withEnabledAlpha(shadeForState(backgroundColour, button.hasKeyboardFocus(true), down, highlighted), enabled);

    const float w = static_cast<float>(button.getWidth()) - left - right;
    const float h = static_cast<float>(button.getHeight()) - top - bottom;
    // Pressed buttons look sunken and the others look raised.
    if (down)
        drawEngravedRect(g, left, top, w, h, 3.0f, colour, lw);
    else
        drawBevelRect(g, left, top, w, h, 3.0f, colour, lw);
}

void SteelTheme::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                             bool ticked, bool, bool highlighted, bool down)
{
    const bool enabled = component.isEnabled();
    const float lw = !enabled ? 0.4f : (down || highlighted) ? 1.2f : 0.7f;
    // The mark takes the theme's thumb colour, not the button's own colour.
    const auto mark = withEnabledAlpha(
        shadeForState(findColour(juce::Slider::thumbColourId), component.hasKeyboardFocus(true), down, highlighted),
        enabled);

    // Example with w = 16.8: the box is 13.44 square and centred vertically, and the mark is inset
    // 2.688 on each side, leaving 8.064.
    const float b = 0.8f * w;
    const float by = y + (h - b) * 0.5f;
    const float inset = 0.2f * b;
    const float inner = b - 2.0f * inset;
    const float ix = x + inset, iy = y + (h - inner) * 0.5f;

    // Radio toggles get a round socket with a sphere; other toggles get a square socket with a
    // glass square.
    if (isRadioToggle(component))
    {
        drawEngravedEllipse(g, x, by, b, b, juce::Colours::black.withMultipliedAlpha(0.1f), lw);
        if (ticked)
            drawGlassSphere(g, ix, iy, inner, mark, 0.3f);
    }
    else
    {
        drawEngravedRect(g, x, by, b, b, 2.0f, juce::Colours::black.withMultipliedAlpha(0.08f), lw);
        if (ticked)
            drawGlassRect(g, ix, iy, inner, inner, 1.0f, mark, 0.3f);
    }
}

void SteelTheme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float height = static_cast<float>(button.getHeight());
    // Example: a 24 px high button gets fs = min(18, 14) = 14, a 16.8 px tick box, and text
    // starting at x = 23.
    const float fs = std::min(0.75f * height, textHeight);
    const float tw = 1.2f * fs;
    drawTickBox(g, button, 4.0f, (height - tw) * 0.5f, tw, tw, button.getToggleState(), button.isEnabled(),
                highlighted, down);

    // Disabled text is drawn at half alpha.
    g.setColour(button.findColour(juce::ToggleButton::textColourId).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    g.setFont(g.getCurrentFont().withHeight(fs));
    const int xt = static_cast<int>(tw) + 7;
    // The text width is the rest of the button less 2 and never negative; the text may wrap over
    // up to 10 lines.
    g.drawFittedText(button.getButtonText(), xt, 0, std::max(button.getWidth() - xt, 2) - 2, button.getHeight(),
                     juce::Justification::centredLeft, 10);
}

void SteelTheme::drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                           const juce::Justification&, juce::GroupComponent& group)
{
    const juce::Font font(textHeight, juce::Font::bold);
    const float th = font.getHeight();
    const float tw = font.getStringWidthFloat(text);

    // Two translucent panels are drawn: a tab 24 wider and 12 taller than the title, and a body
    // below it covering the rest of the height; the title is centred in the tab.
    g.setColour(juce::Colour(0x40ffffff));
    g.fillRoundedRectangle(0.0f, 0.0f, tw + 24.0f, th + 12.0f, 3.0f);
    g.fillRoundedRectangle(0.0f, th + 12.0f, static_cast<float>(width), static_cast<float>(height) - th - 12.0f, 3.0f);

    g.setColour(group.findColour(juce::GroupComponent::textColourId));
    g.setFont(font);
    g.drawText(text, 0, 0, static_cast<int>(tw + 24.0f), static_cast<int>(th + 12.0f), juce::Justification::centred,
               false);
}

void SteelTheme::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float, float,
                                            float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The track is as thick as the thumb radius and reaches t / 2 past both ends, so a thumb at
    // either end still sits on it.
    const float t = static_cast<float>(getSliderThumbRadius(slider));
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const auto colour = juce::Colours::black.withMultipliedAlpha(0.1f);
    if (slider.isHorizontal())
        drawEngravedRect(g, fx - t * 0.5f, fy + fh * 0.5f - t * 0.5f, fw + t, t, 2.0f, colour, 0.5f);
    else
        drawEngravedRect(g, fx + fw * 0.5f - t * 0.5f, fy - t * 0.5f, t, fh + t, 2.0f, colour, 0.5f);
}

void SteelTheme::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float position,
                                       float minimum, float maximum, juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    using juce::Slider;
    // s is half the side of the square glass thumb drawn around the position.
    const float s = static_cast<float>(getSliderThumbRadius(slider) - 2);
    const bool enabled = slider.isEnabled();
    // Focus, press and hover shade the thumb only while the slider is enabled.
    const auto colour = shadeForState(slider.findColour(Slider::thumbColourId), slider.hasKeyboardFocus(false) && enabled,
                                      slider.isMouseButtonDown() && enabled, slider.isMouseOverOrDragging() && enabled);
    const float outline = enabled ? 0.8f : 0.3f;

    if (style == Slider::LinearHorizontal || style == Slider::LinearVertical)
    {
        const bool vertical = style == Slider::LinearVertical;
        // Single-value styles centre the thumb on the position along the track and on the middle
        // across it; other styles go to drawMultiValueThumbs.
        const float cx = vertical ? static_cast<float>(x) + static_cast<float>(width) * 0.5f : position;
        const float cy = vertical ? position : static_cast<float>(y) + static_cast<float>(height) * 0.5f;
        drawGlassRect(g, cx - s, cy - s, 2.0f * s, 2.0f * s, 3.0f, colour, outline);
        return;
    }

    drawMultiValueThumbs(g, x, y, width, height, position, minimum, maximum, style, colour, outline, s);
}

void SteelTheme::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                  float startAngle, float endAngle, juce::Slider& slider)
{
    using namespace juce;
    // drawRotaryArc draws the track arc and returns the radius, the centre and the angle for the
    // position.
    const auto [radius, cx, cy, angle] = drawRotaryArc(g, x, y, width, height, position, startAngle, endAngle, slider,
                                                       0.7f, Colours::black.withAlpha(0.1f));
    const bool enabled = slider.isEnabled();
    const bool over = slider.isMouseOverOrDragging() && enabled;
    const bool focused = slider.hasKeyboardFocus(true);

    // The knob stays grey whatever the slider's colours; only its dot follows the theme's thumb colour.
    const auto shade = [&](Colour c) { return shadeForState(c, focused, false, over); };
    // Only focus and hover shade the knob and the dot; pressing does not.
    const auto knob = shade(Colours::grey);
    // The knob's diameter is 1.4 times the radius, and the knob is centred on the arc's centre.
    const float d = 2.0f * radius * 0.7f;
    const float kx = cx - d * 0.5f, ky = cy - d * 0.5f;
    g.setGradientFill(ColourGradient(knob.withMultipliedAlpha(0.3f), kx, ky, knob, kx + d, ky + 0.3f * d, false));
    g.fillEllipse(kx, ky, d, d);
    g.setGradientFill(ColourGradient(Colours::white.withMultipliedAlpha(0.5f), kx, ky,
                                     Colours::black.withMultipliedAlpha(0.5f), kx + d, ky + d, false));
    // The rim shades from half-white at the top-left to half-black at the bottom-right.
    g.drawEllipse(kx, ky, d, d, 3.0f);

    const auto dot = enabled ? shade(findColour(Slider::thumbColourId)) : Colours::grey;
    // The dot sits 0.45 of the radius from the centre, and its angle runs clockwise from straight
    // up, so angle 0 puts it directly above the centre; it is shifted by 3 px, half its 6 px size.
    // A disabled slider's dot is plain grey.
    drawGlassSphere(g, cx + std::sin(angle) * 0.45f * radius - 3.0f, cy - std::cos(angle) * 0.45f * radius - 3.0f, 6.0f,
                    dot, 0.3f);
}
