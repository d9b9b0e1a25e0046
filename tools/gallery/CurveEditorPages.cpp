// The curve editor and the equaliser curve editor, idle and under the mouse.

#include "tools/gallery/Gallery.h"

#include "foundation/ValueMapping.h"
#include "tools/headless/SyntheticMouse.h"
#include "ui/widgets/Axis.h"
#include "ui/widgets/EqualizerCurveEditor.h"

#include <cmath>

namespace
{
using zolt::headless::SyntheticMouse;
using Band = EqualizerCurveEditor::BandDefinition;
using BandType = EqualizerCurveEditor::BandType;

// Converts a handle's normalised position to the pixel under it, with y flipped so 1 is the top,
// scaled by size minus one plus a one-pixel offset, then truncated. Handle 14 at (0.85, 0.7) in a
// 360 by 220 editor gives x 0.85 × 359 + 1 = 306.15 → 306 and y 0.3 × 219 + 1 = 66.7 → 66.
juce::Point<int> pixelOf(const CurveEditor& editor, int handleId)
{
    const auto handle = editor.getHandle(handleId);
    const auto x = handle.position.x * static_cast<float>(editor.getWidth() - 1) + 1.0f;
    const auto y = (1.0f - handle.position.y) * static_cast<float>(editor.getHeight() - 1) + 1.0f;
    return { static_cast<int>(x), static_cast<int>(y) };
}

// A plain plot: two filled curves, one handle of each shape, guides and a label.
void fillPlot(CurveEditor& editor)
{
    juce::Array<juce::Point<float>> sine, ramp;
    // 65 points from x 0 to 1 inclusive; at i = 16, x = 0.25 and the sine curve peaks at 0.5 + 0.3
    // = 0.8, while the ramp rises from 0.1 at x = 0 to 0.6 at x = 1.
    for (int i = 0; i <= 64; ++i)
    {
        const float x = static_cast<float>(i) / 64.0f;
        sine.add({ x, 0.5f + 0.3f * std::sin(x * juce::MathConstants<float>::twoPi) });
        ramp.add({ x, 0.1f + 0.5f * x * x });
    }
    editor.setCurve(1, Curve(sine, juce::Colours::white, juce::Colours::white.withAlpha(0.1f), 1.5f));
    editor.setCurve(2, Curve(ramp, juce::Colours::orange, juce::Colours::transparentBlack, 1.0f));
    editor.setGridPositions({ 0.25f, 0.5f, 0.75f }, { 0.2f, 0.4f, 0.6f, 0.8f });

    const struct
    {
        int shape;
        int rotation;
        float x, y;
        juce::Colour colour;
        int flags;
        const char* label;
    } handles[] = {
        { CurveEditor::ellipseShape, 0, 0.15f, 0.62f, juce::Colours::red, 0, "" },
        { CurveEditor::rectangleShape, 0, 0.35f, 0.3f, juce::Colours::yellow, CurveEditor::verticalGuideFlag, "" },
        { CurveEditor::triangleShape, 1, 0.55f, 0.4f, juce::Colours::lime, 0, "" },
        { CurveEditor::teeShape, 0, 0.7f, 0.25f, juce::Colours::cyan, CurveEditor::horizontalGuideFlag, "" },
        { CurveEditor::ellipseShape, 0, 0.85f, 0.7f, juce::Colours::magenta, 0, "M" },
    };
    // Handles take ids 10 to 14 in table order, so 14 is the magenta one labelled M that the
    // section hovers and presses.
    int id = 10;
    for (const auto& h : handles)
    {
        CurveEditor::Handle handle;
        handle.shape = h.shape;
        handle.rotation = h.rotation;
        handle.position = { h.x, h.y };
        handle.size = 14.0f;
        handle.colour = h.colour;
        handle.flags = h.flags;
        handle.label = h.label;
        handle.selectable = true;
        editor.setHandle(id++, handle);
    }
}

// The output equaliser as the full editor sets it up: five bands, square cut handles, a steel-blue fill.
void fillEqualizer(EqualizerCurveEditor& editor)
{
    editor.triangleHandles = false;
    editor.setColour(EqualizerCurveEditor::curveFillColourId, juce::Colours::steelblue.withAlpha(0.15f));
    // The gain range matches the ±12 dB gain axis that the panel puts beside the editor.
    editor.setGainRange({ -12.0f, 12.0f });

    const struct
    {
        int type;
        float frequency, gain, bandwidth, slope;
        float hue;
    } bands[] = {
        { BandType::highPass, 40.0f, 0.0f, 1.0f, 24.0f, 0.0f },    { BandType::lowShelf, 200.0f, 3.0f, 1.0f, 12.0f, 0.2f },
        { BandType::peak, 2000.0f, -5.0f, 1.5f, 12.0f, 0.4f },    { BandType::highShelf, 6000.0f, 2.0f, 1.0f, 12.0f, 0.6f },
        { BandType::lowPass, 14000.0f, 0.0f, 1.0f, 12.0f, 0.8f },
    };
    // The peak first, so that it is the active band.
    for (const int id : { 2, 0, 1, 3, 4 })
    {
        // bands is indexed by band id, so each band keeps the id of its table row whatever order
        // the calls come in.
        const auto& b = bands[id];
        Band band;
        band.type = b.type;
        band.frequency = b.frequency;
        band.gain = b.gain;
        band.bandwidth = b.bandwidth;
        band.slope = b.slope;
        // Hues step by 0.2 from red at 0, so each of the five bands gets its own fully saturated
        // colour.
        band.colour = juce::Colour::fromHSV(b.hue, 1.0f, 1.0f, 1.0f);
        editor.setBand(id, band, false);
    }
}

// An equaliser with its gain scale on the left and its frequency scale below, as the full editor shows it.
struct EqualizerPanel
{
    EqualizerPanel()
    {
        panel.setSize(540, 290);
        editor.setBounds(50, 10, 460, 230);
        // The gain scale reaches 17 px past the editor at both ends, from y −7 to 257 around the
        // editor's 10 to 240; the frequency scale does the same horizontally, from x 33 to 527
        // around 50 to 510.
        gainAxis.setBounds(0, 10 - 17, 50, 230 + 34);
        gainAxis.setValueRange({ -12.0, 12.0 });
        frequencyAxis.setPlacement(axisBottom);
        frequencyAxis.setValueMapping(std::make_shared<zolt::LogarithmicValueMapping>());
        frequencyAxis.setValueRange({ 20.0, 20000.0 });
        frequencyAxis.setLabelText("Frequency (Hz)");
        frequencyAxis.setBounds(50 - 17, 240, 460 + 34, 50);
        for (auto* child : std::initializer_list<juce::Component*> { &editor, &gainAxis, &frequencyAxis })
            panel.addAndMakeVisible(child);
        fillEqualizer(editor);
    }

