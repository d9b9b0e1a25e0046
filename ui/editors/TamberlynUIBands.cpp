// The full editor's two curve editors: bands built from the parameters, band edits sent to them inside
// gestures, band resets, and the decay editor's grid and cursor text.

#include "ui/editors/TamberlynUI.h"

#include "engine/ReverberationParameterIds.h"
#include "foundation/Localization.h"
#include "foundation/signals/MathEx.h"
#include "product/TamberlynProcessor.h"
#include "ui/editors/ParameterGesture.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace ids = zolt::audio::reverb_parameters;
using BandDefinition = EqualizerCurveEditor::BandDefinition;
using BandType = EqualizerCurveEditor::BandType;
using zolt::MathEx;

constexpr int bandCount = 5;
constexpr int noField = -1;

// Each band of both editors: its parameters as offsets from the first id of the editor's five bands, the type it
// has when switched on and the hue of its colour. Band 0 is the low cut, then low shelf, peak, high shelf, high cut.
struct BandLayout
{
    int enable;
    int frequency;
    int gain;
    int bandwidth;
    int slope;
    int type;
    float hue;
};

constexpr BandLayout bandLayouts[bandCount] = {
    { ids::lowCutEnable, ids::lowCutFrequency, noField, noField, ids::lowCutSlope, BandType::highPass, 0.0f },
    { ids::lowShelfEnable, ids::lowShelfFrequency, ids::lowShelfLevel, noField, ids::lowShelfSlope,
      BandType::lowShelf, 0.2f },
    { ids::peakEnable, ids::peakFrequency, ids::peakLevel, ids::peakBandWidth, ids::peakSlope, BandType::peak, 0.4f },
    { ids::highShelfEnable, ids::highShelfFrequency, ids::highShelfLevel, noField, ids::highShelfSlope,
      BandType::highShelf, 0.6f },
    { ids::highCutEnable, ids::highCutFrequency, noField, noField, ids::highCutSlope, BandType::lowPass, 0.8f },
};

// The band's parameters without its switch: what a reset restores and a gesture covers.
std::vector<int> getBandParameters(int firstId, int band)
{
    const BandLayout& layout = bandLayouts[band];
    std::vector<int> parameters;
    for (const int field : { layout.frequency, layout.gain, layout.bandwidth, layout.slope })
        if (field != noField)
            parameters.push_back(firstId + field);
    return parameters;
}

bool isBand(int band)
{
    return band >= 0 && band < bandCount;
}

// The decay parameters are in percent of the reverb time and percent per octave; the decay editor draws dB.
float decayTimeToGain(float percent)
{
    return MathEx::toDecibel(percent / 100.0f);
}

float gainToDecayTime(float gain)
{
    return 100.0f * MathEx::fromDecibel(gain);
}

float decaySlopeToSlope(float percentPerOctave)
{
    return -MathEx::toDecibel(1.0f - percentPerOctave / 100.0f);
}

float slopeToDecaySlope(float slope)
{
    return 100.0f * (1.0f - MathEx::fromDecibel(-slope));
}

// Razare Ziva shapes its decay with the two shelves only, at this slope.
constexpr float fixedDecayShelfSlope = 18.0f;

juce::String formatTranslated(const char* format, float value)
{
    return juce::String::formatted(juce::String(zolt::localization::translateFormat(format)), value);
}
} // namespace

int TamberlynUI::getFirstBandParameter(const CurveEditor* editor) const
{
    if (editor == equalizerEditor.get())
        return ids::outputEqualizer;
    if (editor == reverbTimeEditor.get())
        return ids::decayBands;
    return -1;
}

void TamberlynUI::updateEqualizerBands()
{
    const auto value = [this](int offset) { return processor->getParameterValue(ids::outputEqualizer + offset); };
    for (int band = 0; band < bandCount; ++band)
    {
        const BandLayout& layout = bandLayouts[band];
        BandDefinition definition;
        definition.type = value(layout.enable) > 0.5f ? layout.type : BandType::none;
        definition.frequency = value(layout.frequency);
        if (layout.gain != noField)
            definition.gain = value(layout.gain);
        if (layout.bandwidth != noField)
            definition.bandwidth = value(layout.bandwidth);
        definition.slope = value(layout.slope);
        definition.colour = juce::Colour::fromHSV(layout.hue, 1.0f, 1.0f, 1.0f);
        // A refresh shows the parameters: the editor tells nobody, so nothing is sent back.
        equalizerEditor->setBand(band, definition, false);
    }
    equalizerEditor->repaint();
}

void TamberlynUI::updateReverbTimeBands()
{
    const auto value = [this](int offset) { return processor->getParameterValue(ids::decayBands + offset); };
    const bool zozizOriz = std::lround(processor->getParameterValue(ids::algorithm)) == 0;
    for (int band = 0; band < bandCount; ++band)
    {
        const BandLayout& layout = bandLayouts[band];
        const bool shelf = layout.type == BandType::lowShelf || layout.type == BandType::highShelf;
        BandDefinition definition;
        definition.type = (shelf || zozizOriz) && value(layout.enable) > 0.5f ? layout.type : BandType::none;
        definition.frequency = value(layout.frequency);
        if (layout.gain != noField)
            definition.gain = decayTimeToGain(value(layout.gain));
        if (layout.bandwidth != noField)
            definition.bandwidth = value(layout.bandwidth);
        if (zozizOriz || !shelf)
        {
            definition.slope = decaySlopeToSlope(value(layout.slope));
        }
        else
        {
            definition.slope = fixedDecayShelfSlope;
            definition.fixedSlope = true;
        }
        definition.colour = juce::Colour::fromHSV(layout.hue, 1.0f, 1.0f, 1.0f);
        // A refresh shows the parameters: the editor tells nobody, so nothing is sent back. The fixed slope of
        // Razare Ziva's shelves in particular never reaches the slope parameters, which keep Zoziz Oriz's values.
        reverbTimeEditor->setBand(band, definition, false);
    }
    reverbTimeEditor->repaint();
}

