/*
 * Drives an EqualizerCurveEditor through a synthetic mouse and checks the handles it builds for
 * each band, along with the listener calls its edits produce. The Owner listener logs every
 * equalizer and curve callback in order. It can clamp the band it is handed and can write listen
 * and bypass back into the editor, so tests compare both the log and the stored band. Most tests
 * share one 640 × 240 editor with the owner attached. Tests that need a clean state build a fresh
 * Inspectable editor, which has no listener unless one is added. The fixture's helpers convert
 * between frequency, gain, normalised position and pixels.
 */
#include "ui/widgets/CurveEditorTestSupport.h"

#include "foundation/Localization.h"
#include "ui/widgets/EqualizerCurveEditor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace zolt::testing;
using ::testing::ElementsAre;
using Band = EqualizerCurveEditor::BandDefinition;
using BandType = EqualizerCurveEditor::BandType;
using ChannelMode = EqualizerCurveEditor::ChannelMode;
using Handle = CurveEditor::Handle;

// Short names for the side-handle ids. The presence loop walks the ids from lowerBandwidth to
// level and compares them with lists in that order, so it relies on the ids ascending in this
// order with level last.
constexpr int lowerBandwidth = EqualizerCurveEditor::lowerBandwidthHandleId;
constexpr int upperBandwidth = EqualizerCurveEditor::upperBandwidthHandleId;
constexpr int lowerSlope = EqualizerCurveEditor::lowerSlopeHandleId;
constexpr int upperSlope = EqualizerCurveEditor::upperSlopeHandleId;
constexpr int level = EqualizerCurveEditor::levelHandleId;

// An owner as the product's editors are: it hears both kinds of callback, logs them, and may clamp an edited band
// or store what it is asked for.
class Owner : public EqualizerCurveEditor::Listener, public CurveEditor::Listener
{
public:
    explicit Owner(std::vector<std::string>& log) : log(log) {}

    // Logs the call and keeps a copy of the band as the editor proposed it, before any clamping.
    // The clamp then edits the band in place, and the editor stores what is left in the reference.
    void bandDefinitionChanged(EqualizerCurveEditor*, int id, Band& band) override
    {
        log.push_back("bandDefinitionChanged " + std::to_string(id));
        lastBand = band;
        if (clamp)
            clamp(band);
    }
    void resetBand(EqualizerCurveEditor*, int id) override { log.push_back("resetBand " + std::to_string(id)); }
    void activeBandChanged(EqualizerCurveEditor*, int id) override
    {
        log.push_back("activeBandChanged " + std::to_string(id));
    }
    void newBandRequest(EqualizerCurveEditor*, float frequency, float gain) override
    {
        log.push_back("newBandRequest");
        requestedFrequency = frequency;
        requestedGain = gain;
    }
    // With applyModes set, writes the requested listen and bypass flags into the active band
    // through setBand, so tests can read them back with getBand.
    void bandModeChanged(EqualizerCurveEditor* editor, bool listen, bool bypass) override
    {
        log.push_back(std::string("bandModeChanged") + (listen ? " listen" : "") + (bypass ? " bypass" : ""));
        if (applyModes)
        {
            auto band = editor->getBand(editor->getActiveBand());
            band.listen = listen;
            band.bypass = bypass;
            editor->setBand(editor->getActiveBand(), band, false);
        }
    }
    void bandGestureChange(bool starting, EqualizerCurveEditor*, int id) override
    {
        log.push_back(std::string(starting ? "gestureStart " : "gestureEnd ") + std::to_string(id));
    }

    void handleDragStarted(CurveEditor*, int id, Handle&) override { log.push_back("dragStarted " + std::to_string(id)); }
    void handleDragEnded(CurveEditor*, int id, Handle&) override { log.push_back("dragEnded " + std::to_string(id)); }
    void handlePositionChanged(CurveEditor*, int id, Handle&) override
    {
        log.push_back("position " + std::to_string(id));
    }

    // When empty, the edited band is left as the editor proposed it.
    std::function<void(Band&)> clamp;
    bool applyModes = false;
    Band lastBand;
    float requestedFrequency = 0.0f;
    float requestedGain = 0.0f;

private:
    // Borrowed from the fixture, which declares the log before the owner so that the log outlives
    // it.
    std::vector<std::string>& log;
};

class EqualizerEditingTest : public UiTest
{
protected:
    EqualizerEditingTest()
    {
        // This width fixes the pixel mapping that pixelAt and offset rely on.
        editor.setSize(640, 240);
        editor.addListener(&owner);
    }