    juce::Component panel;
    EqualizerCurveEditor editor;
    Axis gainAxis;
    Axis frequencyAxis;
};

void setModes(EqualizerCurveEditor& editor, int id, bool listen, bool bypass)
{
    // Reads the band back and writes it whole, so only the two flags change while frequency, gain
    // and the rest stay as they were.
    auto band = editor.getBand(id);
    band.listen = listen;
    band.bypass = bypass;
    editor.setBand(id, band, false);
}
} // namespace

ZOLT_GALLERY_SECTION(curveEditor)
{
    // The body runs twice, once per theme, and every picture name gets that theme's suffix; each
    // block builds a fresh editor, so nothing set in the first block reaches the second.
    gallery.forEachTheme([&](const juce::String& suffix) {
        {
            CurveEditor editor;
            editor.setSize(360, 220);
            fillPlot(editor);
            gallery.save("curve-editor" + suffix, editor);

            SyntheticMouse mouse(editor);
            mouse.move(pixelOf(editor, 14));
            gallery.save("curve-editor-hover" + suffix, editor);

            // The cursor text is set before the press so that it appears in the pressed picture.
            editor.setCursorInfo("x 0.85, y 0.70");
            mouse.press(pixelOf(editor, 14));
            gallery.save("curve-editor-down" + suffix, editor);
            mouse.release(pixelOf(editor, 14));
        }
        {
            CurveEditor editor;
            editor.setSize(360, 220);
            editor.selectionEnabled = true;
            fillPlot(editor);
            SyntheticMouse mouse(editor);
            // In pixelOf's mapping, the drag from (100, 200) to (270, 110) spans x 0.28 to 0.75
            // and y 0.09 to 0.50, which holds handles 11, 12 and 13 and leaves out 10 and 14.
            mouse.press({ 100, 200 });
            mouse.drag({ 270, 110 });
            gallery.save("curve-editor-rubber-band" + suffix, editor);
            mouse.release({ 270, 110 });
            // Saved after the release, so the picture shows the selection the rubber band left.
            gallery.save("curve-editor-selected" + suffix, editor);
        }
    });
}

