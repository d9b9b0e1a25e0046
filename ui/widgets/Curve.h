#pragma once

#include <juce_graphics/juce_graphics.h>

// One line of a CurveEditor, in the editor's normalised coordinates (x 0 at the left to 1 at the right, y 0 at the
// bottom to 1 at the top), with an optional fill down (or up) to a baseline. The editor keeps a copy.
class Curve
{
public:
    Curve() = default;
    // Note the order: line colour before fill colour. The fill reaches y 0.
    Curve(const juce::Array<juce::Point<float>>& points, juce::Colour lineColour, juce::Colour fillColour,
          float thickness)
        : points(points), fillColour(fillColour), lineColour(lineColour), thickness(thickness)
    {
    }
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;
    virtual ~Curve() = default;

    // Left to right. The first and last points are drawn at the left and right edges, whatever their x.
    juce::Array<juce::Point<float>> points;
    // Transparent means no fill.
    juce::Colour fillColour = juce::Colours::transparentBlack;
    // Transparent means no line.
    juce::Colour lineColour = juce::Colours::black;
    // Line width in pixels.
    float thickness = 1.5f;
    // The normalised y to which the fill reaches.
    float fillBaseline = 0.0f;
};
