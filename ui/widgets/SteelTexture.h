#pragma once

#include <juce_graphics/juce_graphics.h>

// The steel theme's background: a light, cool grey brushed-metal tile with fine horizontal grain. It is made
// in code, every variation periodic across the tile, so that tiles laid side by side show no seam.
namespace SteelTexture
{
constexpr int tileSize = 350;

// The tile (tileSize square, RGB), made once and then shared through JUCE's image cache.
juce::Image getTile();
} // namespace SteelTexture
