// The picture of the basic editor's button that leads to the full version: a seal.

#include "ui/editors/TamberlynBasicUI.h"

#include <cmath>

namespace
{
// The seal is laid out on a square of this edge and scaled to the size asked for.
constexpr float layoutSize = 96.0f;

const juce::Colour gold(0xffeeac18);
const juce::Colour lightGold(0xfff7cf5e);
const juce::Colour deepGold(0xffb97a08);
const juce::Colour rimShade(0xff6e4700);
const juce::Colour face(0xff262830);
const juce::Colour faceLight(0xff363944);
const juce::Colour paleText(0xfffff3d6);
const juce::Colour greyText(0xffc3c6cc);

void drawCentredText(juce::Graphics& g, const juce::String& text, float centreY, float height, bool bold,
                     float extraKerning, juce::Colour colour)
{
    g.setColour(colour);
    g.setFont(juce::Font(height, bold ? juce::Font::bold : juce::Font::plain).withExtraKerningFactor(extraKerning));
    g.drawText(text, juce::Rectangle<float>(0.0f, centreY - height, layoutSize, 2.0f * height),
               juce::Justification::centred, false);
}
} // namespace

juce::Image TamberlynBasicUI::createUpgradePicture(int size)
{
    juce::Image picture(juce::Image::ARGB, size, size, true);
    juce::Graphics g(picture);
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(size) / layoutSize));

    const juce::Point<float> centre(48.0f, 47.0f);

    // The serrated rim, lit from above, on a soft shadow.
    juce::Path rim;
    rim.addStar(centre, 30, 40.5f, 44.0f);
    juce::DropShadow(juce::Colour(0x70000000), 5, { 0, 2 }).drawForPath(g, rim);
    g.setGradientFill(juce::ColourGradient(lightGold, centre.x, centre.y - 44.0f, deepGold, centre.x,
                                           centre.y + 44.0f, false));
    g.fillPath(rim);
    g.setColour(rimShade.withAlpha(0.8f));
    g.strokePath(rim, juce::PathStrokeType(0.8f));

    // The dark face with a fine gold ring inside it.
    const auto faceArea = juce::Rectangle<float>(71.0f, 71.0f).withCentre(centre);
    g.setGradientFill(juce::ColourGradient(faceLight, centre.x, faceArea.getY(), face, centre.x,
                                           faceArea.getBottom(), false));
    g.fillEllipse(faceArea);
    g.setColour(rimShade);
    g.drawEllipse(faceArea, 1.0f);
    g.setColour(gold);
    g.drawEllipse(faceArea.reduced(3.0f), 1.2f);

    // An arrow pointing up: the way to the full version.
    juce::Path arrow;
    arrow.startNewSubPath(centre.x - 6.0f, 25.5f);
    arrow.lineTo(centre.x, 19.5f);
    arrow.lineTo(centre.x + 6.0f, 25.5f);
    g.setColour(gold);
    g.strokePath(arrow, juce::PathStrokeType(2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    drawCentredText(g, "FULL", 38.0f, 17.0f, true, 0.06f, paleText);
    drawCentredText(g, "VERSION", 52.5f, 10.0f, true, 0.12f, gold);

    g.setColour(gold.withAlpha(0.5f));
    g.fillRect(juce::Rectangle<float>(34.0f, 0.8f).withCentre({ centre.x, 60.0f }));

    drawCentredText(g, "Tamberlyn 2", 67.0f, 9.5f, false, 0.02f, greyText);
    return picture;
}
