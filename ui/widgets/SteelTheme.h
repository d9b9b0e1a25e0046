#pragma once

#include "ui/widgets/BaseTheme.h"

#include <memory>

// A light look-and-feel: a tiled brushed-steel background, a white header with pale green waves, black text,
// bevelled and engraved controls with glassy knobs. The about box draws with it.
class SteelTheme : public BaseTheme
{
public:
    SteelTheme();
    ~SteelTheme() override;

    void paintBackground(juce::Graphics& g, int width, int height) override;
    // The track name, its colour and the right text limit are not shown in this look.
    void paintHeaderBackground(juce::Graphics& g, int width, int height, int rightTextLimit,
                               const juce::String& productName, const juce::String& trackName,
                               juce::Colour trackColour) override;
    float getTitleWidth(const juce::String& productName) override;
    float getDefaultCurveThickness() override;
    void getActiveBandCurveColours(juce::Colour bandColour, juce::Colour& lineColour,
                                   juce::Colour& fillColour) override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool enabled, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    void drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                   const juce::Justification& position, juce::GroupComponent& group) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float minimum, float maximum, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float position, float minimum,
                               float maximum, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                          float endAngle, juce::Slider& slider) override;

    // The drawing primitives of this look, c being the colour and lw the outline width.
    // A raised box: lighter towards its top and left, darker outline at the bottom.
    static void drawBevelRect(juce::Graphics& g, float x, float y, float w, float h, float cornerSize, juce::Colour c,
                              float lw);
    // A sunken box: the reverse of the raised one.
    static void drawEngravedRect(juce::Graphics& g, float x, float y, float w, float h, float cornerSize,
                                 juce::Colour c, float lw);
    static void drawEngravedEllipse(juce::Graphics& g, float x, float y, float w, float h, juce::Colour c, float lw);
    // A glassy box with a highlight; nothing when the outline would fill it.
    static void drawGlassRect(juce::Graphics& g, float x, float y, float w, float h, float cornerSize,
                              const juce::Colour& c, float lw);

    // Product names in the header.
    juce::Font titleFont;
    // The background tile.
    juce::Image steelImage;
    // The header's waves; empty when the picture cannot be read.
    std::unique_ptr<juce::Drawable> headerWaves;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SteelTheme)
};