    static Band band(int type, float frequency, float gain = 0.0f)
    {
        Band b;
        b.type = type;
        b.frequency = frequency;
        b.gain = gain;
        b.colour = juce::Colours::orange;
        return b;
    }

    // Normalised axes of the default ranges: 20 Hz to 20 kHz, -10 to 10 dB.
    static float xOf(float frequency) { return std::log10(frequency / 20.0f) / 3.0f; }
    // xOf is logarithmic: 2000 Hz gives log10(100) / 3 ≈ 0.667. yOf is linear: 4 dB gives 0.7 and
    // 0 dB gives 0.5.
    static float yOf(float gain) { return (gain + 10.0f) / 20.0f; }
    // Side handles stand 9 pixels from the frequency they show. As a fraction of the width, that
    // is 9 / 640 only while the editor is 640 wide; the resize test uses 9 / 900.
    float offset() const { return 9.0f / 640.0f; }

    juce::Point<int> pixelAt(float x, float y) const { return editor.pixelAt(x, y); }

    // Presses the handle, starts a drag and moves it to the pixel.
    void dragHandle(int id, juce::Point<int> to, juce::ModifierKeys mods = {})
    {
        const auto from = editor.pixelOf(id);
        mouse.press(from, mods);
        // A small 5-pixel move follows the press, so the drag has already begun before the handle
        // is carried to the target.
        mouse.drag(from + juce::Point<int>(0, 5), mods);
        mouse.drag(to, mods);
    }

    std::vector<std::string> log;
    Owner owner { log };
    // Declared before the mouse, which is constructed on this editor.
    Inspectable<EqualizerCurveEditor> editor;
    SyntheticMouse mouse { editor };
};

TEST_F(EqualizerEditingTest, EachBandHasAHandleInTheStyleOfItsType)
{
    const struct
    {
        int type;
        bool triangles;
        int shape;
        float size;
        float y; // NaN: at the band's gain
        int flags;
    } cases[] = {
        { BandType::lowShelf, true, CurveEditor::ellipseShape, 12.0f, NAN, 0 },
        { BandType::peak, true, CurveEditor::ellipseShape, 12.0f, NAN, 0 },
        { BandType::highShelf, false, CurveEditor::ellipseShape, 12.0f, NAN, 0 },
        { BandType::tilt, true, CurveEditor::ellipseShape, 12.0f, NAN, 0 },
        { BandType::highPass, true, CurveEditor::triangleShape, 24.0f, 1.0f, CurveEditor::verticalGuideFlag },
        { BandType::bandStop, true, CurveEditor::triangleShape, 24.0f, 1.0f, CurveEditor::verticalGuideFlag },
        { BandType::bandPass, false, CurveEditor::rectangleShape, 12.0f, 0.5f, CurveEditor::verticalGuideFlag },
        { BandType::lowPass, false, CurveEditor::rectangleShape, 12.0f, 0.5f, CurveEditor::verticalGuideFlag },
    };
    for (const auto& c : cases)
    {
        // A fresh editor for each case, so no band or side handle left from an earlier case
        // interferes.
        Inspectable<EqualizerCurveEditor> fresh;
        fresh.triangleHandles = c.triangles;
        // Band 3 at 2000 Hz and 4 dB. Ellipse handles sit at its gain (y 0.7), while cut and pass
        // types sit at a fixed height that depends on the handle style.
        fresh.setBand(3, band(c.type, 2000.0f, 4.0f), false);
        const auto handle = fresh.getHandle(3);
        EXPECT_EQ(handle.shape, c.shape) << c.type;
        EXPECT_EQ(handle.size, c.size) << c.type;
        EXPECT_NEAR(handle.position.y, std::isnan(c.y) ? yOf(4.0f) : c.y, 1e-6f) << c.type;
        EXPECT_NEAR(handle.position.x, xOf(2000.0f), 1e-6f) << c.type;
        EXPECT_EQ(handle.flags, c.flags) << c.type;
        EXPECT_EQ(handle.rotation, 0);
        EXPECT_EQ(handle.colour, juce::Colours::orange);
        EXPECT_TRUE(handle.selectable);
        EXPECT_FALSE(handle.selected) << "selection is off";
    }

    // Channel modes label the handle; a band that is off has none; handles the editor does not own go, except
    // those above its range.
    const char* labels[] = { "", "M", "S", "L", "R" };
    // labels is indexed by the mode value, so the five modes from stereo to right must take the
    // values 0 to 4.
    for (int mode = ChannelMode::stereo; mode <= ChannelMode::right; ++mode)
    {
        auto b = band(BandType::peak, 1000.0f);
        b.channelMode = mode;
        editor.setBand(0, b, false);
        EXPECT_EQ(editor.getHandle(0).label, labels[mode]);
    }
    // Of these handles set directly, only 12287 survives the next setBand. 12286 and -3 are
    // dropped along with band 0.
    editor.setHandle(12287, Handle());
    editor.setHandle(12286, Handle());
    editor.setHandle(-3, Handle());
    // A band of type none removes band 0's handle.
    editor.setBand(0, band(BandType::none, 1000.0f), false);
    EXPECT_FALSE(editor.hasHandle(0));
    EXPECT_TRUE(editor.hasHandle(12287));
    EXPECT_FALSE(editor.hasHandle(12286));
    EXPECT_FALSE(editor.hasHandle(-3));
}

