#pragma once

#include "tools/gallery/Gallery.h"

#include "tools/headless/HeadlessWindow.h"

// A window in memory on the current theme's editor background, for pictures of controls in their states.
class ThemedWindow : public zolt::headless::HeadlessWindow
{
public:
    using HeadlessWindow::HeadlessWindow;
    void paint(juce::Graphics& g) override;
};

// Saves one picture of the control per state, <name>-<state><suffix> with the states normal, hover, down,
// focused and disabled, on a themed window with a margin around the control. The control is pressed last,
// at its centre.
void saveControlStates(Gallery& gallery, const juce::String& name, const juce::String& suffix,
                       juce::Component& control);

// A component that paints with a function: for what the theme draws outside any control of its own.
class PaintedPicture : public juce::Component
{
public:
    PaintedPicture(int width, int height, std::function<void(juce::Graphics&, juce::LookAndFeel&)> painter);
    void paint(juce::Graphics& g) override;

private:
    std::function<void(juce::Graphics&, juce::LookAndFeel&)> painter;
};
