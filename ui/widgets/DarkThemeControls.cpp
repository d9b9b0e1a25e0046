// The dark theme's sliders, scroll bars, combo boxes, menus, table headers and toolbars.

#include "ui/widgets/DarkTheme.h"

#include "ui/widgets/FontAwesome.h"

#include <algorithm>
#include <cmath>

// Half the smaller side, capped at 12, then plus 2, using integer halves. A 100 x 20 slider gets
// min(50, 10, 12) + 2 = 12, and any slider at least 24 px each way gets 14. The track drawer uses
// this as the track thickness and the thumb drawer subtracts 6 from it.
int DarkTheme::getSliderThumbRadius(juce::Slider& slider)
{
    return std::min({ slider.getWidth() / 2, slider.getHeight() / 2, 12 }) + 2;
}

void DarkTheme::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float position,
                                           float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    using namespace juce;
    const float t = static_cast<float>(getSliderThumbRadius(slider));
    // The value fill is fully opaque while hovered or dragged, 0.7 at rest, and faint white when
    // disabled.
    const bool over = slider.isMouseOverOrDragging() && slider.isEnabled();
    const auto value = slider.isEnabled()
                           ? slider.findColour(Slider::rotarySliderFillColourId).withAlpha(over ? 1.0f : 0.7f)
                           : Colours::white.withAlpha(0.3f);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);

    if (slider.isHorizontal())
    {
        // Track band of thickness t centred on the slider's middle. With y 0, height 40 and t 14
        // it spans 13 to 27 and runs 3 px past each end; the value fill sits 3 px inside it, from
        // 16 to 24.
        const float ty = fy + fh * 0.5f - t * 0.5f;
        // The shadow changes only over the top half of the band; below ty + t/2 the gradient holds
        // its end colour.
        g.setGradientFill(ColourGradient::vertical(Colours::black.withAlpha(0.25f), ty,
                                                   Colours::black.withAlpha(0.15f), ty + t * 0.5f));
        g.fillRect(fx - 3.0f, ty, fw + 6.0f, t);
        g.setColour(value);
        // The fill runs from the left edge to the thumb position, so a position equal to x draws
        // nothing.
        g.fillRect(fx, ty + 3.0f, position - fx, t - 6.0f);
    }
    else
    {
        const float tx = fx + fw * 0.5f - t * 0.5f;
        g.setGradientFill(ColourGradient::horizontal(Colours::black.withAlpha(0.25f), tx,
                                                     Colours::black.withAlpha(0.15f), tx + t * 0.5f));
        g.fillRect(tx, fy - 3.0f, t, fh + 6.0f);
        g.setColour(value);
        // The vertical fill runs from the thumb position down to the bottom edge, so it grows
        // upward as the value rises.
        g.fillRect(tx + 3.0f, position, t - 6.0f, fy + fh - position);
    }
}

void DarkTheme::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float position,
                                      float minimum, float maximum, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    using namespace juce;
    // Cap half-width: radius 14 gives c 8, making a cap 16 wide and 22.4 long with 3 px corners.
    // It is centred on the origin so a transform can move it onto the thumb position.
    const float c = static_cast<float>(getSliderThumbRadius(slider) - 6);
    const bool enabled = slider.isEnabled();
    const auto colour = shadeForState(slider.findColour(Slider::thumbColourId), slider.hasKeyboardFocus(false) && enabled,
                                      slider.isMouseButtonDown() && enabled, slider.isMouseOverOrDragging() && enabled);

    if (style == Slider::LinearVertical || style == Slider::LinearHorizontal)
    {
        Path cap;
        cap.addRoundedRectangle(-c, -1.4f * c, 2.0f * c, 2.8f * c, 3.0f);
        const auto line = Colours::black.withAlpha(0.4f);
        if (style == Slider::LinearVertical)
        {
            const float cx = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
            cap.applyTransform(AffineTransform::translation(cx, position));
            // Shading spans the cap's own extent, position plus or minus c, truncated to whole
            // pixels.
            g.setGradientFill(depthShading(colour, static_cast<float>(static_cast<int>(position - c)),
                                           static_cast<float>(static_cast<int>(position + c))));
            g.fillPath(cap);
            g.setColour(line);
            // Dark grip line, c long, across the middle of the cap at the thumb position.
            g.drawHorizontalLine(static_cast<int>(position), static_cast<float>(x) + (static_cast<float>(width) - c) * 0.5f,
                                 static_cast<float>(x) + (static_cast<float>(width) + c) * 0.5f);
        }
        else
        {
            const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
            // A quarter turn makes the cap 22.4 wide and 16 tall before it moves to (position,
            // cy); here the shading spans the whole slider height.
            cap.applyTransform(AffineTransform::rotation(MathConstants<float>::halfPi).translated(position, cy));
            g.setGradientFill(depthShading(colour, static_cast<float>(y), static_cast<float>(y + height)));
            g.fillPath(cap);
            g.setColour(line);
            g.drawVerticalLine(static_cast<int>(position), static_cast<float>(y) + (static_cast<float>(height) - c) * 0.5f,
                               static_cast<float>(y) + (static_cast<float>(height) + c) * 0.5f);
        }
        return;
    }

    // Any other style reaches this call, with an alpha of 0.8 when enabled and 0.3 otherwise.
    drawMultiValueThumbs(g, x, y, width, height, position, minimum, maximum, style, colour, enabled ? 0.8f : 0.3f, c);
}