TEST_F(EqualizerEditingTest, TheActiveBandHasTheSideHandlesOfItsType)
{
    const std::vector<int> none;
    const struct
    {
        int type;
        bool fixedSlope;
        std::vector<int> handles;
    } cases[] = {
        { BandType::peak, false, { lowerBandwidth, upperBandwidth, lowerSlope, upperSlope } },
        { BandType::bandStop, false, { lowerBandwidth, upperBandwidth, lowerSlope, upperSlope } },
        { BandType::bandPass, true, { lowerBandwidth, upperBandwidth } },
        { BandType::lowShelf, false, { upperSlope, level } },
        { BandType::highPass, false, { upperSlope, level } },
        { BandType::tilt, false, { upperSlope } },
        { BandType::highShelf, false, { lowerSlope, level } },
        { BandType::lowPass, false, { lowerSlope, level } },
        { BandType::lowPass, true, { level } },
        { BandType::none, false, none },
    };
    for (const auto& c : cases)
    {
        Inspectable<EqualizerCurveEditor> fresh;
        fresh.showLevelHandle = true;
        // Band 0 already exists as a peak, so the second setBand changes the type of an existing,
        // active band rather than adding a new one.
        fresh.setBand(0, band(BandType::peak, 100.0f), false);
        auto b = band(c.type, 1000.0f, 3.0f);
        b.fixedSlope = c.fixedSlope;
        fresh.setBand(0, b, false);
        std::vector<int> present;
        // Collects every side-handle id that is present, in ascending order, to compare with the
        // expected list.
        for (int id = lowerBandwidth; id <= level; ++id)
            if (fresh.hasHandle(id))
                present.push_back(id);
        EXPECT_EQ(present, c.handles) << "type " << c.type << (c.fixedSlope ? ", fixed slope" : "");
    }
}

TEST_F(EqualizerEditingTest, SideHandlesStandOffsetFromTheFrequenciesTheyShow)
{
    editor.showLevelHandle = true;
    auto peak = band(BandType::peak, 1000.0f, 3.0f);
    peak.bandwidth = 2.0f; // edges at 500 and 2000 Hz
    peak.slope = 6.0f;     // r = 3: slopes at 500 / 3 and 2000 x 3 Hz
    editor.setBand(0, peak, false);

    // Lower handles stand one offset to the left (rotation 1), and upper handles one offset to the
    // right (rotation 3).
    const float off = offset();
    const struct
    {
        int id;
        float x;
        int shape;
        int rotation;
    } cases[] = {
        { lowerBandwidth, xOf(500.0f) - off, CurveEditor::triangleShape, 1 },
        { upperBandwidth, xOf(2000.0f) + off, CurveEditor::triangleShape, 3 },
        { lowerSlope, xOf(500.0f / 3.0f) - off, CurveEditor::triangleShape, 1 },
        { upperSlope, xOf(6000.0f) + off, CurveEditor::triangleShape, 3 },
    };
    for (const auto& c : cases)
    {
        const auto handle = editor.getHandle(c.id);
        EXPECT_NEAR(handle.position.x, c.x, 1e-5f) << c.id;
        EXPECT_NEAR(handle.position.y, yOf(3.0f), 1e-6f) << c.id;
        EXPECT_EQ(handle.shape, c.shape) << c.id;
        EXPECT_EQ(handle.rotation, c.rotation) << c.id;
        EXPECT_EQ(handle.size, 12.0f);
        EXPECT_FALSE(handle.selectable);
        EXPECT_EQ(handle.colour, juce::Colours::orange);
    }

    // Tees for slopes in the square style; the level handle of a shelf sits above its level (gain and second
    // level) when the gain is positive, below it otherwise.
    editor.triangleHandles = false;
    auto shelf = band(BandType::lowShelf, 1000.0f, 3.0f);
    shelf.secondLevel = -2.0f;
    editor.setBand(0, shelf, false);
    EXPECT_EQ(editor.getHandle(upperSlope).shape, CurveEditor::teeShape);
    // Gain 3 with second level -2 puts the level at 1 dB. Because the gain is positive, the handle
    // sits four offsets above it with rotation 2.
    EXPECT_NEAR(editor.getHandle(level).position.y, yOf(1.0f) + 4.0f * off, 1e-6f);
    EXPECT_EQ(editor.getHandle(level).rotation, 2);
    shelf.gain = -3.0f;
    editor.setBand(0, shelf, false);
    // With gain -3 the expected height is yOf(-1), the mirror of the positive case, four offsets
    // below it with rotation 0.
    EXPECT_NEAR(editor.getHandle(level).position.y, yOf(-1.0f) - 4.0f * off, 1e-6f);
    EXPECT_EQ(editor.getHandle(level).rotation, 0);
}

