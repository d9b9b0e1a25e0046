#pragma once

#include "ui/widgets/FontAwesome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The program's small button: a text button that draws, instead of its text, one icon scaled into it, either a
// vector drawing or one glyph of the icon font. Style bits draw the button's text beside the icon, drop the
// look-and-feel's background, or reserve a drop-down zone with a caret at the right edge.
class IconButton : public juce::TextButton
{
public:
    // Bit flags; they combine.
    enum ButtonStyle
    {
        plainIcon = 1,     // the icon on the look-and-feel's button background
        iconWithText = 2,  // the button text to the right of the icon, when it fits
        noBackground = 4,  // no background; the icon's colour shows toggle, press and hover
        dropDownArrow = 8  // the right H / 2 pixels are a drop-down zone with a caret
    };

    IconButton(const juce::String& name, const juce::String& tooltip);
    ~IconButton() override;

    // The drawing wins over the glyph while one is set. Its black parts take the icon's colour.
    void setIcon(std::unique_ptr<juce::Drawable> drawable);
    // The glyph to draw in the icon font, normally one FontAwesomeIcons constant.
    void setIconFromFontAwesome(const juce::String& glyph);
    // ButtonStyle bits. Does not repaint.
    void setButtonStyle(int style);
    // Inset of the icon on every side, as a proportion of the button's height.
    void setIndent(float proportionOfHeight);
    // Told, instead of a click, about presses inside the drop-down zone; not owned, may be null.
    void setDropDownListener(juce::Button::Listener* listener);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    bool isInDropDownZone(int x) const;
    juce::Colour getIconColour() const;

    juce::Font iconFont{ FontAwesome_ptr }; // its height is set anew on every paint
    juce::Font textFont{ 15.0f, juce::Font::plain };
    float indent = 0.25f;
    std::unique_ptr<juce::Drawable> icon;
    juce::String iconText;
    int buttonStyle = plainIcon;
    juce::Button::Listener* dropDownListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButton)
};
