#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's look-and-feel interface: the standard look-and-feel plus what its own widgets and editors
// need beyond it. A widget finds it by a dynamic cast of its look-and-feel and falls back to its own
// behaviour when the cast fails. Themes are complete after construction and never change afterwards.
class BaseTheme : public juce::LookAndFeel_V3
{
public:
    // The base palette; the widget blocks are in ThemeColourIds.h.
    enum ColourIds
    {
        foregroundColourId = 0x2001000,
        contrastColourId = 0x2001001,
        accentColourId = 0x2001002,
        backgroundColourId = 0x2001003,
        meterBackgroundColourId = 0x2001004,
        meterWarningColourId = 0x2001005,
        meterOverColourId = 0x2001006,
        meterNormalColourId = 0x2001007
    };

    // Editor background; the base paints nothing.
    virtual void paintBackground(juce::Graphics& g, int width, int height);
    // The header strip: rightTextLimit is the x up to which the names may run; trackColour is transparent
    // black when the host gave none. The base paints nothing.
    virtual void paintHeaderBackground(juce::Graphics& g, int width, int height, int rightTextLimit,
                                       const juce::String& productName, const juce::String& trackName,
                                       juce::Colour trackColour);
    // Colour of a plot's inner shadow; transparent means no shadow.
    virtual juce::Colour getShadowColour();
    // Width of the product name in the theme's title font.
    virtual float getTitleWidth(const juce::String& productName) = 0;
    // The factor the theme applies to its font heights.
    virtual float getFontScaling();
    // Line thickness of an equaliser's response curves.
    virtual float getDefaultCurveThickness() = 0;
    // Line and fill colour of the active band's curve.
    virtual void getActiveBandCurveColours(juce::Colour bandColour, juce::Colour& lineColour,
                                           juce::Colour& fillColour) = 0;

    // A notice: as the standard look, with its icon whole inside the box, at the top of the space left of the
    // text, instead of cut off by the box's top and left edges.
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;

    // The embedded Roboto faces (Bold for a bold font, else Regular; italic is drawn upright) for the default
    // sans-serif family and for any family this system lacks, so that text looks the same on every machine;
    // the base's answer for an installed family.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // Height of group-box titles and the upper bound of toggle-button text.
    float textHeight = 14.0f;

protected:
    // How both themes shade a control's base colour by its state: saturation up with the keyboard focus and
    // down without it, then a contrast step for a press, or a smaller one for the mouse over it.
    static juce::Colour shadeForState(juce::Colour base, bool focused, bool down, bool over);
    // Disabled controls are drawn at half alpha.
    static juce::Colour withEnabledAlpha(juce::Colour colour, bool enabled);
    // Tick boxes of toggle buttons in a radio group are round.
    static bool isRadioToggle(const juce::Component& component);
    // Where a rotary slider's knob goes, and the angle its value puts the pointer at.
    struct RotaryLayout
    {
        float radius, centreX, centreY, angle;
    };
    // Both themes' rotary arc: the part up to the value in the slider's fill colour (stronger with the mouse
    // over it, grey when disabled), the rest in the given colour, each a ring of the given inner proportion.
    static RotaryLayout drawRotaryArc(juce::Graphics& g, int x, int y, int width, int height, float position,
                                      float startAngle, float endAngle, juce::Slider& slider, float innerProportion,
                                      juce::Colour restColour);
    // The thumbs of the two- and three-value linear slider styles: a glass sphere for the middle value and
    // glass pointers for the ends, c being their half-size. Other styles draw nothing.
    static void drawMultiValueThumbs(juce::Graphics& g, int x, int y, int width, int height, float position,
                                     float minimum, float maximum, juce::Slider::SliderStyle style,
                                     juce::Colour colour, float outlineWidth, float c);
};