TEST_F(EqualizerEditingTest, DraggingABandHandleEditsFrequencyAndGainThroughTheListener)
{
    editor.setBand(0, band(BandType::peak, 1000.0f), false);
    log.clear();

    // To the top edge: the upper end of the gain range.
    const auto to = pixelAt(xOf(2000.0f), 1.0f);
    // The top edge, y 1, is what yOf assigns to +10 dB.
    dragHandle(0, to);
    auto stored = editor.getBand(0);
    // The tolerance of 0.6 % absorbs the rounding of the target to whole pixels.
    EXPECT_NEAR(stored.frequency, 2000.0f, 2000.0f * 0.006f);
    EXPECT_FLOAT_EQ(stored.gain, 10.0f);
    // The edit, then setBand's notification of the stored band, then the curve listener's position.
    EXPECT_THAT(std::vector<std::string>(log.end() - 3, log.end()),
                ElementsAre("bandDefinitionChanged 0", "bandDefinitionChanged 0", "position 0"));
    mouse.release(to);

    // What the listener clamps is stored, and the handle snaps to it.
    owner.clamp = [](Band& b) {
        b.frequency = std::min(b.frequency, 5000.0f);
        b.gain = std::max(b.gain, -6.0f);
    };
    // The far corner is 20 kHz at -10 dB. The clamp brings it to 5000 Hz and -6 dB, and the handle
    // is expected at the clamped values, not under the pointer.
    const auto far = pixelAt(1.0f, 0.0f);
    dragHandle(0, far);
    stored = editor.getBand(0);
    EXPECT_FLOAT_EQ(stored.frequency, 5000.0f);
    EXPECT_FLOAT_EQ(stored.gain, -6.0f);
    EXPECT_NEAR(editor.getHandle(0).position.x, xOf(5000.0f), 1e-6f);
    EXPECT_NEAR(editor.getHandle(0).position.y, yOf(-6.0f), 1e-6f);
    mouse.release(far);
}

TEST_F(EqualizerEditingTest, CutBandsKeepZeroGainAndTheirHandleHeightWhileDragged)
{
    const struct
    {
        int type;
        bool triangles;
        float y;
    } cases[] = {
        { BandType::bandPass, true, 1.0f },
        { BandType::highPass, false, 0.5f },
    };
    for (const auto& c : cases)
    {
        editor.triangleHandles = c.triangles;
        editor.setBand(0, band(c.type, 1000.0f), false);
        // The target is 300 Hz at y 0.1 (-8 dB). The gain must stay 0 and the handle keep its
        // type's height: 1 for a triangle band-pass, 0.5 for a square high-pass.
        const auto to = pixelAt(xOf(300.0f), 0.1f);
        dragHandle(0, to);
        EXPECT_EQ(editor.getBand(0).gain, 0.0f) << c.type;
        EXPECT_NEAR(editor.getBand(0).frequency, 300.0f, 3.0f) << c.type;
        EXPECT_EQ(editor.getHandle(0).position.y, c.y) << c.type;
        mouse.release(to);
    }

    // A square low-cut handle carries its vertical guide line.
    const auto image = paintComponent(editor);
    const int column = static_cast<int>(editor.toPixelX(editor.getHandle(0).position.x));
    const auto guide = image.getPixelAt(column, 30);
    EXPECT_GT(guide.getRed(), 120);
    EXPECT_LT(guide.getBlue(), 60);
}

