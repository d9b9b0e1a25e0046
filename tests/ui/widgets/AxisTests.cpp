/*
 * Tests the axis component. It checks how the axis picks automatic marker values and positions
 * under linear and logarithmic mappings, and how it thins custom and decibel marker lists to fit
 * its size. It also checks where ticks, labels and titles are painted for each placement, and how
 * mouse drags pan the range or move one of its ends within set limits. The fixture owns one axis,
 * and labels() reads back the texts of its current markers in order. makeMouseEvent builds events
 * on the main mouse source so the mouse handlers can be called directly without a window.
 */
#include "ui/UiTestSupport.h"
#include "ui/widgets/Axis.h"

#include <gmock/gmock.h>

namespace
{
using zolt::testing::hasInk;
using zolt::testing::paintComponent;

class AxisTest : public zolt::testing::UiTest
{
protected:
    std::vector<std::string> labels() const
    {
        std::vector<std::string> texts;
        for (const auto& marker : axis.getMarkers())
            texts.push_back(marker.text.toStdString());
        return texts;
    }

    Axis axis;
};

// position is where the mouse is now and downPosition is where the press began. Both times are the
// current time and the click count is 1, so each event reads as one single press.
juce::MouseEvent makeMouseEvent(juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, now, downPosition, now, 1, false);
}

TEST_F(AxisTest, AutomaticMarkersStepThroughTheOneTwoFiveSeries)
{
    // Each case sets up a fresh axis and lists the labels it should produce. For example, 0 to 100
    // over 200 px steps by 20, while 60 units over 300 px step by 5. A range of 3 to 97 keeps only
    // the multiples of 20 that lie inside it.
    const struct
    {
        const char* what;
        AxisPlacement placement;
        int width, height;
        double start, end;
        bool logarithmic;
        std::vector<std::string> labels;
    } cases[] = {
        { "default vertical", axisLeft, 30, 200, 0.0, 100.0, false, { "0", "20", "40", "60", "80", "100" } },
        { "decibels on a tall axis", axisRight, 30, 300, -60.0, 0.0, false,
          { "-60", "-55", "-50", "-45", "-40", "-35", "-30", "-25", "-20", "-15", "-10", "-5", "0" } },
        { "fractions get decimals", axisLeft, 30, 200, 0.0, 1.0, false, { "0.0", "0.2", "0.4", "0.6", "0.8", "1.0" } },
        { "starts between steps", axisLeft, 30, 200, 3.0, 97.0, false, { "20", "40", "60", "80" } },
        { "frequencies widen their step", axisBottom, 600, 30, 20.0, 20000.0, true,
          { "20", "100", "200", "500", "1000", "2000", "5000", "10000", "20000" } },
    };
    for (const auto& c : cases)
    {
        Axis a;
        a.setPlacement(c.placement);
        a.setSize(c.width, c.height);
        if (c.logarithmic)
            a.setValueMapping(std::make_shared<zolt::LogarithmicValueMapping>());
        a.setValueRange({ c.start, c.end });

        std::vector<std::string> texts;
        for (const auto& marker : a.getMarkers())
        {
            texts.push_back(marker.text.toStdString());
            // Marker positions are fractions of the span, from 0 at the range start to 1 at its
            // end.
            EXPECT_GE(marker.position, 0.0f) << c.what;
            EXPECT_LE(marker.position, 1.0f) << c.what;
        }
        EXPECT_EQ(texts, c.labels) << c.what;
    }
}

TEST_F(AxisTest, AutomaticMarkerPositionsFollowTheMapping)
{
    axis.setPlacement(axisBottom);
    axis.setSize(600, 30);
    axis.setValueMapping(std::make_shared<zolt::LogarithmicValueMapping>());
    axis.setValueRange({ 20.0, 20000.0 });
    // The logarithmic mapping spreads 20 to 20000 over three decades, so log10(200 / 20) /
    // log10(1000) puts 200 at one third.
    const auto positions = axis.getCurrentMarkerPositions();
    ASSERT_EQ(positions.size(), 9u);
    EXPECT_FLOAT_EQ(positions.front(), 0.0f);
    EXPECT_NEAR(positions[2], 1.0f / 3.0f, 1e-6); // 200 Hz, one decade of three
    EXPECT_NEAR(positions[5], 2.0f / 3.0f, 1e-6); // 2000 Hz
    EXPECT_FLOAT_EQ(positions.back(), 1.0f);
}

