#include "ui/widgets/BaseTheme.h"

void BaseTheme::paintBackground(juce::Graphics&, int, int) {}

void BaseTheme::paintHeaderBackground(juce::Graphics&, int, int, int, const juce::String&, const juce::String&,
                                      juce::Colour)
{
}

juce::Colour BaseTheme::getShadowColour()
{
    return juce::Colours::transparentBlack;
}

float BaseTheme::getFontScaling()
{
    return 1.0f;
}
