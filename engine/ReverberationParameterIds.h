#pragma once

// Parameter ids of the reverb engine. The engine, both late reverbs and the early reflections address
// every parameter they share by these numbers, and presets and stored state carry them.
namespace zolt::audio::reverb_parameters
{

enum Id : int
{
    dryLevel = 0,
    dryMute = 1,
    reverbLevel = 2,
    reverbMute = 3,
    earlyReflectionsBoost = 4,
    earlyReflectionsMute = 5,
    algorithm = 6,
    earlyReflectionsType = 7,
    reverbTime = 8,
    freeze = 9,
    roomSize = 10,
    preDelay = 11,
    spread = 12,
    dispersion = 13,
    swirl = 14,
    bloom = 15,
    modulationRate = 16,
    modulationDepth = 17,

    // First ids of the three five-band families (fields in BandField order).
    decayBands = 18,
    outputEqualizer = 37,
    inputEqualizer = 56,

    // First ids of the three panning groups (fields in PanningField order).
    dryPanning = 75,
    reverbPanning = 81,
    earlyReflectionsPanning = 87
};

// Offsets of the fields of one five-band family from the family's first id.
enum BandField : int
{
    lowCutEnable = 0,
    lowCutFrequency,
    lowCutSlope,
    lowShelfEnable,
    lowShelfFrequency,
    lowShelfLevel,
    lowShelfSlope,
    peakEnable,
    peakFrequency,
    peakLevel,
    peakBandWidth,
    peakSlope,
    highShelfEnable,
    highShelfFrequency,
    highShelfLevel,
    highShelfSlope,
    highCutEnable,
    highCutFrequency,
    highCutSlope,
    numBandFields
};

// Offsets of the fields of one panning group from the group's first id; axes are 0 x, 1 y, 2 z.
enum PanningField : int
{
    leftRightPan = 0,
    backFrontPan,
    bottomTopPan,
    leftRightDivergence,
    backFrontDivergence,
    bottomTopDivergence,
    numPanningFields
};

// Number of parameters of the reduced (ids 0 to 55) and of the full set (ids 0 to 92).
constexpr int reducedSetSize = 56;
constexpr int fullSetSize = 93;

} // namespace zolt::audio::reverb_parameters