void TamberlynUI::updateReverbTimeHandles()
{
    const float minimum = frequencyRange.getStart();
    const float maximum = frequencyRange.getEnd();

    // 20, 30, ... 100, 200, ... 1000, 2000, ... Hz below the top of the range.
    std::vector<float> vertical;
    if (maximum > 20.0f)
    {
        float frequency = 20.0f;
        float step = 10.0f;
        do
        {
            vertical.push_back(std::log10(frequency / minimum) / std::log10(maximum / minimum));
            if (frequency >= 10.0f * step)
                step *= 10.0f;
            frequency += step;
        } while (frequency < maximum);
    }

    // 50, 60, ... 190 % on a logarithmic scale from 50 to 200 %.
    std::vector<float> horizontal;
    for (int percent = 50; percent < 200; percent += 10)
        horizontal.push_back((std::log(static_cast<float>(percent)) - 3.912023f) / 1.3862944f);

    reverbTimeEditor->setGridPositions(horizontal, vertical);
    reverbTimeEditor->repaint();
}

void TamberlynUI::bandDefinitionChanged(EqualizerCurveEditor* editor, int band, BandDefinition& definition)
{
    const int firstId = getFirstBandParameter(editor);
    if (firstId < 0 || !isBand(band))
        return;

    const bool decay = editor == reverbTimeEditor.get();
    const BandLayout& layout = bandLayouts[band];

    // Sends the value, limited to the parameter's range, and gives back what it sent.
    const auto send = [this, firstId](int field, float value)
    {
        const int id = firstId + field;
        float minimum = 0.0f;
        float maximum = 0.0f;
        processor->getParameterRange(id, minimum, maximum);
        value = !(value >= minimum) ? minimum : std::min(value, maximum);
        processor->setParameterValue(id, value, nullptr, true);
        return value;
    };

    // The switch is never sent from here: bands go on and off through their buttons only.
    definition.frequency = send(layout.frequency, definition.frequency);
    if (layout.gain != noField)
        definition.gain = decay ? decayTimeToGain(send(layout.gain, gainToDecayTime(definition.gain)))
                                : send(layout.gain, definition.gain);
    if (layout.bandwidth != noField)
        definition.bandwidth = send(layout.bandwidth, definition.bandwidth);
    // A fixed slope is the algorithm's, not the parameter's: it stays out of the parameter.
    if (!definition.fixedSlope)
        definition.slope = decay ? decaySlopeToSlope(send(layout.slope, slopeToDecaySlope(definition.slope)))
                                 : send(layout.slope, definition.slope);
}

void TamberlynUI::resetBand(EqualizerCurveEditor* editor, int band)
{
    const int firstId = getFirstBandParameter(editor);
    if (firstId < 0)
        return;

    if (isBand(band))
        for (const int id : getBandParameters(firstId, band))
            processor->resetParameterValue(id);
    // The decay editor follows when the changes come back.
    updateEqualizerBands();
}

void TamberlynUI::setBandGestures(const CurveEditor* editor, int band, bool open)
{
    const int firstId = getFirstBandParameter(editor);
    if (firstId < 0 || !isBand(band))
        return;

    for (const int id : getBandParameters(firstId, band))
    {
        if (open)
            zolt::audio::beginParameterGesture(*processor, id);
        else
            zolt::audio::endParameterGesture(*processor, id);
    }
}

void TamberlynUI::handleDragStarted(CurveEditor* editor, int, CurveEditor::Handle&)
{
    // A press on any handle of a band is one undo step, however long the drag.
    reverbProcessor->storeUndoState();
    if (auto* bands = dynamic_cast<EqualizerCurveEditor*>(editor))
        setBandGestures(editor, bands->getActiveBand(), true);
}

void TamberlynUI::handleDragEnded(CurveEditor* editor, int, CurveEditor::Handle&)
{
    if (auto* bands = dynamic_cast<EqualizerCurveEditor*>(editor))
        setBandGestures(editor, bands->getActiveBand(), false);
}

void TamberlynUI::bandGestureChange(bool starting, EqualizerCurveEditor* editor, int band)
{
    setBandGestures(editor, band, starting);
}

void TamberlynUI::ReverbTimeEditor::updateCursorText()
{
    if (activeBand < 0)
    {
        setCursorInfo({});
        return;
    }

    const BandDefinition band = getBand(activeBand);
    juce::String text;
    if (focusedHandle == activeBand)
    {
        if (band.type >= BandType::lowShelf && band.type <= BandType::tilt)
        {
            text = getFrequencyInfo(band.frequency);
            if (band.type != BandType::highPass && band.type != BandType::lowPass)
                text << juce::String::formatted(", %.1f%%", gainToDecayTime(band.gain));
        }
    }
    else if (focusedHandle == lowerBandwidthHandleId || focusedHandle == upperBandwidthHandleId)
    {
        text = formatTranslated("%.2f oct.", band.bandwidth);
    }
    else if (focusedHandle == lowerSlopeHandleId || focusedHandle == upperSlopeHandleId)
    {
        text = formatTranslated("%.1f %%/oct.", slopeToDecaySlope(band.slope));
    }
    else if (focusedHandle == levelHandleId)
    {
        text = formatTranslated("%.1f%%", gainToDecayTime(band.secondLevel));
    }
    else
    {
        return;
    }
    setCursorInfo(text);
}