void DarkTheme::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                 float startAngle, float endAngle, juce::Slider& slider)
{
    using namespace juce;
    // drawRotaryArc returns the radius, centre and pointer angle used by the knob and pointer
    // below.
    const auto [radius, cx, cy, angle] = drawRotaryArc(g, x, y, width, height, position, startAngle, endAngle, slider,
                                                       0.8f, Colour(0x20000000));
    const bool enabled = slider.isEnabled();
    const bool over = slider.isMouseOverOrDragging() && enabled;

    // Focus here counts child focus, and the pressed flag is always false, so only hover and focus
    // change the knob's shade.
    const auto knob =
        shadeForState(slider.findColour(Slider::thumbColourId), slider.hasKeyboardFocus(true), false, over);
    // Knob diameter is 1.44 times the radius: radius 30 gives 43.2.
    const float d = 2.0f * radius * 0.8f * 0.9f;
    g.setGradientFill(depthShading(knob, 0.0f, static_cast<float>(height)));
    g.fillEllipse(cx - d * 0.5f, cy - d * 0.5f, d, d);

    if (enabled)
    {
        Path pointer;
        // Triangle with circumradius 0.17 r, centred halfway between the centre and the top edge,
        // then rotated to the value angle about the knob centre.
        pointer.addPolygon({ 0.0f, -radius * 0.5f }, 3, 0.17f * radius, 0.0f);
        g.setColour(Colours::black);
        g.fillPath(pointer, AffineTransform::rotation(angle).translated(cx, cy));
    }
}

void DarkTheme::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                              bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    g.setColour(scrollBar.findColour(juce::ScrollBar::backgroundColourId, true));
    g.fillRect(x, y, width, height);

    auto thumb = scrollBar.findColour(juce::ScrollBar::thumbColourId, true);
    // Hover or press doubles the thumb's alpha.
    if (mouseOver || mouseDown)
        thumb = thumb.withMultipliedAlpha(2.0f);
    g.setColour(thumb);

    // Thumb length is the thumb size less 8, with a floor of 2: a 50 px thumb draws 42 px and a 6
    // px thumb draws 2 px. It is inset 4 px along the track; across it, width - 9 leaves 4 px on
    // one side and 5 on the other.
    const int length = std::max(thumbSize, 10) - 8;
    if (vertical)
        g.fillRect(x + 4, thumbStart + 4, width - 9, length);
    else
        g.fillRect(thumbStart + 4, y + 4, length, height - 9);
}

void DarkTheme::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar&, int width, int height, int direction, bool,
                                    bool mouseOver, bool down)
{
    // Inset of the button face: 1.2 px while hovered or pressed, 0.7 otherwise, split evenly
    // between both sides.
    const float k = (mouseOver || down) ? 1.2f : 0.7f;
    const auto colour = shadeForState(findColour(foregroundColourId), false, down, mouseOver);

    g.setGradientFill(depthShading(colour, 0.0f, static_cast<float>(static_cast<int>(static_cast<float>(height) - k))));
    g.fillRect(k * 0.5f, k * 0.5f, static_cast<float>(width) - k, static_cast<float>(height) - k);

    // Indexed by direction: 0 up, 1 right, 2 down, 3 left.
    const juce::CharPointer_UTF8* glyphs[] = { &FontAwesomeIcons::CARET_UP, &FontAwesomeIcons::CARET_RIGHT,
                                               &FontAwesomeIcons::CARET_DOWN, &FontAwesomeIcons::CARET_LEFT };
    // Other directions still get the face but no glyph.
    if (direction < 0 || direction > 3)
        return;
    g.setColour(findColour(contrastColourId));
    g.setFont(juce::Font(FontAwesome_ptr).withHeight(0.76f * static_cast<float>(height)));
    g.drawText(juce::String(*glyphs[direction]), 0, 0, width, height, juce::Justification::centred, true);
}

