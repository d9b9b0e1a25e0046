// The dark theme's backgrounds, header strip, buttons, toggles, window title bars, group boxes and progress bars.

#include "ui/widgets/DarkTheme.h"

#include "ui/widgets/IconButton.h"

#include <algorithm>

// f depends on y2, the end coordinate, not on y2 - y1. y2 of 16 gives f 1.1, so the top is 1.1x as
// bright and the bottom about 0.91x. Any y2 of 32 or more caps f at 1.2, with the top at 1.2x and
// the bottom about 0.83x.
juce::ColourGradient DarkTheme::depthShading(juce::Colour colour, float y1, float y2)
{
    const float f = std::min(1.0f + y2 / 160.0f, 1.2f);
    return juce::ColourGradient::vertical(colour.withMultipliedBrightness(f), y1,
                                          colour.withMultipliedBrightness(1.0f / f), y2);
}

void DarkTheme::paintBackground(juce::Graphics& g, int width, int height)
{
    // The top half is flat at 0.75 brightness; from the middle down it darkens to half brightness
    // at the bottom.
    const auto bg = findColour(backgroundColourId);
    const auto h = static_cast<float>(height);
    g.setGradientFill(juce::ColourGradient::vertical(bg.withMultipliedBrightness(0.75f), h * 0.5f,
                                                     bg.withMultipliedBrightness(0.5f), h));
    g.fillRect(0, 0, width, height);
}

void DarkTheme::paintHeaderBackground(juce::Graphics& g, int w, int h, int rightTextLimit,
                                      const juce::String& productName, const juce::String& trackName,
                                      juce::Colour trackColour)
{
    using namespace juce;
    const auto bg = findColour(backgroundColourId);
    const auto fh = static_cast<float>(h);

    // Strip to the right of x 96, shading from the surface colour at the top to 0.6x at the
    // bottom. The bottom row is left for the separator drawn last.
    g.setGradientFill(ColourGradient(bg, 288.0f, 0.0f, bg.withMultipliedBrightness(0.6f), 288.0f, fh, false));
    g.fillRect(96, 0, w - 96, h - 1);

    // The tab is drawn after the strip because its point reaches x 112, over the strip.
    g.setGradientFill(ColourGradient(Colours::white, 64.0f, 0.0f, Colours::white.withBrightness(0.8f), 64.0f, fh, false));
    g.fillPath(headerPath);

    g.setColour(Colours::white);
    g.setFont(titleFont);
    // Without a track name, the product name alone fills the height in titleFont, starting at x
    // 120, 8 px right of the tab's point.
    if (trackName.isEmpty())
    {
        g.drawText(productName, 120, 0, w - 120, h - 2, Justification::centredLeft, true);
    }
    else
    {
        const int r = rightTextLimit;
        // With a track name, the product name shrinks to 20 px at the top and the track name sits
        // below it; both stop at rightTextLimit.
        g.setFont(Font(20.0f * fontScaling, Font::bold));
        g.drawText(productName, 120, 2, r - 120, h - 6, Justification::topLeft, true);

        Path marker;
        // Triangle of radius 6 at (126, h - 12) whose first vertex faces right, so it points at
        // the track name.
        marker.addPolygon({ 126.0f, fh - 12.0f }, 3, 6.0f, MathConstants<float>::halfPi);

        // Indent of the track name: 16 px unless less room is left before rightTextLimit. It
        // leaves space for the marker.
        const int m = std::min(r - 120, 16);
        const Colour trackText(0xffffde6f);
        g.setColour(trackText);
        g.setFont(Font(17.0f * fontScaling));
        g.drawText(trackName, 120 + m, 2, r - 120 - m, h - 6, Justification::bottomLeft, true);

        // A fully transparent track colour falls back to the track-text yellow.
        g.setColour(trackColour.isTransparent() ? trackText : trackColour);
        g.fillPath(marker);
    }

    g.setColour(bg.withMultipliedBrightness(0.9f));
    g.fillRect(0, h - 1, w, 1);
}

