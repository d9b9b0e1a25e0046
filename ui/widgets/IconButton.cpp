/*
 * Makes a text button that paints one icon, a drawing or a glyph of the icon font, in place of its
 * text, with optional text beside it and a drop-down caret. The setters only store state and
 * repaint. paintButton works out the whole layout again on each paint from the current size, style
 * bits and indent. mouseDown and mouseUp keep presses that start in the drop-down zone from
 * becoming a normal click, and hand them to the drop-down listener when there is one.
 */
#include "ui/widgets/IconButton.h"

#include <algorithm>

IconButton::IconButton(const juce::String& name, const juce::String& tooltip) : juce::TextButton(name, tooltip)
{
}

IconButton::~IconButton() = default;

void IconButton::setIcon(std::unique_ptr<juce::Drawable> drawable)
{
    icon = std::move(drawable);
    repaint();
}

void IconButton::setIconFromFontAwesome(const juce::String& glyph)
{
    iconText = glyph;
    repaint();
}

void IconButton::setButtonStyle(int style)
{
    buttonStyle = style;
}

void IconButton::setIndent(float proportionOfHeight)
{
    indent = proportionOfHeight;
    repaint();
}

void IconButton::setDropDownListener(juce::Button::Listener* listener)
{
    dropDownListener = listener;
}

// Geometry in whole pixels of the button's own bounds.
void IconButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const int width = getWidth();
    const int height = getHeight();

    if ((buttonStyle & noBackground) == 0)
        getLookAndFeel().drawButtonBackground(
            g, *this, findColour(getToggleState() ? buttonOnColourId : buttonColourId), highlighted, down);

    // Height 24 with indent 0.25 gives a 6-pixel inset and a 12-pixel icon.
    const int indentPx = proportionOfHeight(indent);
    const int iconHeight = height - 2 * indentPx;

    // The icon's width keeps its aspect ratio at iconHeight: a 20 by 10 drawing becomes 24 wide at
    // 12 high. A glyph is measured in the icon font at that height.
    int naturalWidth = 0;
    if (icon != nullptr)
    {
        // A drawing without height has no shape to scale.
        if (icon->getHeight() > 0)
            naturalWidth = icon->getWidth() * iconHeight / icon->getHeight();
    }
    else if (iconText.isNotEmpty())
    {
        iconFont.setHeight(static_cast<float>(iconHeight));
        naturalWidth = iconFont.getStringWidth(iconText);
    }

    // The icon is never wider than the button minus its insets. With no icon, or no room for one,
    // only the background is drawn.
    const int iconWidth = std::min(width - 2 * indentPx, naturalWidth);
    const int dropDownWidth = (buttonStyle & dropDownArrow) != 0 ? height / 2 : 0;
    if (iconWidth <= 0)
        return;

    // Icon and text form one group, icon first, 6 px apart, centred left of the drop-down zone.
    const auto text = getButtonText();
    const int textWidth = textFont.getStringWidth(text);
    int space = width - iconWidth;
    // Text is drawn only when there is room for icon, text, the drop-down zone and 12 more pixels;
    // otherwise the icon is centred alone.
    if ((buttonStyle & iconWithText) != 0 && width > textWidth + iconWidth + dropDownWidth + 12)
    {
        auto textColour = findColour(textColourOnId);
        if (!isEnabled())
            textColour = textColour.withAlpha(0.5f);
        const float boxHeight = g.getCurrentFont().getHeight();
        g.setColour(textColour);
        g.setFont(textFont);
        const juce::Rectangle<float> box(
            static_cast<float>(width - textWidth + iconWidth - dropDownWidth + 6) * 0.5f,
            static_cast<float>(indentPx), textFont.getStringWidthFloat(text), boxHeight);
        g.drawText(text, box, juce::Justification::centredLeft, false);
        // Width 100, icon 12, text 40 and no drop-down give space 42, so the icon starts at x 21
        // and the text at (100 - 40 + 12 + 6) / 2 = 39, just past the icon and its 6-pixel gap.
        space = width - (textWidth + iconWidth) - 6;
    }
    // Without text, space is the width minus the icon, which centres the icon in the part left of
    // the drop-down zone.
    const juce::Rectangle<int> iconArea((space - dropDownWidth) / 2, indentPx, iconWidth, iconHeight);

    const auto iconColour = getIconColour();
    if (icon != nullptr)
    {
        // Recolour a copy: the stored drawing keeps its black.
        if (iconColour == juce::Colours::black)
            icon->drawWithin(g, iconArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        else
        {
            const auto copy = icon->createCopy();
            copy->replaceColour(juce::Colours::black, iconColour);
            copy->drawWithin(g, iconArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
    }
    else
    {
        iconFont.setHeight(static_cast<float>(iconHeight));
        g.setFont(iconFont);
        g.setColour(iconColour);
        // The font's height equals the area's, so the glyph is aligned to the area's top.
        g.drawText(iconText, iconArea, juce::Justification::centredTop, true);
    }

    // The caret is drawn at half the button's height in the drop-down zone, dark red while the
    // button is enabled.
    if (dropDownWidth > 0)
    {
        iconFont.setHeight(static_cast<float>(height) * 0.5f);
        g.setFont(iconFont);
        g.setColour(isEnabled() ? juce::Colours::darkred : iconColour);
        g.drawText(juce::String(FontAwesomeIcons::CARET_DOWN), width - dropDownWidth, 0, dropDownWidth, height,
                   juce::Justification::centredLeft, false);
    }
}

// A disabled button gets its text colour at half alpha. With a background the colour follows only
// the toggle state. Without one, toggled shows buttonOnColourId, pressed is darker and hovered is
// brighter.
juce::Colour IconButton::getIconColour() const
{
    auto colour = findColour(getToggleState() ? textColourOnId : textColourOffId);
    if (!isEnabled())
        return colour.withMultipliedAlpha(0.5f);
    if ((buttonStyle & noBackground) == 0)
        return colour;
    if (getToggleState())
        return findColour(buttonOnColourId);
    if (isDown())
        return colour.darker(0.4f);
    if (isOver())
        return colour.brighter(0.4f);
    return colour;
}

// The zone is the rightmost height / 2 pixels: width 60 and height 24 put it at x above 48.
bool IconButton::isInDropDownZone(int x) const
{
    return (buttonStyle & dropDownArrow) != 0 && x > getWidth() - getHeight() / 2;
}

// An enabled button with a drop-down listener hands the press to it as buttonClicked and skips the
// base class, so the button is not pressed and no click follows.
void IconButton::mouseDown(const juce::MouseEvent& e)
{
    if (isEnabled() && dropDownListener != nullptr && isInDropDownZone(e.x))
    {
        dropDownListener->buttonClicked(this);
        return;
    }
    juce::TextButton::mouseDown(e);
}

// The zone is judged by where the press began: a drag out of the zone still gives no click, and a
// press that began elsewhere and ended in the zone still clicks.
void IconButton::mouseUp(const juce::MouseEvent& e)
{
    if (isInDropDownZone(e.getMouseDownX()))
    {
        // No click; a press that went down without a drop-down listener must not leave the button drawn down.
        if (isDown())
            setState(isMouseOver() ? buttonOver : buttonNormal);
        return;
    }
    juce::TextButton::mouseUp(e);
}