ZOLT_GALLERY_SECTION(equalizerCurveEditor)
{
    gallery.forEachTheme([&](const juce::String& suffix) {
        {
            // A fresh panel for each theme and each block, built with the five bands already set.
            EqualizerPanel eq;
            gallery.save("equalizer" + suffix, eq.panel);

            SyntheticMouse mouse(eq.editor);
            mouse.move(pixelOf(eq.editor, 1));
            gallery.save("equalizer-hover" + suffix, eq.panel);

            // Pressing the low shelf makes it the active band and shows its text beside it.
            mouse.press(pixelOf(eq.editor, 1));
            gallery.save("equalizer-down" + suffix, eq.panel);
            mouse.release(pixelOf(eq.editor, 1));

            // The peak's upper bandwidth handle, pressed.
            mouse.click(pixelOf(eq.editor, 2));
            mouse.press(pixelOf(eq.editor, EqualizerCurveEditor::upperBandwidthHandleId));
            gallery.save("equalizer-bandwidth-down" + suffix, eq.panel);
            // Press and release use the same pixel, so no drag happens between them.
            mouse.release(pixelOf(eq.editor, EqualizerCurveEditor::upperBandwidthHandleId));

            // Listen first, then bypass with listen cleared, so each picture shows one mode on
            // band 2 alone.
            setModes(eq.editor, 2, true, false);
            gallery.save("equalizer-listen" + suffix, eq.panel);
            setModes(eq.editor, 2, false, true);
            gallery.save("equalizer-bypass" + suffix, eq.panel);
        }
        {
            // Triangle handles, bands on the left, side and mid signals, the keyboard strip and the shading above
            // the Nyquist frequency of 32 kHz.
            EqualizerPanel eq;
            // Changed after the panel's constructor has already run fillEqualizer with square
            // handles.
            eq.editor.triangleHandles = true;
            eq.editor.showKeyboard = true;
            eq.editor.sampleRate = 32000.0;
            eq.editor.setFrequencyRange({ 20.0f, 20000.0f });
            const struct
            {
                int id;
                int type;
                int mode;
                float frequency, gain;
            } extra[] = {
                { 5, BandType::peak, EqualizerCurveEditor::ChannelMode::left, 120.0f, 4.0f },
                { 6, BandType::peak, EqualizerCurveEditor::ChannelMode::side, 700.0f, 4.0f },
                { 7, BandType::peak, EqualizerCurveEditor::ChannelMode::mid, 4000.0f, 3.0f },
            };
            // Ids 5 to 7 follow the bands 0 to 4 set by fillEqualizer, so these are added beside
            // them and replace none.
            for (const auto& e : extra)
            {
                Band band;
                band.type = e.type;
                band.channelMode = e.mode;
                band.frequency = e.frequency;
                band.gain = e.gain;
                band.colour = juce::Colours::lightgreen;
                eq.editor.setBand(e.id, band, false);
            }
            gallery.save("equalizer-channels-keyboard" + suffix, eq.panel);
        }
    });
}
