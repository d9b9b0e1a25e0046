// The equaliser editor's optional keyboard strip: a piano along the bottom edge that marks the active band's
// nearest note and, when pressed, tunes the band to the note under the pointer.

#include "ui/widgets/EqualizerCurveEditor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int stripHeight = 22;
// Presses in the bottom pixels go to the strip.
constexpr int stripHitHeight = 24;
} // namespace

void EqualizerCurveEditor::paint(juce::Graphics& g)
{
    CurveEditor::paint(g);
    if (showKeyboard)
        paintKeyboard(g);
}

void EqualizerCurveEditor::paintKeyboard(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const juce::Rectangle<float> strip(2.0f, static_cast<float>(height - stripHeight - 1),
                                       static_cast<float>(width - 4), static_cast<float>(stripHeight));
    g.setColour(findColour(backgroundColourId));
    g.fillRect(strip);

    const auto px = [&](float frequency) { return toX(frequency) * static_cast<float>(width); };
    const auto nearestNote = [&](float frequency) { return juce::roundToInt(12.0f * std::log2(frequency / referencePitch)); };

    // Note indices count semitones from A0 (index 48 is A4).
    int markedNote = std::numeric_limits<int>::min();
    juce::Colour markerColour;
    if (hasActiveBand())
    {
        const BandDefinition band = bands[activeBand];
        const float semitones = 12.0f * std::log2(band.frequency / referencePitch);
        if (std::isfinite(semitones))
        {
            markedNote = juce::roundToInt(semitones + 48.0f);
            markerColour = band.colour;
        }
    }

    juce::RectangleList<float> whiteKeys;
    juce::RectangleList<float> blackKeys;
    juce::Point<float> marker;
    bool hasMarker = false;

    const int firstOctave = (nearestNote(frequencyRange.getStart()) + 37) / 12;
    const int endOctave = (nearestNote(frequencyRange.getEnd()) + 59) / 12;
    const float whiteKeyRatio = std::pow(2.0f, 1.0f / 7.0f);
    for (int octave = firstOctave; octave < endOctave; ++octave)
    {
        int note = 12 * octave;
        // The first white key, an A, starts half a white key below its note.
        float start = referencePitch * std::pow(2.0f, static_cast<float>(octave - 4)) / std::pow(2.0f, 1.0f / 14.0f);
        for (int key = 0; key < 7; ++key)
        {
            const float xs = px(start);
            const float xe = px(start * whiteKeyRatio);
            const float k = xe - xs;
            whiteKeys.add(juce::Rectangle<float>(xs + 0.5f, strip.getY() + 0.5f, std::max(k - 1.0f, 0.0f),
                                                 std::max(strip.getHeight() - 1.0f, 0.0f))
                              .getIntersection(strip));
            if (note == markedNote)
            {
                marker = { xs + k / 2.0f, strip.getBottom() - 4.0f };
                hasMarker = true;
            }
            ++note;

            // B-C and E-F have no black key between them.
            if (key != 1 && key != 4)
            {
                const juce::Rectangle<float> black(xs + 0.75f * k, strip.getY(), 0.5f * k, strip.getHeight() / 2.0f);
                blackKeys.add(black.getIntersection(strip));
                if (note == markedNote)
                {
                    marker = { black.getCentreX(), strip.getY() + strip.getHeight() / 2.0f - 4.0f };
                    hasMarker = true;
                }
                ++note;
            }
            start *= whiteKeyRatio;
        }
    }

    g.setColour(juce::Colours::white);
    g.fillRectList(whiteKeys);
    g.setColour(juce::Colours::black);
    g.fillRectList(blackKeys);
    if (hasMarker)
    {
        g.setColour(markerColour);
        g.fillEllipse(juce::Rectangle<float>(4.0f, 4.0f).withCentre(marker));
    }
}

void EqualizerCurveEditor::pressKeyboard(const juce::MouseEvent& event)
{
    if (! hasActiveBand())
        return;

    // The band moves to the nearest equal-tempered note; the owner stores it.
    const float frequency = toFrequency(static_cast<float>(event.x) / static_cast<float>(getWidth()));
    const int note = juce::roundToInt(12.0f * std::log2(frequency / referencePitch) + 48.0f);
    BandDefinition band = bands[activeBand];
    band.frequency = referencePitch * std::pow(2.0f, static_cast<float>(note) / 12.0f - 4.0f);
    sendBandDefinitionChanged(activeBand, band);
}
