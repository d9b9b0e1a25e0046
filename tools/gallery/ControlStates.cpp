/*
 * Renders a control in each interaction state inside an off-screen window painted with the theme's
 * background, and wraps a painting function as a component. saveControlStates drives the window's
 * hover, focus, press and release between saves.
 */
#include "tools/gallery/ControlStates.h"

#include "ui/widgets/BaseTheme.h"

void ThemedWindow::paint(juce::Graphics& g)
{
    // Themes deriving from BaseTheme paint their own editor background; any other look-and-feel
    // gets the flat window colour.
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()))
        theme->paintBackground(g, getWidth(), getHeight());
    else
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void saveControlStates(Gallery& gallery, const juce::String& name, const juce::String& suffix,
                       juce::Component& control)
{
    constexpr int margin = 10;
    // A 100 by 30 control gets a 120 by 50 window, with the control placed at (10, 10).
    ThemedWindow window(control.getWidth() + 2 * margin, control.getHeight() + 2 * margin);
    control.setTopLeftPosition(margin, margin);
    window.addAndMakeVisible(control);
    const auto save = [&](const char* state) { gallery.save(name + "-" + state + suffix, window); };

    save("normal");
    window.hover(control);
    save("hover");
    window.release();
    ThemedWindow::focus(control);
    save("focused");
    window.giveAwayKeyboardFocus();
    control.setEnabled(false);
    save("disabled");
    control.setEnabled(true);
    window.press(control);
    save("down");
    window.release();
    window.removeChildComponent(&control);
}

PaintedPicture::PaintedPicture(int width, int height,
                               std::function<void(juce::Graphics&, juce::LookAndFeel&)> painterToUse)
    : painter(std::move(painterToUse))
{
    setSize(width, height);
}

void PaintedPicture::paint(juce::Graphics& g)
{
    painter(g, getLookAndFeel());
}