TEST_F(AxisTest, NoAutomaticMarkersWithoutARangeASizeOrAFiniteStart)
{
    axis.setSize(30, 200);
    // An empty range gives no markers.
    axis.setValueRange({ 5.0, 5.0 });
    EXPECT_TRUE(axis.getMarkers().empty());

    // With a logarithmic mapping, a start of 0 has no finite position, so no markers are built.
    axis.setValueMapping(std::make_shared<zolt::LogarithmicValueMapping>());
    axis.setValueRange({ 0.0, 100.0 });
    EXPECT_TRUE(axis.getMarkers().empty());

    // Back on the linear mapping, a height of zero also gives none.
    axis.setValueMapping(nullptr);
    axis.setSize(30, 0);
    EXPECT_TRUE(axis.getMarkers().empty());
    axis.setSize(30, 200); // a resize rebuilds them
    EXPECT_EQ(labels().size(), 6u);
}

TEST_F(AxisTest, CustomMarkersTooCloseToTheLastKeptOneAreDropped)
{
    // A vertical axis 200 px high keeps labels more than 2 * 12 / 200 = 0.12 apart.
    axis.setSize(30, 200);
    // Tracing 200 px: b at 0 is kept, c is only 0.05 past it and is dropped, and d at 0.13 is
    // kept. Then e is only 0.07 past d and is dropped, while f at 0.3 is 0.17 past d and is kept.
    axis.setCustomMarkers({ { "a", -0.97f }, { "b", 0.0f }, { "c", 0.05f }, { "d", 0.13f }, { "e", 0.2f },
                            { "f", 0.3f }, { "g", 1.5f } });
    EXPECT_EQ(labels(), (std::vector<std::string> { "b", "d", "f", "g" }));
    EXPECT_EQ(axis.getMarkerMode(), Axis::customMarkerList);

    // Growing the axis makes room for more of them.
    axis.setSize(30, 600);
    // At 600 px the gap needed shrinks to 24 / 600 = 0.04, so c, d, e and f all clear their
    // neighbours.
    EXPECT_EQ(labels(), (std::vector<std::string> { "b", "c", "d", "e", "f", "g" }));

    // Horizontal axes space them by the widest label.
    axis.setPlacement(axisBottom);
    axis.setSize(400, 30);
    axis.setCustomMarkers({ { "long label", 0.0f }, { "x", 0.1f }, { "y", 0.5f } });
    // x at 0.1 falls too close after the wide first label, and y at 0.5 clears it.
    EXPECT_EQ(labels(), (std::vector<std::string> { "long label", "y" }));
}

TEST_F(AxisTest, DecibelMarkersLabelLinearAmplitudesAroundZero)
{
    axis.setSize(30, 400);
    // This custom marker is there to show that setDecibelMarkers replaces the whole list.
    axis.setCustomMarkers({ { "gone", 0.5f } });
    axis.setValueRange({ -1.0, 1.0 });
    axis.setDecibelMarkers();

    // Labels stay 24 / 400 = 0.06 apart, walking out from the zero line on each side.
    const std::vector<std::string> expected { "-\xe2\x88\x9e", "-18", "-12", "-8", "-5", "-3", "-1",
                                              "-18",           "-12", "-8",  "-5", "-3", "-1" };
    // The first label sits on the zero line, and the levels from -18 to -1 then appear once for
    // each half of the range.
    EXPECT_EQ(labels(), expected);
    EXPECT_FLOAT_EQ(axis.getMarkers().front().position, 0.5f);
    // An amplitude of 10^(-18/20), about 0.126, sits that far below or above the middle of -1..1,
    // giving positions of about 0.437 and 0.563.
    EXPECT_NEAR(axis.getCurrentMarkerPositions()[1], (1.0 - std::pow(10.0, -18.0 / 20.0)) / 2.0, 1e-6);
    EXPECT_NEAR(axis.getCurrentMarkerPositions()[7], (1.0 + std::pow(10.0, -18.0 / 20.0)) / 2.0, 1e-6);

    // A positive range steps through whole decibels from its start.
    axis.setValueRange({ 0.001, 1.0 });
    ASSERT_FALSE(axis.getMarkers().empty());
    // The first marker sits exactly at the range start.
    EXPECT_FLOAT_EQ(axis.getMarkers().front().position, 0.0f);
    for (const auto& marker : axis.getMarkers())
        EXPECT_EQ(marker.text.getDoubleValue(), std::round(marker.text.getDoubleValue())) << marker.text;
}

