#pragma once

#include "ui/widgets/DarkTheme.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zolt::testing
{
// Widgets and editors are tested headless: the message manager runs, components are never put on the
// desktop, and pictures are painted into images. The dark theme is the default look-and-feel, as in the
// plug-in.
class UiTest : public ::testing::Test
{
protected:
    UiTest() { juce::LookAndFeel::setDefaultLookAndFeel(&theme); }
    ~UiTest() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    juce::ScopedJuceInitialiser_GUI gui;
    DarkTheme theme;
};

// The component and its children painted into an image of its size, on a background of one colour.
inline juce::Image paintComponent(juce::Component& component, juce::Colour background = juce::Colours::black)
{
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()), std::max(1, component.getHeight()), true);
    juce::Graphics g(image);
    g.fillAll(background);
    component.paintEntireComponent(g, true);
    return image;
}

// The largest difference of the two colours in any of red, green and blue.
inline int channelDistance(juce::Colour a, juce::Colour b)
{
    return std::max({ std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()) });
}

// Whether any pixel inside the area differs from the colour by more than the tolerance in a channel.
inline bool hasInk(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance = 8)
{
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance(image.getPixelAt(x, y), background) > tolerance)
                return true;
    return false;
}

// Whether a pixel outside the area differs from the background: for "nothing is drawn outside the bounds".
inline bool hasInkOutside(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                          int tolerance = 8)
{
    const auto all = image.getBounds();
    return hasInk(image, all.withBottom(area.getY()), background, tolerance)
           || hasInk(image, all.withTop(area.getBottom()), background, tolerance)
           || hasInk(image, all.withRight(area.getX()).withTop(area.getY()).withBottom(area.getBottom()), background,
                     tolerance)
           || hasInk(image, all.withLeft(area.getRight()).withTop(area.getY()).withBottom(area.getBottom()),
                     background, tolerance);
}

// Runs the message loop until the condition holds, and tells whether it did. The time limit only stops a test
// whose event never comes; a test never depends on it.
inline bool dispatchUntil(const std::function<bool()>& condition)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// Runs the message loop until every message posted before this call was delivered.
inline void dispatchPendingMessages()
{
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    dispatchUntil([delivered] { return *delivered; });
}

// For tests that put windows on the desktop: the virtual X server has no window manager, so some of the atoms JUCE
// uses for windows do not exist, and without an error handler of the program (a JUCE program that is no
// application installs none) Xlib ends the program on the first error. This handler ignores X errors, as JUCE's
// own handler of applications does. Xlib is the one JUCE loaded; no X header is needed.
inline void ignoreXErrors()
{
    using ErrorHandler = int (*)(void* display, void* event);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    static juce::DynamicLibrary xlib("libX11.so.6");
    if (auto* setHandler = reinterpret_cast<SetErrorHandler>(xlib.getFunction("XSetErrorHandler")))
        setHandler([](void*, void*) { return 0; });
}

// The colour of one pixel, for EXPECT_EQ with a juce::Colour.
inline juce::uint32 argbAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}
} // namespace zolt::testing
