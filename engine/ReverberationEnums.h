#pragma once

namespace zolt::audio
{

// The late-reverb algorithm of the engine ("Algorithm", id 0 to 1).
enum class ReverbAlgorithm : int
{
    vividHall = 0, // "Zoziz Oriz", the spectral random reverb
    legacyHall = 1 // "Razare Ziva", the feedback delay network
};

// The early-reflection pattern ("EarlyReflectionsType"); each value is the index of its pattern.
enum class EarlyReflectionsType : int
{
    room = 0,
    hallNear,
    hallMiddle,
    hallFar,
    chamber,
    monoPlate,
    stereoPlate,
    outdoor,
    digitalShort,
    digitalLong,
    tiled,
    wideShort,
    wideMedium,
    wideLong,
    reverse
};

} // namespace zolt::audio