void DarkTheme::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                     bool highlighted, bool down)
{
    const bool enabled = button.isEnabled();
    // Edge inset: 0.2 when disabled, 0.6 while hovered or pressed, 0.35 at rest. An edge joined to
    // a neighbour uses 0.1 instead.
    const float t = !enabled ? 0.2f : (highlighted || down) ? 0.6f : 0.35f;
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    const float leftIndent = left ? 0.1f : t, rightIndent = right ? 0.1f : t;
    const float topIndent = top ? 0.1f : t, bottomIndent = bottom ? 0.1f : t;

    const auto colour = shadeForState(backgroundColour, button.hasKeyboardFocus(true), down, highlighted);

    const float width = static_cast<float>(button.getWidth()), height = static_cast<float>(button.getHeight());
    const float boxHeight = height - topIndent - bottomIndent;
    juce::Path outline;
    // Corners on a connected edge stay square; a button connected only on the left keeps its right
    // corners rounded.
    outline.addRoundedRectangle(leftIndent, topIndent, width - leftIndent - rightIndent, boxHeight, 3.0f, 3.0f,
                                !(left || top), !(right || top), !(left || bottom), !(right || bottom));

    // Shading runs from the top inset to boxHeight, both truncated to whole pixels.
    g.setGradientFill(depthShading(colour, static_cast<float>(static_cast<int>(topIndent)),
                                   static_cast<float>(static_cast<int>(boxHeight))));
    g.fillPath(outline);

    if (button.hasKeyboardFocus(false))
    {
        // The accent hue at partial alpha.
        g.setColour(juce::Colour(0xa0eeac18));
        // The ring is stroked 3 px wide and scaled about the centre, which pulls it in by 1 px on
        // each side.
        g.strokePath(outline, juce::PathStrokeType(3.0f),
                     juce::AffineTransform::scale((width - 2.0f) / width, (height - 2.0f) / height, width * 0.5f,
                                                  height * 0.5f));
    }
}

void DarkTheme::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                            bool ticked, bool, bool highlighted, bool down)
{
    const bool enabled = component.isEnabled();
    const bool focused = component.hasKeyboardFocus(true);
    const bool round = isRadioToggle(component);
    // Outline width: 0.4 when disabled, 1.2 when focused, hovered or pressed, 0.7 at rest.
    const float lineWidth = !enabled ? 0.4f : (focused || highlighted || down) ? 1.2f : 0.7f;
    const auto mark = withEnabledAlpha(
        shadeForState(findColour(juce::Slider::rotarySliderFillColourId), focused, down, highlighted), enabled);

    // The box side is 90% of w, centred vertically in h; the box is round for radio toggles.
    const float b = w * 0.9f;
    const juce::Rectangle<float> box(x, y + (h - b) * 0.5f, b, b);
    juce::Path outline;
    if (round)
        outline.addEllipse(box);
    else
        outline.addRectangle(box);

    g.setColour(juce::Colours::black.withMultipliedAlpha(0.2f));
    g.fillPath(outline);
    g.setColour(focused ? mark : juce::Colours::white.withMultipliedAlpha(0.2f));
    g.strokePath(outline, juce::PathStrokeType(lineWidth));

    if (ticked)
    {
        // The mark is inset by a fifth of the box on each side: w 18 gives a 16.2 box and a 9.72
        // mark.
        const float inset = 0.2f * b;
        const float inner = b - 2.0f * inset;
        const juce::Rectangle<float> tick(x + inset, y + (h - inner) * 0.5f, inner, inner);
        g.setColour(mark);
        if (round)
            g.fillEllipse(tick);
        else
            g.fillRect(tick);
    }
}

