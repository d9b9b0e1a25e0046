#pragma once

#include "ui/widgets/BaseTheme.h"

// The plug-in's look-and-feel: a dark grey-blue surface, light grey controls, an amber accent, and text in the
// embedded Roboto faces. One instance serves the whole process.
class DarkTheme : public BaseTheme
{
public:
    DarkTheme();
    ~DarkTheme() override;

    juce::Font getLabelFont(juce::Label& label) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont(juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& itemText) override;
    bool areScrollbarButtonsVisible() override;
    int getDefaultScrollbarWidth() override;
    int getDefaultMenuBarHeight() override;

    // Backgrounds, header strip, buttons, windows, group boxes and progress bars (DarkThemeDrawing.cpp).
    void paintBackground(juce::Graphics& g, int width, int height) override;
    void paintHeaderBackground(juce::Graphics& g, int width, int height, int rightTextLimit,
                               const juce::String& productName, const juce::String& trackName,
                               juce::Colour trackColour) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool enabled, bool highlighted, bool down) override;
    // A toggle button without text draws a power glyph instead of its tick box.
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    // Icon buttons for minimise, maximise and close; none for any other type.
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleX,
                                    int titleWidth, const juce::Image* icon, bool titleOnLeft) override;
    void drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                   const juce::Justification& position, juce::GroupComponent& group) override;
    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& text) override;

    // Sliders, scroll bars, combo boxes, menus, table headers and toolbars (DarkThemeControls.cpp).
    int getSliderThumbRadius(juce::Slider& slider) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float minimum, float maximum, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float position, float minimum,
                               float maximum, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                          float endAngle, juce::Slider& slider) override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                       bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    void drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& scrollBar, int width, int height, int direction,
                             bool vertical, bool mouseOver, bool down) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY, int buttonWidth,
                      int buttonHeight, juce::ComboBox& box) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool mouseOverBar,
                               juce::MenuBarComponent& menuBar) override;
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                         bool mouseOverItem, bool menuOpen, bool mouseOverBar, juce::MenuBarComponent& menuBar) override;
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                               int columnId, int width, int height, bool mouseOver, bool mouseDown,
                               int columnFlags) override;
    void paintToolbarBackground(juce::Graphics& g, int width, int height, juce::Toolbar& toolbar) override;

    float getTitleWidth(const juce::String& productName) override;
    float getFontScaling() override;
    juce::Colour getShadowColour() override;
    float getDefaultCurveThickness() override;
    void getActiveBandCurveColours(juce::Colour bandColour, juce::Colour& lineColour,
                                   juce::Colour& fillColour) override;

    // Every font height the theme makes is multiplied by it.
    float fontScaling = 1.0f;
    // Product names in the header.
    juce::Font titleFont;
    // The tab at the left end of the header strip: 96 px wide, ending in an arrow point 16 px deep.
    juce::Path headerPath;

private:
    // Depth shading: a vertical gradient from a lighter to a darker shade of the colour between y1 and y2,
    // stronger for taller boxes up to a limit.
    static juce::ColourGradient depthShading(juce::Colour colour, float y1, float y2);

    void setPalette();
    void setFrameworkColours();
    void setWidgetColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DarkTheme)
};
