/*
 * Tests how the full reverb editor links its two band editors, the output equaliser and the decay
 * editor, to the processor's band parameters. Each of the five bands is a group of parameters at
 * an offset from the base id of its editor. The editor shows these parameters without sending any
 * changes back. Band edits are clamped to the parameter ranges and written back into the band it
 * is handed. Mouse drags and wheel steps are wrapped in host gestures with the expected undo
 * steps. The decay editor shows levels and slopes in decibels but stores percentages, and under
 * algorithm 1 it keeps only the shelves, at a fixed slope.
 */
#include "ui/editors/TamberlynUITestSupport.h"
#include "ui/widgets/CurveEditorTestSupport.h"

#include "foundation/signals/MathEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace zolt;
using namespace zolt::testing;

namespace
{
using Band = EqualizerCurveEditor::BandDefinition;
using BandType = EqualizerCurveEditor::BandType;

// Base ids of the two parameter groups; the band ids such as peakLevel are added to one of these.
constexpr int eq = reverb::outputEqualizer;
constexpr int decay = reverb::decayBands;

// Where a handle of a curve editor is drawn, in its pixels.
juce::Point<int> pixelOf(const CurveEditor& editor, int handle)
{
    const auto position = editor.getHandle(handle).position;
    return { static_cast<int>(position.x * (static_cast<float>(editor.getWidth()) - 1.0f) + 1.0f),
             static_cast<int>((1.0f - position.y) * (static_cast<float>(editor.getHeight()) - 1.0f) + 1.0f) };
}

// Only the value changes of a recorded log.
std::vector<std::string> valuesOf(const std::vector<std::string>& log)
{
    std::vector<std::string> values;
    // rfind with position 0 only matches at the start, so this keeps lines beginning with "value "
    // and drops begin and end lines.
    std::copy_if(log.begin(), log.end(), std::back_inserter(values),
                 [](const std::string& line) { return line.rfind("value ", 0) == 0; });
    return values;
}

juce::Colour hue(float h)
{
    // Band colours are pure hues at full saturation and brightness; the tests below expect the
    // five bands at 0, 0.2, 0.4, 0.6 and 0.8.
    return juce::Colour::fromHSV(h, 1.0f, 1.0f, 1.0f);
}
} // namespace

TEST_F(TamberlynUITest, ARefreshShowsTheParametersAndSendsNone)
{
    ParameterRecorder recorder(processor);

    // Razare Ziva: the decay shelves show a fixed slope of 18 dB per octave, which is no value of their slope
    // parameters; those keep what Zoziz Oriz uses.
    setFromElsewhere(reverb::algorithm, 1.0f);
    setFromElsewhere(eq + reverb::peakEnable, 1.0f);
    setFromElsewhere(eq + reverb::peakLevel, 4.5f);
    setFromElsewhere(decay + reverb::lowShelfEnable, 1.0f);
    setFromElsewhere(decay + reverb::highShelfLevel, 120.0f);
    // The log holds exactly the five values that were set, so showing them made the editor send
    // nothing back.
    EXPECT_EQ(valuesOf(recorder.log),
              (std::vector<std::string>{ "value 6 1.000", "value 44 1.000", "value 46 4.500", "value 21 1.000",
                                         "value 32 120.000" }));
    // With algorithm 1 the decay low shelf is drawn at 18 dB/oct, while its slope parameter keeps
    // 50, as checked at the end of this test.
    EXPECT_EQ(decayEditor().getBand(1).slope, 18.0f);

    // An editor that opens with Razare Ziva selected, a preset load and an undo send nothing either.
    recorder.log.clear();
    auto second = std::make_unique<TamberlynUI>(&processor);
    second->setupAsPlugIn();
    // The preset is taken while algorithm 1 is selected; switching back to 0 first makes its load
    // a real change for the open editors.
    auto preset = processor.createPresetXml("Shelves");
    setFromElsewhere(reverb::algorithm, 0.0f);
    recorder.log.clear();
    processor.loadPresetXml(preset.get());
    processor.storeUndoState();
    processor.undo();
    // Counts the values from the load and the undo themselves. Any refresh the editors make when
    // handling messages must not add to this count.
    const auto afterLoads = valuesOf(recorder.log).size();
    dispatchPendingMessages();
    EXPECT_EQ(valuesOf(recorder.log).size(), afterLoads);

    EXPECT_EQ(value(decay + reverb::lowShelfSlope), 50.0f);
    EXPECT_EQ(value(decay + reverb::highShelfSlope), 50.0f);
}