void DarkTheme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float height = static_cast<float>(button.getHeight());
    // Text height is the smaller of 75% of the button height and the scaled textHeight, and tw,
    // 20% larger, sizes the tick box. A 24 px button with textHeight 14 gives fs 14 and tw 16.8.
    const float fs = std::min(0.75f * height, textHeight * fontScaling);
    const float tw = 1.2f * fs;
    const juce::Rectangle<float> tickBox(4.0f, (height - tw) * 0.5f, tw, tw);

    if (button.getButtonText().isNotEmpty())
    {
        drawTickBox(g, button, tickBox.getX(), tickBox.getY(), tw, tw, button.getToggleState(), button.isEnabled(),
                    highlighted, down);
    }
    else
    {
        // A toggle without text is a power switch.
        const auto base = button.getToggleState() ? findColour(accentColourId)
                                                  : findColour(foregroundColourId).withMultipliedBrightness(0.5f);
        g.setColour(withEnabledAlpha(shadeForState(base, button.hasKeyboardFocus(true), down, highlighted),
                                     button.isEnabled()));
        g.setFont(juce::Font(FontAwesome_ptr).withHeight(15.0f));
        g.drawText(juce::String(FontAwesomeIcons::POWER_OFF), tickBox, juce::Justification::centred, false);
    }

    g.setColour(button.findColour(juce::ToggleButton::textColourId).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    g.setFont(juce::Font(fs));
    // Text starts 7 px past the tick box and is drawn only if at least 3 px of width remain, on up
    // to 10 lines.
    const int xt = static_cast<int>(tw) + 7;
    if (button.getWidth() - xt >= 3)
        g.drawFittedText(button.getButtonText(), xt, 0, button.getWidth() - xt - 2, button.getHeight(),
                         juce::Justification::centredLeft, 10);
}

juce::Button* DarkTheme::createDocumentWindowButton(int buttonType)
{
    const char* name = nullptr;
    juce::String glyph;
    switch (buttonType)
    {
    case juce::DocumentWindow::minimiseButton:
        name = "minimize";
        glyph = FontAwesomeIcons::MINUS;
        break;
    case juce::DocumentWindow::maximiseButton:
        name = "maximize";
        glyph = FontAwesomeIcons::SQUARE_O;
        break;
    case juce::DocumentWindow::closeButton:
        name = "close";
        glyph = FontAwesomeIcons::REMOVE;
        break;
    default:
        return nullptr;
    }

    // Created with new and returned as a raw pointer; the theme keeps no reference to it. The off
    // and on text colours are the foreground and the accent.
    auto* button = new IconButton(name, {});
    button->setIconFromFontAwesome(glyph);
    button->setColour(juce::TextButton::textColourOffId, findColour(foregroundColourId));
    button->setColour(juce::TextButton::textColourOnId, findColour(accentColourId));
    button->setButtonStyle(IconButton::noBackground);
    return button;
}

void DarkTheme::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleX,
                                           int titleWidth, const juce::Image* icon, bool titleOnLeft)
{
    using namespace juce;
    g.fillAll(window.getBackgroundColour());

    // The title font is 60% of the bar height.
    const Font font(static_cast<float>(h) * 0.6f * fontScaling);
    g.setFont(font);
    int tw = font.getStringWidth(window.getName());

    int ih = 0, iw = 0;
    // The icon is scaled to the font height with its aspect ratio kept, plus a 4 px gap; an icon
    // of zero height is skipped.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        ih = static_cast<int>(font.getHeight());
        iw = icon->getWidth() * ih / icon->getHeight() + 4;
    }

    // Width is capped at titleWidth. The title is centred across the whole bar unless titleOnLeft,
    // then pulled back inside the title area. With w 400, titleX 50, titleWidth 300 and tw 100,
    // textX is max(50, 150) = 150, which ends at 250, before 350.
    tw = std::min(titleWidth, tw + iw);
    int textX = titleOnLeft ? titleX : std::max(titleX, (w - tw) / 2);
    if (textX + tw > titleX + titleWidth)
        textX = titleX + titleWidth - tw;

    const bool active = window.isActiveWindow();
    if (icon != nullptr && iw > 0)
    {
        // In an inactive window, the icon and text are drawn at 60%.
        g.setOpacity(active ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, textX, (h - ih) / 2, iw, ih, RectanglePlacement::centred, false);
        // The text moves past the icon and its 4 px gap.
        textX += iw + 4;
        tw -= iw;
    }

    const auto text = window.findColour(DocumentWindow::textColourId);
    g.setColour(active ? text : text.withAlpha(0.6f));
    g.drawText(window.getName(), textX, 0, tw, h, Justification::centredLeft, true);
}

