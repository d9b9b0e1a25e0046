#pragma once

#include "ui/widgets/BaseTheme.h"

// The plug-in's look-and-feel: a dark grey-blue surface, light grey controls, an amber accent, and text in the
// embedded Roboto faces. One instance serves the whole process.
class DarkTheme : public BaseTheme
{
public:
    DarkTheme();
    ~DarkTheme() override;

    // The embedded Roboto face (Bold for a bold font, else Regular; italic is drawn upright) for the default
    // sans-serif family; the base's answer for any other family.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    juce::Font getLabelFont(juce::Label& label) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont(juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& itemText) override;
    bool areScrollbarButtonsVisible() override;
    int getDefaultScrollbarWidth() override;
    int getDefaultMenuBarHeight() override;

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
    void setPalette();
    void setFrameworkColours();
    void setWidgetColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DarkTheme)
};