TEST_F(TamberlynUITest, TheEqualizerBandsShowTheirParameters)
{
    const std::map<int, float> settings = {
        { eq + reverb::lowCutEnable, 1.0f },     { eq + reverb::lowCutFrequency, 40.0f },
        { eq + reverb::lowCutSlope, 18.0f },     { eq + reverb::lowShelfEnable, 0.0f },
        { eq + reverb::lowShelfFrequency, 150.0f }, { eq + reverb::lowShelfLevel, -3.0f },
        { eq + reverb::lowShelfSlope, 6.0f },    { eq + reverb::peakEnable, 1.0f },
        { eq + reverb::peakFrequency, 1000.0f }, { eq + reverb::peakLevel, 6.0f },
        { eq + reverb::peakBandWidth, 2.0f },    { eq + reverb::peakSlope, 24.0f },
        { eq + reverb::highShelfEnable, 1.0f },  { eq + reverb::highShelfFrequency, 8000.0f },
        { eq + reverb::highShelfLevel, -4.5f },  { eq + reverb::highShelfSlope, 12.0f },
        { eq + reverb::highCutEnable, 0.0f },    { eq + reverb::highCutFrequency, 12000.0f },
        { eq + reverb::highCutSlope, 30.0f },
    };
    for (const auto& [id, v] : settings)
        setFromElsewhere(id, v);

    struct Expected
    {
        int type;
        float frequency, gain, bandwidth, slope;
        float hue;
    };
    // Fields a band has not keep the default band's (gain 0, bandwidth 1).
    const Expected expected[] = {
        { BandType::highPass, 40.0f, 0.0f, 1.0f, 18.0f, 0.0f },
        { BandType::none, 150.0f, -3.0f, 1.0f, 6.0f, 0.2f },
        { BandType::peak, 1000.0f, 6.0f, 2.0f, 24.0f, 0.4f },
        { BandType::highShelf, 8000.0f, -4.5f, 1.0f, 12.0f, 0.6f },
        { BandType::none, 12000.0f, 0.0f, 1.0f, 30.0f, 0.8f },
    };
    // Switched-off bands are shown as type none but keep their frequency, level and slope. Shelves
    // and cuts have no bandwidth and show 1.
    for (int band = 0; band < 5; ++band)
    {
        SCOPED_TRACE(band);
        const auto& e = expected[band];
        const auto shown = equalizer().getBand(band);
        EXPECT_EQ(shown.type, e.type);
        EXPECT_FLOAT_EQ(shown.frequency, e.frequency);
        EXPECT_FLOAT_EQ(shown.gain, e.gain);
        EXPECT_FLOAT_EQ(shown.bandwidth, e.bandwidth);
        EXPECT_FLOAT_EQ(shown.slope, e.slope);
        EXPECT_FALSE(shown.fixedSlope);
        EXPECT_EQ(shown.colour, hue(e.hue));
    }
}