TEST_F(AxisTest, PaintsTicksAndLabelsOnThePlotSide)
{
    const auto background = juce::Colours::black;

    // Left axis, 60 x 234: the span runs from y 217 (position 0) up to y 17 (position 1).
    axis.setSize(60, 234);
    axis.setCustomMarkers({ { "-60", 0.0f }, { "-30", 0.5f }, { "0", 1.0f } });
    auto image = paintComponent(axis, background);
    // Position 0.5 lies halfway between y 217 and y 17, so at 117; a 17 px margin at each end
    // leaves 200 px of span out of 234.
    EXPECT_FLOAT_EQ(axis.getCoordinate(0.5f), 117.0f);
    for (const int y : { 217, 117, 17 })
    {
        // Ticks are in the rightmost 6 px, the plot side of a left axis, and labels sit to their
        // left.
        EXPECT_TRUE(hasInk(image, { 54, y - 1, 6, 2 }, background)) << "tick at " << y;
        EXPECT_TRUE(hasInk(image, { 20, y - 6, 32, 12 }, background)) << "label at " << y;
    }
    // No marker falls between y 130 and 200, so any ink there would be out of place.
    EXPECT_FALSE(hasInk(image, { 0, 130, 60, 70 }, background)); // nothing between the markers
    EXPECT_FALSE(hasInk(image, { 0, 0, 60, 10 }, background));    // nor in the margin above them

    // Bottom axis: ticks hang from the top edge, labels below them.
    axis.setPlacement(axisBottom);
    axis.setSize(234, 30);
    image = paintComponent(axis, background);
    for (const int x : { 17, 117, 217 })
    {
        EXPECT_TRUE(hasInk(image, { x - 1, 0, 2, 6 }, background)) << "tick at " << x;
        // Labels start at y 7, just below the ticks.
        EXPECT_TRUE(hasInk(image, { x - 10, 7, 20, 12 }, background)) << "label at " << x;
    }
    EXPECT_FALSE(hasInk(image, { 0, 20, 234, 10 }, background));

    // A descending range draws nothing at all.
    axis.setValueRange({ 100.0, 0.0 });
    axis.setLabelText("Level");
    // A descending range paints nothing, even with a title set.
    EXPECT_FALSE(hasInk(paintComponent(axis, background), axis.getLocalBounds(), background));
}

TEST_F(AxisTest, TitlesReadUpwardOnVerticalAxesAndCentredOnHorizontalOnes)
{
    const auto background = juce::Colours::black;
    axis.setCustomMarkers({});
    axis.setLabelText("Frequency");

    axis.setSize(40, 200);
    auto image = paintComponent(axis, background);
    // Along the left edge, around the middle: a tall narrow run of ink.
    EXPECT_TRUE(hasInk(image, { 0, 80, 12, 40 }, background));
    EXPECT_FALSE(hasInk(image, { 0, 0, 40, 50 }, background));
    EXPECT_FALSE(hasInk(image, { 18, 0, 22, 200 }, background));

    axis.setPlacement(axisTop);
    axis.setSize(200, 40);
    image = paintComponent(axis, background);
    // On a top axis the title is centred around x 100 in the upper part, and the lower strip stays
    // empty.
    EXPECT_TRUE(hasInk(image, { 70, 5, 60, 15 }, background));
    EXPECT_FALSE(hasInk(image, { 0, 0, 40, 40 }, background));
    EXPECT_FALSE(hasInk(image, { 0, 24, 200, 16 }, background));
}

TEST_F(AxisTest, APlainAxisLetsTheMouseThrough)
{
    juce::Component parent;
    parent.setSize(100, 100);
    parent.setVisible(true);
    parent.addAndMakeVisible(axis);
    axis.setBounds(0, 0, 100, 100);
    // A non-interactive axis fails its hit test, so the parent under it receives the click.
    EXPECT_FALSE(axis.hitTest(50, 50));
    EXPECT_EQ(parent.getComponentAt(50, 50), &parent);

    axis.setInteractive(true);
    // With interaction on, the axis catches the mouse at the same point.
    EXPECT_EQ(parent.getComponentAt(50, 50), &axis);
}