TEST_F(EqualizerEditingTest, SideHandleDragsInvertTheirPlacement)
{
    const struct
    {
        int type;
        int handle;
        float targetFrequency;
        float Band::*field;
        float expected;
        float tolerance;
    } cases[] = {
        // A peak at 1000 Hz: its upper edge dragged to 2000 Hz is a bandwidth of 2 octaves.
        { BandType::peak, upperBandwidth, 2000.0f, &Band::bandwidth, 2.0f, 0.02f },
        { BandType::peak, lowerBandwidth, 250.0f, &Band::bandwidth, 4.0f, 0.02f },
        // A high shelf at 1000 Hz with slope 12 has its slope handle at 500 Hz; at 250 Hz the slope is 4.
        { BandType::highShelf, lowerSlope, 250.0f, &Band::slope, 4.0f, 0.05f },
        // A low shelf's upper slope handle at 3000 Hz: r = 3, slope 6.
        { BandType::lowShelf, upperSlope, 3000.0f, &Band::slope, 6.0f, 0.05f },
        // A peak's upper slope handle is measured from the upper edge (1414 Hz for 1 octave): 2828 Hz is r = 2.
        { BandType::peak, upperSlope, 2828.4f, &Band::slope, 12.0f, 0.2f },
    };
    for (const auto& c : cases)
    {
        // Clearing the band first means each case starts with only the handles of its own type.
        editor.setBand(0, band(BandType::none, 1000.0f), false);
        editor.setBand(0, band(c.type, 1000.0f, 3.0f), false);
        ASSERT_TRUE(editor.hasHandle(c.handle)) << c.handle;
        const bool upper = c.handle == upperBandwidth || c.handle == upperSlope;
        // The offset is added outwards, so the target frequency is what the handle stands for, not
        // where its centre lies. Example: for the lower edge, 250 Hz is two octaves below 1000 Hz,
        // so the bandwidth is 4.
        const auto to = pixelAt(xOf(c.targetFrequency) + (upper ? offset() : -offset()), yOf(3.0f));
        dragHandle(c.handle, to);
        EXPECT_NEAR(editor.getBand(0).*c.field, c.expected, c.tolerance) << c.type << " " << c.handle;
        // Side handles never move the band's own frequency.
        EXPECT_EQ(editor.getBand(0).frequency, 1000.0f);
        // The handle moved along with its value.
        EXPECT_NEAR(editor.getHandle(c.handle).position.x, xOf(c.targetFrequency) + (upper ? offset() : -offset()),
                    0.003f);
        mouse.release(to);
    }

    // A slope handle pulled onto the band's own frequency asks for an infinite slope, which the listener clamps.
    editor.setBand(0, band(BandType::highShelf, 1000.0f, 3.0f), false);
    std::vector<float> slopes;
    // Records the slope the editor proposes before capping it at 48.
    owner.clamp = [&](Band& b) {
        slopes.push_back(b.slope);
        b.slope = std::min(b.slope, 48.0f);
    };
    // The rows fit r = 1 + 12 / slope: slope 12 gives r 2, slope 6 gives 3 and slope 4 gives 4.
    // Pulling the lower slope handle to 2000 Hz, past the band's 1000 Hz, first yields an infinite
    // slope.
    const auto to = pixelAt(xOf(2000.0f), yOf(3.0f));
    dragHandle(lowerSlope, to);
    ASSERT_FALSE(slopes.empty());
    EXPECT_EQ(slopes.front(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(editor.getBand(0).slope, 48.0f);
    mouse.release(to);
}

TEST_F(EqualizerEditingTest, TheLevelHandleSetsTheSecondLevel)
{
    editor.showLevelHandle = true;
    editor.setBand(0, band(BandType::lowShelf, 1000.0f, 4.0f), false);
    // Dragged to where a level 3 dB below the gain would put it.
    const auto to = pixelAt(xOf(1000.0f), yOf(1.0f) + 4.0f * offset());
    dragHandle(level, to);
    EXPECT_NEAR(editor.getBand(0).secondLevel, -3.0f, 0.1f);
    mouse.release(to);
}

TEST_F(EqualizerEditingTest, TheWheelEditsTheActiveBandInsideAGestureBracket)
{
    const struct
    {
        int type;
        bool fixedSlope;
        juce::ModifierKeys mods;
        float dx, dy;
        float bandwidth, slope, gain; // after the wheel, from 1 oct, 12 dB/oct, 2 dB
    } cases[] = {
        { BandType::peak, false, {}, 0.0f, 0.1f, 1.05f, 12.0f, 2.0f },
        { BandType::peak, false, {}, 0.2f, 0.0f, 1.0f, 13.2f, 2.0f },
        { BandType::peak, false, shift, 0.0f, 0.1f, 1.0f, 12.0f, 2.1f },
        { BandType::bandStop, false, ctrl, 0.0f, 0.1f, 1.0f, 12.6f, 2.0f },
        { BandType::highShelf, false, shift, 0.0f, 0.1f, 1.0f, 12.6f, 2.0f },
        { BandType::lowShelf, true, {}, 0.0f, 0.1f, 1.0f, 12.0f, 2.0f },
        { BandType::none, false, {}, 0.0f, 0.1f, 1.0f, 12.0f, 2.0f },
    };
    // Band 0 exists before the loop, so there is always an active band for the wheel.
    editor.setBand(0, band(BandType::peak, 500.0f), false);
    for (const auto& c : cases)
    {
        auto b = band(c.type, 1000.0f, 2.0f);
        b.fixedSlope = c.fixedSlope;
        editor.setBand(0, b, false);
        log.clear();
        // From the rows: a 0.1 vertical step widens a peak from 1 to 1.05 octaves, and a 0.2
        // horizontal step takes its slope from 12 to 13.2. Shift moves a peak's gain by 0.1. Ctrl
        // on a band stop and Shift on a shelf take the slope to 12.6. A fixed-slope shelf and a
        // band of type none change nothing.
        mouse.wheel({ 100, 100 }, c.dx, c.dy, c.mods);
        const auto after = editor.getBand(0);
        EXPECT_NEAR(after.bandwidth, c.bandwidth, 1e-5f) << c.type;
        EXPECT_NEAR(after.slope, c.slope, 1e-5f) << c.type;
        EXPECT_NEAR(after.gain, c.gain, 1e-5f) << c.type;
        // The bracket and the edit come even when nothing changed.
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
                  (std::vector<std::string> { "gestureStart 0", "bandDefinitionChanged 0", "gestureEnd 0" }))
            << c.type;
    }

    // A fresh editor with no band set has no active band, so the wheel produces no callbacks at
    // all.
    Inspectable<EqualizerCurveEditor> empty;
    empty.addListener(&owner);
    log.clear();
    SyntheticMouse(empty).wheel({ 100, 100 }, 0.0f, 0.1f);
    EXPECT_TRUE(log.empty()) << "no band is active";
}

TEST_F(EqualizerEditingTest, PressingABandHandleMakesItActive)
{
    editor.setBand(0, band(BandType::peak, 200.0f), false);
    editor.setBand(1, band(BandType::peak, 5000.0f), false);
    ASSERT_EQ(editor.getActiveBand(), 0);
    // The side handles still belong to band 0 at 200 Hz. Their lower edge is kept so the test can
    // show that they follow the newly active band.
    const float lowerEdgeOfBand0 = editor.getHandle(lowerBandwidth).position.x;
    log.clear();

    mouse.click(editor.pixelOf(1));
    EXPECT_EQ(editor.getActiveBand(), 1);
    // The change of active band is the first thing the press logs.
    EXPECT_EQ(log.front(), "activeBandChanged 1");
    EXPECT_GT(editor.getHandle(lowerBandwidth).position.x, lowerEdgeOfBand0) << "the side handles moved along";

    // A press on a side handle or the background keeps the active band.
    mouse.click(editor.pixelOf(upperBandwidth));
    mouse.click({ 5, 5 });
    EXPECT_EQ(editor.getActiveBand(), 1);
}

TEST_F(EqualizerEditingTest, DoubleClicksResetABandOrRequestANewOne)
{
    editor.setBand(0, band(BandType::peak, 1000.0f), false);
    // A click first, so the double-click lands on a handle that is already active.
    mouse.click(editor.pixelOf(0));
    log.clear();
    mouse.doubleClick(editor.pixelOf(0));
    EXPECT_THAT(log, ::testing::Contains("resetBand 0"));

    // On a side handle: nothing.
    mouse.click(editor.pixelOf(upperSlope));
    log.clear();
    mouse.doubleClick(editor.pixelOf(upperSlope));
    EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::StartsWith("resetBand"))));

    // On the background: a request at the frequency and gain there.
    const auto at = pixelAt(xOf(300.0f), yOf(-4.0f));
    mouse.click(at);
    log.clear();
    mouse.doubleClick(at);
    EXPECT_THAT(log, ::testing::Contains("newBandRequest"));
    EXPECT_NEAR(owner.requestedFrequency, 300.0f, 3.0f);
    EXPECT_NEAR(owner.requestedGain, -4.0f, 0.1f);
}