void DarkTheme::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                             int buttonWidth, int buttonHeight, juce::ComboBox& box)
{
    using namespace juce;
    g.setGradientFill(depthShading(box.findColour(ComboBox::backgroundColourId), 0.0f, static_cast<float>(height)));
    g.fillRect(0, 0, width, height);

    // A focused, enabled box gets a 2 px ring in the button colour, which is the accent; any other
    // box gets a 1 px outline.
    if (box.isEnabled() && box.hasKeyboardFocus(false))
    {
        g.setColour(box.findColour(ComboBox::buttonColourId));
        g.drawRect(0, 0, width, height, 2);
    }
    else
    {
        g.setColour(box.findColour(ComboBox::outlineColourId));
        g.drawRect(0, 0, width, height, 1);
    }

    const float bx = static_cast<float>(buttonX), by = static_cast<float>(buttonY);
    const float bw = static_cast<float>(buttonWidth), bh = static_cast<float>(buttonHeight);
    Path arrows;
    // Two triangles spanning 30% to 70% of the button width: one points up from 0.45 to 0.25 of
    // its height, the other down from 0.55 to 0.75, leaving a tenth between them.
    arrows.addTriangle(bx + 0.5f * bw, by + (0.45f - 0.2f) * bh, bx + 0.7f * bw, by + 0.45f * bh, bx + 0.3f * bw,
                       by + 0.45f * bh);
    arrows.addTriangle(bx + 0.5f * bw, by + 0.75f * bh, bx + 0.7f * bw, by + 0.55f * bh, bx + 0.3f * bw,
                       by + 0.55f * bh);
    // Arrows fade to 30% alpha when the box is disabled.
    g.setColour(box.findColour(ComboBox::arrowColourId).withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath(arrows);
}

void DarkTheme::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    // The same fill as the menu bar background.
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void DarkTheme::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void DarkTheme::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                                bool mouseOverItem, bool menuOpen, bool, juce::MenuBarComponent& menuBar)
{
    using juce::PopupMenu;
    // A disabled bar draws its text at half alpha with no highlight, even under the mouse.
    if (!menuBar.isEnabled())
    {
        g.setColour(menuBar.findColour(PopupMenu::textColourId).withMultipliedAlpha(0.5f));
    }
    else if (mouseOverItem || menuOpen)
    {
        g.fillAll(menuBar.findColour(PopupMenu::highlightedBackgroundColourId));
        g.setColour(menuBar.findColour(PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour(menuBar.findColour(PopupMenu::textColourId));
    }

    g.setFont(getMenuBarFont(menuBar, itemIndex, itemText));
    g.drawText(itemText, 0, 0, width, height, juce::Justification::centred, true);
}

void DarkTheme::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto bg = findColour(backgroundColourId);
    auto area = header.getLocalBounds();
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The bottom row is a half-black rule; the rest is the surface colour.
    g.fillRect(area.removeFromBottom(1));
    g.setColour(bg);
    g.fillRect(area);

    g.setColour(bg.darker(0.2f));
    // Visible columns only, from the last index down to 0, each given a 1 px darker divider at its
    // right edge.
    for (int i = header.getNumColumns(true); --i >= 0;)
        g.fillRect(header.getColumnPosition(i).removeFromRight(1));
}

void DarkTheme::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                      int, int width, int height, bool mouseOver, bool mouseDown, int columnFlags)
{
    using namespace juce;
    // A pressed column fills with the accent and a hovered one with the surface colour; the text
    // turns black on the accent.
    if (mouseDown)
        g.fillAll(findColour(accentColourId));
    else if (mouseOver)
        g.fillAll(findColour(backgroundColourId));

    // 4 px side margins. A sort arrow takes a square half the height wide from the right, so a 24
    // px header gives a 12 px slot, 8 px inside its 2 px border.
    auto area = Rectangle<int>(width, height).reduced(4, 0);

    const bool forwards = (columnFlags & TableHeaderComponent::sortedForwards) != 0;
    if (forwards || (columnFlags & TableHeaderComponent::sortedBackwards) != 0)
    {
        Path arrow;
        // Unit triangle pointing up for forward sorting and down for backward, scaled into the
        // slot with its proportions kept.
        arrow.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour(Colour(0x99000000));
        g.fillPath(arrow, arrow.getTransformToScaleToFit(area.removeFromRight(height / 2).reduced(2).toFloat(), true));
    }

    g.setColour(mouseDown ? Colours::black : Colours::white);
    // Font is half the header height: 12 px for a 24 px header at fontScaling 1.
    g.setFont(Font(static_cast<float>(height) * 0.5f * fontScaling));
    g.drawFittedText(columnName, area, Justification::centredLeft, 1);
}

void DarkTheme::paintToolbarBackground(juce::Graphics& g, int width, int height, juce::Toolbar& toolbar)
{
    const auto base = toolbar.findColour(juce::Toolbar::backgroundColourId);
    const bool vertical = toolbar.isVertical();
    // A horizontal toolbar shades from 1.1x brightness at the top to 0.9x at the bottom; a
    // vertical one shades from left to right.
    g.setGradientFill(juce::ColourGradient(base.withMultipliedBrightness(1.1f), 0.0f, 0.0f,
                                           base.withMultipliedBrightness(0.9f),
                                           vertical ? static_cast<float>(width - 1) : 0.0f,
                                           vertical ? 0.0f : static_cast<float>(height - 1), false));
    g.fillAll();
}