TEST_F(AxisTest, DraggingPansAndZoomsWithinTheLimits)
{
    struct Recorder : Axis::Listener
    {
        void axisRangeChanged(Axis*, zolt::types::Range<double> range) override { ranges.push_back(range); }
        void axisDoubleClicked(Axis*) override { ++doubleClicks; }
        std::vector<zolt::types::Range<double>> ranges;
        int doubleClicks = 0;
    } recorder;

    // 234 px wide: the span between the margins is 200 px for 100 values.
    axis.setPlacement(axisBottom);
    axis.setSize(234, 30);
    axis.setValueRange({ 100.0, 200.0 });
    axis.setInteractive(true);
    // The range may not leave 0..250 or become narrower than 10.
    axis.setInteractiveLimits(0.0, 250.0, 10.0);
    axis.addListener(&recorder);

    // From 100..200, a press at 117 (the middle) pans: 40 px right is 20 values, giving 120..220,
    // while 140 px would end at 270 and stops at 250. A press at 220 moves only the end, by -20 to
    // 180, and a long drag stops at start + 10. A press at 14 moves only the start in the same
    // way.
    const struct
    {
        const char* what;
        float from, to;
        double start, end;
    } drags[] = {
        { "pan the middle", 117.0f, 157.0f, 120.0, 220.0 },     // 40 px = 20 values
        { "pan into the limit", 117.0f, 257.0f, 150.0, 250.0 }, // would end at 270
        { "drag the far end", 220.0f, 180.0f, 100.0, 180.0 },
        { "far end keeps the span", 220.0f, 0.0f, 100.0, 110.0 },
        { "drag the start end", 14.0f, 54.0f, 120.0, 200.0 },
        { "start end keeps the span", 14.0f, 400.0f, 190.0, 200.0 },
    };
    for (const auto& d : drags)
    {
        // The range is reset for each case so the drags do not add up.
        axis.setValueRange({ 100.0, 200.0 });
        axis.mouseDown(makeMouseEvent(axis, { d.from, 15.0f }, { d.from, 15.0f }));
        axis.mouseDrag(makeMouseEvent(axis, { d.to, 15.0f }, { d.from, 15.0f }));
        axis.mouseUp(makeMouseEvent(axis, { d.to, 15.0f }, { d.from, 15.0f }));
        EXPECT_DOUBLE_EQ(axis.getValueRange().getStart(), d.start) << d.what;
        EXPECT_DOUBLE_EQ(axis.getValueRange().getEnd(), d.end) << d.what;
        ASSERT_FALSE(recorder.ranges.empty());
        // The listener's last report matches the range the drag left.
        EXPECT_EQ(recorder.ranges.back(), axis.getValueRange()) << d.what;
    }

    // Outside the span (and its 8 px edge) nothing moves.
    recorder.ranges.clear();
    axis.setSize(300, 30);
    axis.setValueRange({ 100.0, 200.0 });
    // 295 lies 5 px from the right edge, outside the span and its edge band, so the drag changes
    // nothing.
    axis.mouseDown(makeMouseEvent(axis, { 295.0f, 15.0f }, { 295.0f, 15.0f }));
    axis.mouseDrag(makeMouseEvent(axis, { 200.0f, 15.0f }, { 295.0f, 15.0f }));
    EXPECT_TRUE(recorder.ranges.empty());

    // A double click is reported once to the listener.
    axis.mouseDoubleClick(makeMouseEvent(axis, { 100.0f, 15.0f }, { 100.0f, 15.0f }));
    EXPECT_EQ(recorder.doubleClicks, 1);

    // A vertical axis pans upward with the mouse and takes its ends at the bottom and the top.
    axis.setPlacement(axisLeft);
    axis.setSize(30, 234);
    axis.setValueRange({ 100.0, 200.0 });
    axis.mouseDown(makeMouseEvent(axis, { 15.0f, 117.0f }, { 15.0f, 117.0f }));
    // Dragging up 40 px raises the range by 20, just as dragging right does on the bottom axis.
    axis.mouseDrag(makeMouseEvent(axis, { 15.0f, 77.0f }, { 15.0f, 117.0f }));
    EXPECT_EQ(axis.getValueRange(), (zolt::types::Range<double> { 120.0, 220.0 }));
    axis.setValueRange({ 100.0, 200.0 });
    // y 220 is at the bottom of the span, where the start lies, so the drag moves the start from
    // 100 to 120 and leaves the end.
    axis.mouseDown(makeMouseEvent(axis, { 15.0f, 220.0f }, { 15.0f, 220.0f }));
    axis.mouseDrag(makeMouseEvent(axis, { 15.0f, 180.0f }, { 15.0f, 220.0f }));
    EXPECT_EQ(axis.getValueRange(), (zolt::types::Range<double> { 120.0, 200.0 }));
}
} // namespace
