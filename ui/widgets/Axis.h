#pragma once

#include "foundation/ValueMapping.h"
#include "foundation/signals/Range.h"
#include "ui/widgets/ThemeColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>
#include <memory>
#include <vector>

// Which side of a plot an axis sits on; its ticks point at the plot. Left and right axes are vertical.
enum AxisPlacement : int
{
    axisLeft = 0,
    axisTop = 1,
    axisRight = 2,
    axisBottom = 3
};

// The value ruler beside a plot: maps a value range onto its length (optionally through a value mapping,
// logarithmic for frequencies), chooses and labels marker values, and draws a tick and a label for each
// marker and a title along the axis. Markers are chosen automatically (1, 2 or 5 times a power of ten,
// thinned so labels never collide), as decibel labels of linear amplitudes, or given by the owner.
//
// Positions run from 0 at the start end (the left end of a horizontal axis, the bottom of a vertical one)
// to 1 at the other end; `margin` pixels stay free beyond each end. An interactive axis zooms and pans its
// range with the mouse; a plain one lets every mouse event through to the components beneath it.
class Axis : public juce::Component, public AxisColourIds
{
public:
    struct Marker
    {
        juce::String text;
        float position = 0.0f;
    };

    // Told about interactive changes. Both are called on the message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void axisRangeChanged(Axis* axis, zolt::types::Range<double> range) = 0;
        virtual void axisDoubleClicked(Axis* axis) {}
    };

    enum MarkerMode : int
    {
        automaticMarkers = 0,
        decibelMarkers = 1,
        customMarkerList = 2
    };

    Axis();

    // Each stores its value, rebuilds the markers and repaints.
    void setValueRange(zolt::types::Range<double> range);
    void setValueMapping(std::shared_ptr<zolt::BaseValueMapping> mapping);
    void setPlacement(AxisPlacement newPlacement);
    void setMargin(int pixels);
    // Switches to the owner's markers: positions are taken as they are; labels that would collide with the
    // last kept one are dropped.
    void setCustomMarkers(const std::list<Marker>& markers);
    // Switches to decibel labels of a range of linear amplitudes; empties the custom markers.
    void setDecibelMarkers();
    // Stores the title and repaints; the markers stay.
    void setLabelText(const juce::String& text);

    // Mouse zoom and pan within [minimum, maximum]; while dragging one end, the ends stay minimumSpan
    // apart (in mapped values).
    void setInteractive(bool shouldBeInteractive);
    void setInteractiveLimits(double minimum, double maximum, double span);
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    zolt::types::Range<double> getValueRange() const { return valueRange; }
    AxisPlacement getPlacement() const { return placement; }
    int getMargin() const { return margin; }
    int getMarkerMode() const { return markerMode; }
    const std::list<Marker>& getMarkers() const { return markers; }
    // The positions of the markers in use, in order: where a plot draws its grid lines.
    std::vector<float> getCurrentMarkerPositions() const;
    bool isHorizontal() const { return (placement | 2) == 3; }
    // The pixel coordinate along the axis of a position: x on a horizontal axis, y on a vertical one.
    float getCoordinate(float position) const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool hitTest(int x, int y) override;
    juce::MouseCursor getMouseCursor() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    void rebuildMarkers();
    void prepareAutomaticMarkers();
    void prepareDecibelMarkers();
    void prepareCustomMarkers();

    double getPosition(double value) const;
    double getLocalStep(double value, double spacing) const;
    // The smallest distance in positions between two labels whose widths are estimated by labelWidth.
    double getMinimumSpacing(float labelWidth) const;
    int getDragModeAt(juce::Point<int> point) const;

    std::list<Listener*> listeners;
    int markerMode = automaticMarkers;
    AxisPlacement placement = axisLeft;
    zolt::types::Range<double> valueRange { 0.0, 100.0 };
    std::list<Marker> markers;
    std::list<Marker> customMarkers;
    int margin = 17;
    float textHeight = 12.0f;
    juce::String labelText;
    std::shared_ptr<zolt::BaseValueMapping> valueMapping;
    juce::Font font { 12.0f, juce::Font::plain };
    float tickLength = 6.0f;
    float textGap = 2.0f;
    bool interactive = false;
    int dragMode = 0;
    double dragStartValue = 0.0;
    double dragEndValue = 0.0;
    double minimumValue = 0.0;
    double maximumValue = 0.0;
    double minimumSpan = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Axis)
};