TEST_F(EqualizerEditingTest, PressesRequestListenAndBypassForAsLongAsTheyLast)
{
    owner.applyModes = true;
    editor.setBand(0, band(BandType::peak, 300.0f), false);
    editor.setBand(2, band(BandType::peak, 3000.0f), false);
    mouse.click(editor.pixelOf(2));
    ASSERT_EQ(editor.getActiveBand(), 2);

    const struct
    {
        juce::ModifierKeys mods;
        const char* request;
    } cases[] = {
        { ctrl, "bandModeChanged listen" },
        { rightButton, "bandModeChanged listen" },
        { shift, "bandModeChanged bypass" },
    };
    for (const auto& c : cases)
    {
        log.clear();
        // A press at (40, 40) on the background with Ctrl or the right button asks for listen on
        // active band 2, and with Shift asks for bypass.
        mouse.press({ 40, 40 }, c.mods);
        EXPECT_THAT(log, ::testing::Contains(c.request)) << c.request;
        EXPECT_TRUE(editor.getBand(2).listen || editor.getBand(2).bypass);
        mouse.release({ 40, 40 }, c.mods);
        // The release sends a request with neither flag, which the owner applies, clearing both.
        EXPECT_EQ(log.back(), "bandModeChanged") << "the release restores the modes held at the press";
        EXPECT_FALSE(editor.getBand(2).listen || editor.getBand(2).bypass);
    }

    // A plain press requests nothing; nor does Ctrl and Shift together.
    log.clear();
    mouse.click({ 40, 40 });
    mouse.click({ 40, 40 }, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::StartsWith("bandModeChanged"))));

    // While a handle is dragged, Ctrl requests listening; letting go of the button ends it.
    const auto from = editor.pixelOf(2);
    mouse.press(from);
    mouse.drag(from + juce::Point<int>(0, 6));
    log.clear();
    // Called directly while the drag is in progress. The second identical call must not log a
    // repeat.
    editor.modifierKeysChanged(ctrl);
    EXPECT_THAT(log, ElementsAre("bandModeChanged listen"));
    editor.modifierKeysChanged(ctrl);
    EXPECT_EQ(log.size(), 1u) << "an unchanged request is not repeated";
    mouse.release(from + juce::Point<int>(0, 6));
    EXPECT_FALSE(editor.getBand(2).listen);
}

