#pragma once

#include "ui/widgets/DarkTheme.h"

#include <gtest/gtest.h>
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

// Whether any pixel inside the area differs from the colour by more than the tolerance in a channel.
inline bool hasInk(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance = 8)
{
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (std::abs(c.getRed() - background.getRed()) > tolerance
                || std::abs(c.getGreen() - background.getGreen()) > tolerance
                || std::abs(c.getBlue() - background.getBlue()) > tolerance)
                return true;
        }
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

// The colour of one pixel, for EXPECT_EQ with a juce::Colour.
inline juce::uint32 argbAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}
} // namespace zolt::testing
