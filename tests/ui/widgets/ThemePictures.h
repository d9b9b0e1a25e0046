#pragma once

#include "ui/UiTestSupport.h"

#include <functional>

namespace zolt::testing
{
// The dark theme's palette, and a neutral background to paint on.
namespace dark
{
inline const juce::Colour fg(0xffc3c6cc);
inline const juce::Colour accent(0xffeeac18);
inline const juce::Colour bg(0xff454954);
} // namespace dark
inline const juce::Colour grey(0xff808080);

// An image of the size on a background of one colour, painted by the function.
inline juce::Image paintPicture(int width, int height, juce::Colour background,
                                const std::function<void(juce::Graphics&)>& painter)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(background);
    painter(g);
    return image;
}

// The colour an opaque background shows under a colour with alpha.
inline juce::Colour over(juce::Colour background, juce::Colour colour)
{
    return background.overlaidWith(colour);
}

// How many pixels of the area are within the tolerance of the colour.
inline int countPixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    area = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance(image.getPixelAt(x, y), colour) <= tolerance)
                ++count;
    return count;
}

// Whether two images differ in any pixel of the area.
inline bool differIn(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 0)
{
    area = area.getIntersection(a.getBounds()).getIntersection(b.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance(a.getPixelAt(x, y), b.getPixelAt(x, y)) > tolerance)
                return true;
    return false;
}
} // namespace zolt::testing