TEST_F(EqualizerEditingTest, TheCursorTextDescribesTheFocusedHandle)
{
    editor.showLevelHandle = true;
    auto lowCut = band(BandType::highPass, 100.0f);
    editor.setBand(0, lowCut, false);
    mouse.click(editor.pixelOf(0));
    // A cut shows only its frequency and note.
    EXPECT_EQ(editor.cursorInfo, "100.0 Hz (G2)") << "a cut has no gain part";

    auto shelf = band(BandType::lowShelf, 1000.0f, 3.0f);
    shelf.secondLevel = -1.5f;
    editor.setBand(0, shelf, false);
    EXPECT_EQ(editor.cursorInfo, "1000.0 Hz (B5), 3.0 dB");

    mouse.click(editor.pixelOf(upperSlope));
    // The upper slope handle shows the band's default slope of 12.
    EXPECT_EQ(editor.cursorInfo, "12.0 dB / oct.");
    mouse.click(editor.pixelOf(level));
    // The level handle shows the second level alone.
    EXPECT_EQ(editor.cursorInfo, "-1.5 dB");

    editor.setBand(0, band(BandType::bandStop, 1000.0f), false);
    mouse.click(editor.pixelOf(lowerBandwidth));
    EXPECT_EQ(editor.cursorInfo, "1.00 oct.");

    // A press on the background leaves the text as it was.
    mouse.click({ 600, 20 });
    EXPECT_EQ(editor.cursorInfo, "1.00 oct.");

    // The side-handle texts go through the translation, unless it would read other arguments.
    zolt::localization::initTranslation([](const std::string& text) {
        // The stub translates only the bandwidth format and returns "%s" for any other text. The
        // slope text must then fall back to its untranslated format.
        return text == "%.2f oct." ? std::string("%.2f Okt.") : std::string("%s");
    });
    mouse.click(editor.pixelOf(lowerBandwidth));
    EXPECT_EQ(editor.cursorInfo, "1.00 Okt.");
    mouse.click(editor.pixelOf(lowerSlope));
    EXPECT_EQ(editor.cursorInfo, "12.0 dB / oct.");
    // Clears the translation so later tests format without it.
    zolt::localization::initTranslation(nullptr);

    // Without an active band the text is empty.
    Inspectable<EqualizerCurveEditor> empty;
    // Stale text is set first, so the test can show that the update empties it.
    empty.setCursorInfo("stale");
    empty.updateCursorText();
    EXPECT_TRUE(empty.cursorInfo.isEmpty());
}