TEST_F(TamberlynUITest, TheDecayBandsShowTimesAndSlopesInDecibelsAndFollowTheAlgorithm)
{
    const std::map<int, float> settings = {
        { decay + reverb::lowCutEnable, 1.0f },      { decay + reverb::lowCutFrequency, 60.0f },
        { decay + reverb::lowCutSlope, 50.0f },      { decay + reverb::lowShelfEnable, 1.0f },
        { decay + reverb::lowShelfFrequency, 300.0f }, { decay + reverb::lowShelfLevel, 50.0f },
        { decay + reverb::lowShelfSlope, 75.0f },    { decay + reverb::peakEnable, 1.0f },
        { decay + reverb::peakFrequency, 2000.0f },  { decay + reverb::peakLevel, 200.0f },
        { decay + reverb::peakBandWidth, 1.5f },     { decay + reverb::peakSlope, 25.0f },
        { decay + reverb::highShelfEnable, 0.0f },   { decay + reverb::highShelfFrequency, 6000.0f },
        { decay + reverb::highShelfLevel, 100.0f },  { decay + reverb::highShelfSlope, 99.0f },
        { decay + reverb::highCutEnable, 1.0f },     { decay + reverb::highCutFrequency, 9000.0f },
        { decay + reverb::highCutSlope, 50.0f },
    };
    for (const auto& [id, v] : settings)
        setFromElsewhere(id, v);

    struct Expected
    {
        int type;
        float frequency, gain, bandwidth, slope;
        bool fixedSlope;
    };
    // 50 % of the reverb time is -6.02 dB, 200 % +6.02 dB; 25, 50, 75 and 99 %/oct. are 2.50, 6.02, 12.04 and
    // 40 dB/oct.
    const Expected zozizOriz[] = {
        { BandType::highPass, 60.0f, 0.0f, 1.0f, 6.0206f, false },
        { BandType::lowShelf, 300.0f, -6.0206f, 1.0f, 12.0412f, false },
        { BandType::peak, 2000.0f, 6.0206f, 1.5f, 2.4988f, false },
        { BandType::none, 6000.0f, 0.0f, 1.0f, 40.0f, false },
        { BandType::lowPass, 9000.0f, 0.0f, 1.0f, 6.0206f, false },
    };
    // Razare Ziva keeps the shelves only, at a fixed 18 dB/oct.
    const Expected razareZiva[] = {
        { BandType::none, 60.0f, 0.0f, 1.0f, 6.0206f, false },
        { BandType::lowShelf, 300.0f, -6.0206f, 1.0f, 18.0f, true },
        { BandType::none, 2000.0f, 6.0206f, 1.5f, 2.4988f, false },
        { BandType::none, 6000.0f, 0.0f, 1.0f, 18.0f, true },
        { BandType::none, 9000.0f, 0.0f, 1.0f, 6.0206f, false },
    };

    for (const auto& [algorithm, expected] : { std::pair<float, const Expected*>(0.0f, zozizOriz), { 1.0f, razareZiva } })
    {
        SCOPED_TRACE(algorithm);
        // Set from elsewhere, so the decay editor must rebuild its bands for the algorithm without
        // any edit.
        setFromElsewhere(reverb::algorithm, algorithm);
        for (int band = 0; band < 5; ++band)
        {
            SCOPED_TRACE(band);
            const auto& e = expected[band];
            const auto shown = decayEditor().getBand(band);
            EXPECT_EQ(shown.type, e.type);
            EXPECT_FLOAT_EQ(shown.frequency, e.frequency);
            EXPECT_NEAR(shown.gain, e.gain, 1e-3);
            EXPECT_FLOAT_EQ(shown.bandwidth, e.bandwidth);
            EXPECT_NEAR(shown.slope, e.slope, 1e-3);
            EXPECT_EQ(shown.fixedSlope, e.fixedSlope);
            EXPECT_EQ(shown.colour, hue(0.2f * static_cast<float>(band)));
        }
    }
}

