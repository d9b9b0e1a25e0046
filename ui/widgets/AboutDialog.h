#pragma once

#include "ui/widgets/SteelTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The content of the about box: maker, product name, version and rights notice on a white card with waves, in
// the steel look, and an OK button that hides the window holding the box.
class AboutDialog : public juce::Component, public juce::Button::Listener
{
public:
    AboutDialog();
    ~AboutDialog() override;

    // The product line; it reads the translation of "#NAME" until this is called.
    void setPlugInName(const juce::String& name);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // The embedded wave picture of the card (SVG).
    static const char* const logoWaves_svg;
    static const int logoWaves_svgSize;

private:
    std::unique_ptr<juce::Drawable> logo;
    SteelTheme theme;
    juce::TextButton okButton;
    juce::Label versionLabel;
    juce::Label rightsLabel;
    juce::Label makerLabel;
    juce::Label productNameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutDialog)
};