TEST_F(EqualizerEditingTest, FrequencyTextsNameTheNearestNoteFromA0Up)
{
    const struct
    {
        float frequency;
        const char* text;
    } cases[] = {
        { 440.0f, "440.0 Hz (A4)" },  { 1000.0f, "1000.0 Hz (B5)" }, { 20.0f, "20.0 Hz" },
        { 27.5f, "27.5 Hz (A0)" },    { 261.6f, "261.6 Hz (C4)" },   { 466.2f, "466.2 Hz (Bb4)" },
        { 415.3f, "415.3 Hz (Ab4)" }, { 0.0f, "0.0 Hz" },
    };
    // 20 Hz and 0 Hz lie below 27.5 Hz (A0), so their texts carry no note. Flat names are used for
    // black keys.
    for (const auto& c : cases)
        EXPECT_EQ(editor.getFrequencyInfo(c.frequency), c.text);

    // The crosshair readout: frequency and gain under the pointer.
    juce::String text;
    // The point is given in normalised coordinates for 440 Hz and -2.5 dB.
    editor.getCursorInfoFromPoint({ xOf(440.0f), yOf(-2.5f) }, text);
    EXPECT_EQ(text, "440.0 Hz (A4), -2.5 dB");
}

TEST_F(EqualizerEditingTest, TheKeyboardStripShowsAndTunesTheActiveBandsNote)
{
    editor.showKeyboard = true;
    auto b = band(BandType::peak, 440.0f);
    b.colour = juce::Colours::red;
    editor.setBand(0, b, false);
    const auto image = paintComponent(editor);

    // The strip spans rows 217 to 238: white keys over its height, centred on their notes, black keys in its upper
    // half; the marker sits on the A4 key near the bottom, in the band colour.
    const float a4 = xOf(440.0f) * 640.0f;
    const float whiteKey = xOf(440.0f * std::pow(2.0f, 1.0f / 7.0f)) * 640.0f - a4;
    EXPECT_EQ(argbAt(image, static_cast<int>(a4) - 2, 230), juce::Colours::white.getARGB());
    EXPECT_EQ(argbAt(image, static_cast<int>(a4), 220), juce::Colours::white.getARGB());
    const auto marker = image.getPixelAt(static_cast<int>(a4), 235);
    EXPECT_GT(marker.getRed(), 200);
    EXPECT_LT(marker.getGreen(), 100);
    // Between A and B (A#) a black key; where B meets C none.
    EXPECT_EQ(argbAt(image, static_cast<int>(a4 + whiteKey / 2.0f), 220), juce::Colours::black.getARGB());
    EXPECT_EQ(argbAt(image, static_cast<int>(a4 + 1.25f * whiteKey), 220), juce::Colours::white.getARGB());

    // A press in the strip sends the nearest note's frequency and presses nothing else.
    log.clear();
    // 452 Hz is nearest to A4, so the band is sent at 440 Hz. The press must neither focus a
    // handle nor leave the editor out of its idle state.
    mouse.press({ juce::roundToInt(xOf(452.0f) * 640.0f), 230 });
    EXPECT_THAT(log, ElementsAre("bandDefinitionChanged 0"));
    EXPECT_NEAR(owner.lastBand.frequency, 440.0f, 1e-3f);
    EXPECT_EQ(editor.focusedHandle, -1);
    EXPECT_EQ(editor.state, CurveEditor::idle);
}

TEST_F(EqualizerEditingTest, ResizingSetsTheSideHandleOffsetButRebuildsNothing)
{
    editor.setBand(0, band(BandType::peak, 1000.0f), false);
    const auto before = editor.getHandle(upperBandwidth).position;
    // Resizing alone leaves the handle positions as they were. The new 9 / 900 offset takes effect
    // only at the next setBand.
    editor.setSize(900, 240);
    EXPECT_EQ(editor.getHandle(upperBandwidth).position, before);
    editor.setBand(0, band(BandType::peak, 1000.0f, 1.0f), false);
    // With gain 1 and the default bandwidth of 1 octave, the upper edge is at 1000 × √2 Hz.
    EXPECT_NEAR(editor.getHandle(upperBandwidth).position.x, xOf(1000.0f * std::sqrt(2.0f)) + 9.0f / 900.0f, 1e-5f);
}
} // namespace