TEST_F(TamberlynUITest, BandEditsAreLimitedToTheParametersAndWrittenBack)
{
    struct Case
    {
        const char* what;
        bool decayEditor;
        int band;
        std::function<void(Band&)> edit;
        int id;                 // the parameter that takes the edit
        float stored;           // what it holds afterwards
        std::function<float(const Band&)> field;
        float writtenBack;      // what the editor is handed back in that field
    };
    // The written-back field is what the band holds after the call. A decay gain of 8 dB would be
    // about 251 %, is clamped to 200 %, and comes back as 6.02 dB. A slope of 60 dB/oct stops at
    // 99 %/oct, which is 40 dB/oct.
    const Case cases[] = {
        { "frequency above the top", false, 2, [](Band& b) { b.frequency = 30000.0f; }, eq + reverb::peakFrequency,
          20000.0f, [](const Band& b) { return b.frequency; }, 20000.0f },
        { "frequency below the bottom", true, 1, [](Band& b) { b.frequency = 12.0f; },
          decay + reverb::lowShelfFrequency, 20.0f, [](const Band& b) { return b.frequency; }, 20.0f },
        { "gain below the bottom", false, 1, [](Band& b) { b.gain = -20.0f; }, eq + reverb::lowShelfLevel, -12.0f,
          [](const Band& b) { return b.gain; }, -12.0f },
        { "bandwidth above the top", false, 2, [](Band& b) { b.bandwidth = 10.0f; }, eq + reverb::peakBandWidth, 8.0f,
          [](const Band& b) { return b.bandwidth; }, 8.0f },
        { "slope above the top", false, 4, [](Band& b) { b.slope = 100.0f; }, eq + reverb::highCutSlope, 48.0f,
          [](const Band& b) { return b.slope; }, 48.0f },
        { "a switched-off band still maps", false, 0, [](Band& b) { b.frequency = 100.0f; },
          eq + reverb::lowCutFrequency, 100.0f, [](const Band& b) { return b.frequency; }, 100.0f },
        { "decay time above 200 %", true, 1, [](Band& b) { b.gain = 8.0f; }, decay + reverb::lowShelfLevel, 200.0f,
          [](const Band& b) { return b.gain; }, 6.0206f },
        { "decay time of -6.02 dB", true, 2, [](Band& b) { b.gain = -6.0206f; }, decay + reverb::peakLevel, 50.0f,
          [](const Band& b) { return b.gain; }, -6.0206f },
        { "decay slope of 12.04 dB/oct.", true, 3, [](Band& b) { b.slope = 12.0412f; },
          decay + reverb::highShelfSlope, 75.0f, [](const Band& b) { return b.slope; }, 12.0412f },
        { "decay slope above 99 %/oct.", true, 0, [](Band& b) { b.slope = 60.0f; }, decay + reverb::lowCutSlope,
          99.0f, [](const Band& b) { return b.slope; }, 40.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EqualizerCurveEditor& editorOfBand = c.decayEditor ? decayEditor() : equalizer();
        Band band = editorOfBand.getBand(c.band);
        c.edit(band);
        // The band is passed by reference: the editor clamps it to what the parameter stored and
        // hands the result back in it.
        editor->bandDefinitionChanged(&editorOfBand, c.band, band);
        // The tolerance covers the round trip through decibels and percent.
        EXPECT_NEAR(value(c.id), c.stored, 1e-2);
        EXPECT_NEAR(c.field(band), c.writtenBack, 1e-3);
    }

    // A band of another editor, or beyond the five, sets nothing.
    ParameterRecorder recorder(processor);
    // An editor the UI does not own, and band index 5 beyond the five bands, are both ignored, so
    // the recorder stays empty.
    EqualizerCurveEditor stranger;
    Band band;
    band.frequency = 500.0f;
    editor->bandDefinitionChanged(&stranger, 2, band);
    editor->bandDefinitionChanged(&equalizer(), 5, band);
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(TamberlynUITest, AFixedSlopeNeverReachesTheSlopeParameter)
{
    setFromElsewhere(reverb::algorithm, 1.0f);
    setFromElsewhere(decay + reverb::lowShelfEnable, 1.0f);
    Band band = decayEditor().getBand(1);
    ASSERT_TRUE(band.fixedSlope);

    band.frequency = 400.0f;
    // The frequency is written, but the slope parameter keeps 50 and the band keeps the fixed 18
    // dB/oct.
    editor->bandDefinitionChanged(&decayEditor(), 1, band);
    EXPECT_EQ(value(decay + reverb::lowShelfFrequency), 400.0f);
    EXPECT_EQ(value(decay + reverb::lowShelfSlope), 50.0f);
    EXPECT_EQ(band.slope, 18.0f);
}

TEST_F(TamberlynUITest, ADragIsOneUndoStepInsideGesturesAndStopsAtTheParametersLimit)
{
    // At 96 kHz the equaliser reaches 48 kHz, beyond what its frequency parameters take.
    processor.setFormat(stereo(96000.0), stereo(96000.0));
    // Makes the editor take up the new sample rate, which widens the equaliser's range up to 48
    // kHz.
    editor->updateParameterControls();
    auto& plot = equalizer();
    ASSERT_EQ(equalizer().getBand(4).type, BandType::lowPass); // the high cut is on by default

    const auto depth = processor.getUndoDepth();
    ParameterRecorder recorder(processor);
    SyntheticMouse mouse(plot);
    const auto start = pixelOf(plot, 4);
    mouse.press(start);
    mouse.drag(start + juce::Point<int>(10, 0));
    // Dragging 40 px past the right edge asks for a frequency above the parameter's 20 kHz top, so
    // it must stop there.
    mouse.drag({ plot.getWidth() + 40, start.y });
    mouse.release({ plot.getWidth() + 40, start.y });

    // Press to release is one undo step, however many drag events it takes.
    EXPECT_EQ(processor.getUndoDepth(), depth + 1);
    EXPECT_EQ(value(eq + reverb::highCutFrequency), 20000.0f);
    EXPECT_FLOAT_EQ(plot.getBand(4).frequency, 20000.0f);
    ASSERT_GE(recorder.log.size(), 5u);
    // Two parameters are bracketed together: both gestures begin before any value is sent and end
    // in the same order after the last value.
    EXPECT_EQ(std::vector<std::string>(recorder.log.begin(), recorder.log.begin() + 2),
              (std::vector<std::string>{ "begin 54", "begin 55" }));
    EXPECT_EQ(std::vector<std::string>(recorder.log.end() - 2, recorder.log.end()),
              (std::vector<std::string>{ "end 54", "end 55" }));

    // The change comes back and moves nothing.
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ(plot.getBand(4).frequency, 20000.0f);

    // The wheel edits the active band inside gestures of its own, without an undo step.
    recorder.log.clear();
    const float slope = value(eq + reverb::highCutSlope);
    mouse.wheel(start, 0.0f, 1.0f);
    // One wheel step of 1.0 moves the high-cut slope by 6 dB/oct and adds no undo step.
    EXPECT_EQ(value(eq + reverb::highCutSlope), slope + 6.0f);
    EXPECT_EQ(processor.getUndoDepth(), depth + 1);
    EXPECT_EQ(recorder.log.front(), "begin 54");
    EXPECT_EQ(recorder.log.back(), "end 55");
}

TEST_F(TamberlynUITest, DoubleClickingABandHandleResetsTheBandButNotItsSwitch)
{
    const std::map<int, float> peak = { { eq + reverb::peakEnable, 1.0f },
                                        { eq + reverb::peakFrequency, 800.0f },
                                        { eq + reverb::peakLevel, 6.0f },
                                        { eq + reverb::peakBandWidth, 2.5f },
                                        { eq + reverb::peakSlope, 24.0f } };
    for (const auto& [id, v] : peak)
        setFromElsewhere(id, v);

    SyntheticMouse equalizerMouse(equalizer());
    // A single click first selects the band, then the double-click resets it.
    equalizerMouse.click(pixelOf(equalizer(), 2));
    equalizerMouse.doubleClick(pixelOf(equalizer(), 2));

    EXPECT_EQ(value(eq + reverb::peakEnable), 1.0f);
    // The peak returns to its defaults, 2000 Hz, 0 dB, 1 oct. and 12 dB/oct, while its switch
    // stays on.
    EXPECT_EQ(value(eq + reverb::peakFrequency), 2000.0f);
    EXPECT_EQ(value(eq + reverb::peakLevel), 0.0f);
    EXPECT_EQ(value(eq + reverb::peakBandWidth), 1.0f);
    EXPECT_EQ(value(eq + reverb::peakSlope), 12.0f);
    // The equaliser draws the reset band at once.
    EXPECT_EQ(equalizer().getBand(2).frequency, 2000.0f);
    EXPECT_EQ(equalizer().getBand(2).gain, 0.0f);

    // The decay editor follows when the changes come back.
    setFromElsewhere(decay + reverb::lowShelfEnable, 1.0f);
    setFromElsewhere(decay + reverb::lowShelfFrequency, 500.0f);
    setFromElsewhere(decay + reverb::lowShelfLevel, 150.0f);
    SyntheticMouse decayMouse(decayEditor());
    decayMouse.click(pixelOf(decayEditor(), 1));
    decayMouse.doubleClick(pixelOf(decayEditor(), 1));
    EXPECT_EQ(value(decay + reverb::lowShelfFrequency), 200.0f);
    EXPECT_EQ(value(decay + reverb::lowShelfLevel), 100.0f);
    EXPECT_EQ(value(decay + reverb::lowShelfEnable), 1.0f);
    // Unlike the equaliser, the decay editor still shows the old 500 Hz until the parameter
    // changes come back through the queue.
    EXPECT_EQ(decayEditor().getBand(1).frequency, 500.0f);
    dispatchPendingMessages();
    EXPECT_EQ(decayEditor().getBand(1).frequency, 200.0f);
}

TEST(TamberlynUIDecayEditor, TheCursorTextShowsDecayTimesAndSlopesInPercent)
{
    // A plain test without the fixture, so it has to start the GUI framework itself.
    juce::ScopedJuceInitialiser_GUI gui;
    Inspectable<TamberlynUI::ReverbTimeEditor> plot;
    plot.setSize(420, 197);
    plot.setFrequencyRange({ 20.0f, 24000.0f });
    // The gain range of ±6.0206 dB is 50 % to 200 % of the reverb time.
    plot.setGainRange({ -6.0206f, 6.0206f });

    Band lowCut;
    lowCut.type = BandType::highPass;
    lowCut.frequency = 100.0f;
    Band lowShelf;
    lowShelf.type = BandType::lowShelf;
    lowShelf.frequency = 500.0f;
    lowShelf.slope = 6.0206f;
    Band peak;
    peak.type = BandType::peak;
    peak.frequency = 4000.0f;
    peak.gain = 3.0f;
    peak.bandwidth = 1.5f;
    plot.setBand(0, lowCut, false);
    plot.setBand(1, lowShelf, false);
    plot.setBand(2, peak, false);

    SyntheticMouse mouse(plot);
    mouse.press(plot.pixelOf(1));
    // The low shelf has gain 0 dB, which is 100 % of the reverb time.
    EXPECT_EQ(plot.cursorInfo, plot.getFrequencyInfo(500.0f) + ", 100.0%");
    mouse.release(plot.pixelOf(1));
    mouse.press(plot.pixelOf(EqualizerCurveEditor::upperSlopeHandleId));
    // A slope of 6.0206 dB/oct is -20 * log10(0.5), shown as 50 %/oct.
    EXPECT_EQ(plot.cursorInfo, "50.0 %/oct.");
    mouse.release(plot.pixelOf(EqualizerCurveEditor::upperSlopeHandleId));

    mouse.press(plot.pixelOf(2));
    // A peak of 3 dB is 10^(3/20) = 1.4125 times the reverb time, shown as 141.3 %.
    EXPECT_EQ(plot.cursorInfo, plot.getFrequencyInfo(4000.0f) + ", 141.3%");
    mouse.release(plot.pixelOf(2));
    mouse.press(plot.pixelOf(EqualizerCurveEditor::lowerBandwidthHandleId));
    EXPECT_EQ(plot.cursorInfo, "1.50 oct.");
    mouse.release(plot.pixelOf(EqualizerCurveEditor::lowerBandwidthHandleId));

    // A cut has no decay time to show.
    mouse.press(plot.pixelOf(0));
    EXPECT_EQ(plot.cursorInfo, plot.getFrequencyInfo(100.0f));
}
