/*
 * Builds the parameter tables once, on first use, and hands their entries out to processors by id.
 * makeFullSet fills a 93-entry vector indexed by id, with the five-band families and panning
 * groups laid out by helpers that walk the BandField and PanningField orders. makeReducedSet
 * copies that vector and blanks the input equaliser. isDefined treats an entry as present only
 * when its stored id equals its index, since a default-constructed entry holds -1. The define
 * overloads check the entry's kind before copying its fields into a parameter object.
 */
#include "engine/ReverberationParameterSet.h"

#include <array>
#include <stdexcept>

namespace zolt::audio::reverb_parameters
{
namespace
{

// These values go into ParameterDefinition::scale, where 0 means linear and 1 logarithmic.
constexpr int linear = 0;
constexpr int logarithmic = 1;

ParameterDefinition makeFloat(int id, std::string name, std::string unit, float minValue, float maxValue,
                              float defaultValue, int decimals, int scale = linear)
{
    ParameterDefinition d;
    d.id = id;
    d.kind = ParameterKind::floatValue;
    d.name = std::move(name);
    d.unit = std::move(unit);
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.defaultValue = defaultValue;
    d.decimals = decimals;
    d.scale = scale;
    return d;
}

// A switch keeps the default minimum of 0 and an empty unit, so its range is 0 to 1 and its
// default is exactly 0 or 1.
ParameterDefinition makeSwitch(int id, std::string name, bool defaultValue)
{
    ParameterDefinition d;
    d.id = id;
    d.kind = ParameterKind::switchValue;
    d.name = std::move(name);
    d.maxValue = 1.0f;
    d.defaultValue = defaultValue ? 1.0f : 0.0f;
    return d;
}

// The range runs over choice indices: two names give maxValue 1. The default is an index into the
// name list.
ParameterDefinition makeChoice(int id, ParameterKind kind, std::string name, std::vector<std::string> choices,
                               int defaultIndex)
{
    ParameterDefinition d;
    d.id = id;
    d.kind = kind;
    d.name = std::move(name);
    d.maxValue = static_cast<float>(choices.size() - 1);
    d.defaultValue = static_cast<float>(defaultIndex);
    d.choiceNames = std::move(choices);
    return d;
}

// Defaults of one band of a five-band family; fields the band lacks are ignored.
struct BandDefaults
{
    bool enabled;
    float frequency;
    float level;
    float bandWidth;
    float slope;
};

// What differs between the decay family and the two equalisers.
struct FamilyTraits
{
    int firstId;
    std::string prefix;
    std::string levelName;
    std::string levelUnit;
    float levelMin, levelMax;
    std::string slopeUnit;
    float slopeMin, slopeMax, peakSlopeMin;
    std::array<BandDefaults, 5> defaults; // Low Cut, Low Shelf, Peak, High Shelf, High Cut
};

// Writes the 19 ids of one family by advancing a running id in BandField order. Low Cut takes 3
// ids, Low Shelf 4, Peak 5 (level and bandwidth), High Shelf 4 and High Cut 3. For decayBands 18,
// Peak Frequency lands on 18 + 8 = 26. Moving a field here moves every later id of the family.
void addFamily(std::vector<ParameterDefinition>& table, const FamilyTraits& f)
{
    static const std::array<std::string, 5> bandNames { "Low Cut", "Low Shelf", "Peak", "High Shelf", "High Cut" };

    int id = f.firstId;
    for (int band = 0; band < 5; ++band)
    {
        const std::string base = f.prefix + bandNames[band] + " ";
        const BandDefaults& d = f.defaults[band];
        const bool hasLevel = band >= 1 && band <= 3;
        const bool isPeak = band == 2;

        table[id] = makeSwitch(id, base + "Enable", d.enabled);
        ++id;
        table[id] = makeFloat(id, base + "Frequency", "Hz", 20.0f, 20000.0f, d.frequency, 0, logarithmic);
        ++id;
        if (hasLevel)
        {
            table[id] = makeFloat(id, base + f.levelName, f.levelUnit, f.levelMin, f.levelMax, d.level, 1);
            ++id;
        }
        if (isPeak)
        {
            table[id] = makeFloat(id, base + "BandWidth", "oct.", 0.01f, 8.0f, d.bandWidth, 2);
            ++id;
        }
        // Only the peak band uses peakSlopeMin. For the equalisers that is 3 dB/oct., the same as
        // the other bands, while the decay peak starts at 25 %/oct. instead of 10.
        table[id] = makeFloat(id, base + "Slope", f.slopeUnit, isPeak ? f.peakSlopeMin : f.slopeMin, f.slopeMax,
                              d.slope, 1);
        ++id;
    }
}

// Pans sit at firstId + axis and divergences at firstId + 3 + axis. For reverbPanning 81, the
// Back/Front pan is 82 and its divergence 85. Pans default to centre (0 %) and divergences to 100
// %.
void addPanning(std::vector<ParameterDefinition>& table, int firstId, const std::string& prefix)
{
    static const std::array<std::string, 3> axes { "Left/Right", "Back/Front", "Bottom/Top" };
    for (int axis = 0; axis < 3; ++axis)
    {
        const int panId = firstId + leftRightPan + axis;
        const int divergenceId = firstId + leftRightDivergence + axis;
        table[panId] = makeFloat(panId, prefix + axes[axis] + " Pan", "%", -100.0f, 100.0f, 0.0f, 1);
        table[divergenceId] = makeFloat(divergenceId, prefix + axes[axis] + " Divergence", "%", 0.0f, 100.0f, 100.0f,
                                        1);
    }
}

// The vector is sized before any entry is set. Every slot that is never assigned keeps id -1 and
// counts as undefined.
std::vector<ParameterDefinition> makeFullSet()
{
    std::vector<ParameterDefinition> t(fullSetSize);

    t[dryLevel] = makeFloat(dryLevel, "Dry Level", "dB", -48.0f, 18.0f, 0.0f, 1);
    t[dryMute] = makeSwitch(dryMute, "Dry Mute", true);
    t[reverbLevel] = makeFloat(reverbLevel, "Reverb Level", "dB", -48.0f, 18.0f, 0.0f, 1);
    t[reverbMute] = makeSwitch(reverbMute, "Reverb Mute", false);
    t[earlyReflectionsBoost] = makeFloat(earlyReflectionsBoost, "ER Boost", "dB", -48.0f, 18.0f, 0.0f, 1);
    t[earlyReflectionsMute] = makeSwitch(earlyReflectionsMute, "ER Mute", false);
    // The default is the enumerator's integer value, used as a position in this name list.
    t[algorithm] = makeChoice(algorithm, ParameterKind::algorithmChoice, "Algorithm", { "Zoziz Oriz", "Razare Ziva" },
                              static_cast<int>(ReverbAlgorithm::vividHall));
    t[earlyReflectionsType] = makeChoice(
        earlyReflectionsType, ParameterKind::earlyReflectionsTypeChoice, "EarlyReflectionsType",
        { "Room", "Hall (near)", "Hall (middle)", "Hall (far)", "Chamber", "Mono plate", "Stereo plate", "Outdoor",
          "Digital 1 (short)", "Digital 2 (long)", "Tiled", "Wide (short)", "Wide (medium)", "Wide (long)", "Reverse" },
        static_cast<int>(EarlyReflectionsType::wideMedium));
    t[reverbTime] = makeFloat(reverbTime, "Reverb Time", "s", 0.1f, 32.0f, 2.0f, 1);
    t[freeze] = makeSwitch(freeze, "Freeze", false);
    t[roomSize] = makeFloat(roomSize, "Room Size", "%", 0.0f, 100.0f, 40.0f, 1);
    t[preDelay] = makeFloat(preDelay, "Pre-Delay", "ms", 0.0f, 500.0f, 0.0f, 1);
    t[spread] = makeFloat(spread, "Spread", "%", 0.0f, 150.0f, 100.0f, 1);
    t[dispersion] = makeFloat(dispersion, "Dispersion", "%", 0.0f, 100.0f, 0.0f, 1);
    t[swirl] = makeFloat(swirl, "Swirl", "%", -100.0f, 100.0f, 0.0f, 1);
    t[bloom] = makeFloat(bloom, "Bloom", "%", 25.0f, 200.0f, 100.0f, 1);
    t[modulationRate] = makeFloat(modulationRate, "Modulation Rate", "Hz", 0.1f, 5.0f, 1.0f, 1);
    t[modulationDepth] = makeFloat(modulationDepth, "Modulation Depth", "%", 0.0f, 100.0f, 0.0f, 1);

    // In the decay family, Level fields are named "Time" and hold a percentage from 50 to 200. The
    // High Cut band is the only one enabled by default.
    addFamily(t, { decayBands,
                   "Decay ",
                   "Time",
                   "%",
                   50.0f,
                   200.0f,
                   "%/oct.",
                   10.0f,
                   99.0f,
                   25.0f,
                   { { { false, 20.0f, 0.0f, 0.0f, 50.0f },
                       { false, 200.0f, 100.0f, 0.0f, 50.0f },
                       { false, 2000.0f, 100.0f, 1.0f, 75.0f },
                       { false, 5000.0f, 75.0f, 0.0f, 50.0f },
                       { true, 3500.0f, 0.0f, 0.0f, 50.0f } } } });

    // All equaliser gains default to 0 dB and the peak bandwidth to 1 octave.
    const std::array<BandDefaults, 5> equalizerDefaults { { { false, 20.0f, 0.0f, 0.0f, 24.0f },
                                                            { false, 200.0f, 0.0f, 0.0f, 12.0f },
                                                            { false, 2000.0f, 0.0f, 1.0f, 12.0f },
                                                            { false, 2000.0f, 0.0f, 0.0f, 12.0f },
                                                            { true, 3500.0f, 0.0f, 0.0f, 12.0f } } };
    addFamily(t,
              { outputEqualizer, "EQ ", "Gain", "dB", -12.0f, 12.0f, "dB/oct.", 3.0f, 48.0f, 3.0f, equalizerDefaults });

    // The input equaliser starts from the output equaliser's defaults. Only its High Cut is
    // switched off, so both equalisers are bypassed by default.
    std::array<BandDefaults, 5> inputDefaults = equalizerDefaults;
    inputDefaults[4].enabled = false;
    addFamily(t,
              { inputEqualizer, "In-EQ ", "Gain", "dB", -12.0f, 12.0f, "dB/oct.", 3.0f, 48.0f, 3.0f, inputDefaults });
    // The input equaliser's Low Cut Slope is shown without a decimal digit, unlike its siblings.
    t[inputEqualizer + lowCutSlope].decimals = 0;

    addPanning(t, dryPanning, "Dry ");
    addPanning(t, reverbPanning, "Reverb ");
    addPanning(t, earlyReflectionsPanning, "ER ");
    return t;
}

// The reduced form keeps all 93 slots. Only ids 56 to 74 are reset to a default entry (id -1),
// which makes isDefined false for them, while the panning ids 75 to 92 stay defined.
std::vector<ParameterDefinition> makeReducedSet(const std::vector<ParameterDefinition>& full)
{
    std::vector<ParameterDefinition> t = full;
    t[spread].name = "Stereo Spread";
    for (int id = inputEqualizer; id < inputEqualizer + numBandFields; ++id)
        t[id] = ParameterDefinition {};
    return t;
}

// Both tables are function-local statics, so they are built once, on the first call. The reduced
// table is derived from the full one, so the full one is always built first.
const std::vector<ParameterDefinition>& getTable(bool fullParameterSet)
{
    static const std::vector<ParameterDefinition> full = makeFullSet();
    static const std::vector<ParameterDefinition> reduced = makeReducedSet(full);
    return fullParameterSet ? full : reduced;
}

// getDefinition throws std::out_of_range first for an undefined id. The std::logic_error here
// fires only for a defined id whose kind differs.
const ParameterDefinition& getDefinitionOfKind(int id, bool fullParameterSet, ParameterKind kind)
{
    const ParameterDefinition& d = getDefinition(id, fullParameterSet);
    if (d.kind != kind)
        throw std::logic_error("Parameter " + std::to_string(id) + " has another type");
    return d;
}

template <typename T>
void defineChoice(TypedProcessorParameter<T>& parameter, const ParameterDefinition& d)
{
    // The stored default is a float index. It is turned into an int and then into the enum T, so
    // it must be a whole number.
    parameter.initialize(d.name, d.unit, d.choiceNames, static_cast<T>(static_cast<int>(d.defaultValue)));
}

} // namespace

int getNumOfParameters(bool fullParameterSet)
{
    // These counts come from the constants, not from the table size. The reduced count of 56
    // therefore leaves out the panning ids that isDefined still accepts.
    return fullParameterSet ? fullSetSize : reducedSetSize;
}

bool isDefined(int id, bool fullParameterSet)
{
    const auto& table = getTable(fullParameterSet);
    // The range check comes before indexing, so negative ids and ids of 93 or more return false
    // without touching the table.
    return id >= 0 && id < static_cast<int>(table.size()) && table[static_cast<size_t>(id)].id == id;
}

const ParameterDefinition& getDefinition(int id, bool fullParameterSet)
{
    if (!isDefined(id, fullParameterSet))
        throw std::out_of_range("Parameter " + std::to_string(id) + " is not defined in this parameter set");
    return getTable(fullParameterSet)[static_cast<size_t>(id)];
}

void define(TypedProcessorParameter<float>& parameter, int id, bool fullParameterSet)
{
    const ParameterDefinition& d = getDefinitionOfKind(id, fullParameterSet, ParameterKind::floatValue);
    parameter.name = d.name;
    parameter.unit = d.unit;
    parameter.minValue = d.minValue;
    parameter.maxValue = d.maxValue;
    parameter.defaultValue = d.defaultValue;
    // The current value starts at the default, so a freshly defined parameter reads its default
    // until it is set.
    parameter.value = d.defaultValue;
    parameter.decimals = d.decimals;
    parameter.scale = d.scale;
}

void define(BoolProcessorParameter& parameter, int id, bool fullParameterSet)
{
    const ParameterDefinition& d = getDefinitionOfKind(id, fullParameterSet, ParameterKind::switchValue);
    // Any nonzero stored default becomes true.
    parameter.initialize(d.name, d.unit, d.defaultValue != 0.0f);
}

void define(TypedProcessorParameter<ReverbAlgorithm>& parameter, int id, bool fullParameterSet)
{
    defineChoice(parameter, getDefinitionOfKind(id, fullParameterSet, ParameterKind::algorithmChoice));
}

void define(TypedProcessorParameter<EarlyReflectionsType>& parameter, int id, bool fullParameterSet)
{
    defineChoice(parameter, getDefinitionOfKind(id, fullParameterSet, ParameterKind::earlyReflectionsTypeChoice));
}

} // namespace zolt::audio::reverb_parameters