void DarkTheme::drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                          const juce::Justification&, juce::GroupComponent& group)
{
    // The justification argument is not used; the caption is always centred in a tab at the top
    // left.
    const juce::Font font(textHeight * fontScaling, juce::Font::bold);
    const float th = font.getHeight();
    const float tw = font.getStringWidthFloat(text);

    juce::Path shape;
    // The tab is tw + 24 wide and th + 12 tall with rounded top corners. The panel starts at th +
    // 6, overlapping the tab's lower half, and stops 6 px above the bottom.
    shape.addRoundedRectangle(0.0f, 0.0f, tw + 24.0f, th + 12.0f, 5.0f, 5.0f, true, true, false, false);
    shape.addRectangle(0.0f, th + 6.0f, static_cast<float>(width), static_cast<float>(height) - th - 12.0f);
    g.setColour(group.findColour(juce::GroupComponent::outlineColourId));
    g.fillPath(shape);

    g.setColour(group.findColour(juce::GroupComponent::textColourId));
    g.setFont(font);
    g.drawText(text, 0, 0, static_cast<int>(tw + 24.0f), static_cast<int>(th + 12.0f), juce::Justification::centred,
               false);
}

void DarkTheme::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                const juce::String& text)
{
    using namespace juce;
    const auto bg = bar.findColour(ProgressBar::backgroundColourId);
    const auto fg = bar.findColour(ProgressBar::foregroundColourId);

    g.setColour(bg);
    g.fillRect(0, 0, width, height);
    g.setColour(fg);

    // Values from 0 up to but not including 1 draw a solid bar inside a 1 px border: a 102 px bar
    // at 0.25 fills 25 px. Any other value draws moving stripes.
    if (progress >= 0.0 && progress < 1.0)
    {
        const auto p = jlimit(0.0, static_cast<double>(width - 2), progress * (width - 2));
        g.fillRect(1.0f, 1.0f, static_cast<float>(p), static_cast<float>(height - 2));
    }
    else
    {
        // Unknown progress: stripes moving left by one pixel every 15 ms, as often as the bar repaints.
        const int pitch = 2 * height;
        // Stripes repeat every two bar heights: a 10 px bar gives a 20 px pitch, whose phase
        // cycles every 300 ms.
        const int phase = pitch > 0 ? static_cast<int>((Time::getMillisecondCounter() / 15u) % static_cast<uint32>(pitch)) : 0;
        const float fh = static_cast<float>(height);
        Path stripes;
        // Starting at -phase shifts the pattern, and the loop runs one pitch past the right edge
        // so the slanted last stripe reaches it. A zero height draws no stripes.
        for (int x = -phase; pitch > 0 && x < width + pitch; x += pitch)
        {
            const float fx = static_cast<float>(x);
            // Parallelogram one height wide, leaning left by one height from top to bottom.
            stripes.addQuadrilateral(fx, 0.0f, fx + fh, 0.0f, fx, fh, fx - fh, fh);
        }
        g.fillPath(stripes);
    }

    if (text.isNotEmpty())
    {
        // Text colour contrasts with both bar colours, and its height is 60% of the bar height.
        g.setColour(Colour::contrasting(bg, fg));
        g.setFont(g.getCurrentFont().withHeight(static_cast<float>(height) * 0.6f * fontScaling));
        g.drawText(text, 0, 0, width, height, Justification::centred, false);
    }
}
