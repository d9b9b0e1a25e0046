/*
 * Checks the reverb parameter definitions against a hand-written table of 93 rows. Each row is
 * compared twice: once with the raw definition from getDefinition, and once through a parameter
 * object of the matching kind that define() has set up, so names, units, ranges, defaults,
 * decimals and scale are all read back from the description that object reports. The reduced set
 * (fullSet false) is checked against the same table, with ids 56 to 74 expected to be absent and
 * only the spread name allowed to differ. Further tests cover value text, define() refusing a
 * mismatched object or an undefined id, and clamping of floats to their range.
 */
#include "engine/ReverberationParameterSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zolt::audio;
namespace rp = zolt::audio::reverb_parameters;

namespace {

// One-letter aliases keep the table rows short. expectRow treats F as the only continuous kind and
// expects every other kind to be discrete.
constexpr ParameterKind F = ParameterKind::floatValue;
constexpr ParameterKind B = ParameterKind::switchValue;
constexpr ParameterKind A = ParameterKind::algorithmChoice;
constexpr ParameterKind E = ParameterKind::earlyReflectionsTypeChoice;

// One expected definition. The field order must match the brace initialisers in fullSet;
// reordering fields would silently misassign every row.
struct Row
{
    int id;
    const char* name;
    const char* unit;
    ParameterKind kind;
    float minValue, maxValue, defaultValue;
    // Digits after the point in formatted text. For example, 1 gives "2.0 s" for Reverb Time and 0
    // gives "20 Hz" for the frequency rows.
    int decimals;
    // Compared as-is with the description's scale. It is 1 on every frequency row and 0 elsewhere.
    int scale;
};

// The full set as the engine publishes it to hosts, presets and its sub-processors.
const std::vector<Row> fullSet = {
    {0, "Dry Level", "dB", F, -48, 18, 0, 1, 0},
    {1, "Dry Mute", "", B, 0, 1, 1, 0, 0},
    {2, "Reverb Level", "dB", F, -48, 18, 0, 1, 0},
    {3, "Reverb Mute", "", B, 0, 1, 0, 0, 0},
    {4, "ER Boost", "dB", F, -48, 18, 0, 1, 0},
    {5, "ER Mute", "", B, 0, 1, 0, 0, 0},
    {6, "Algorithm", "", A, 0, 1, 0, 0, 0},
    {7, "EarlyReflectionsType", "", E, 0, 14, 12, 0, 0},
    {8, "Reverb Time", "s", F, 0.1f, 32, 2, 1, 0},
    {9, "Freeze", "", B, 0, 1, 0, 0, 0},
    {10, "Room Size", "%", F, 0, 100, 40, 1, 0},
    {11, "Pre-Delay", "ms", F, 0, 500, 0, 1, 0},
    {12, "Spread", "%", F, 0, 150, 100, 1, 0},
    {13, "Dispersion", "%", F, 0, 100, 0, 1, 0},
    {14, "Swirl", "%", F, -100, 100, 0, 1, 0},
    {15, "Bloom", "%", F, 25, 200, 100, 1, 0},
    {16, "Modulation Rate", "Hz", F, 0.1f, 5, 1, 1, 0},
    {17, "Modulation Depth", "%", F, 0, 100, 0, 1, 0},

    {18, "Decay Low Cut Enable", "", B, 0, 1, 0, 0, 0},
    {19, "Decay Low Cut Frequency", "Hz", F, 20, 20000, 20, 0, 1},
    {20, "Decay Low Cut Slope", "%/oct.", F, 10, 99, 50, 1, 0},
    {21, "Decay Low Shelf Enable", "", B, 0, 1, 0, 0, 0},
    {22, "Decay Low Shelf Frequency", "Hz", F, 20, 20000, 200, 0, 1},
    {23, "Decay Low Shelf Time", "%", F, 50, 200, 100, 1, 0},
    {24, "Decay Low Shelf Slope", "%/oct.", F, 10, 99, 50, 1, 0},
    {25, "Decay Peak Enable", "", B, 0, 1, 0, 0, 0},
    {26, "Decay Peak Frequency", "Hz", F, 20, 20000, 2000, 0, 1},
    {27, "Decay Peak Time", "%", F, 50, 200, 100, 1, 0},
    {28, "Decay Peak BandWidth", "oct.", F, 0.01f, 8, 1, 2, 0},
    {29, "Decay Peak Slope", "%/oct.", F, 25, 99, 75, 1, 0},
    {30, "Decay High Shelf Enable", "", B, 0, 1, 0, 0, 0},
    {31, "Decay High Shelf Frequency", "Hz", F, 20, 20000, 5000, 0, 1},
    {32, "Decay High Shelf Time", "%", F, 50, 200, 75, 1, 0},
    {33, "Decay High Shelf Slope", "%/oct.", F, 10, 99, 50, 1, 0},
    {34, "Decay High Cut Enable", "", B, 0, 1, 1, 0, 0},
    {35, "Decay High Cut Frequency", "Hz", F, 20, 20000, 3500, 0, 1},
    {36, "Decay High Cut Slope", "%/oct.", F, 10, 99, 50, 1, 0},

    {37, "EQ Low Cut Enable", "", B, 0, 1, 0, 0, 0},
    {38, "EQ Low Cut Frequency", "Hz", F, 20, 20000, 20, 0, 1},
    {39, "EQ Low Cut Slope", "dB/oct.", F, 3, 48, 24, 1, 0},
    {40, "EQ Low Shelf Enable", "", B, 0, 1, 0, 0, 0},
    {41, "EQ Low Shelf Frequency", "Hz", F, 20, 20000, 200, 0, 1},
    {42, "EQ Low Shelf Gain", "dB", F, -12, 12, 0, 1, 0},
    {43, "EQ Low Shelf Slope", "dB/oct.", F, 3, 48, 12, 1, 0},
    {44, "EQ Peak Enable", "", B, 0, 1, 0, 0, 0},
    {45, "EQ Peak Frequency", "Hz", F, 20, 20000, 2000, 0, 1},
    {46, "EQ Peak Gain", "dB", F, -12, 12, 0, 1, 0},
    {47, "EQ Peak BandWidth", "oct.", F, 0.01f, 8, 1, 2, 0},
    {48, "EQ Peak Slope", "dB/oct.", F, 3, 48, 12, 1, 0},
    {49, "EQ High Shelf Enable", "", B, 0, 1, 0, 0, 0},
    {50, "EQ High Shelf Frequency", "Hz", F, 20, 20000, 2000, 0, 1},
    {51, "EQ High Shelf Gain", "dB", F, -12, 12, 0, 1, 0},
    {52, "EQ High Shelf Slope", "dB/oct.", F, 3, 48, 12, 1, 0},
    {53, "EQ High Cut Enable", "", B, 0, 1, 1, 0, 0},
    {54, "EQ High Cut Frequency", "Hz", F, 20, 20000, 3500, 0, 1},
    {55, "EQ High Cut Slope", "dB/oct.", F, 3, 48, 12, 1, 0},

    {56, "In-EQ Low Cut Enable", "", B, 0, 1, 0, 0, 0},
    {57, "In-EQ Low Cut Frequency", "Hz", F, 20, 20000, 20, 0, 1},
    {58, "In-EQ Low Cut Slope", "dB/oct.", F, 3, 48, 24, 0, 0},
    {59, "In-EQ Low Shelf Enable", "", B, 0, 1, 0, 0, 0},
    {60, "In-EQ Low Shelf Frequency", "Hz", F, 20, 20000, 200, 0, 1},
    {61, "In-EQ Low Shelf Gain", "dB", F, -12, 12, 0, 1, 0},
    {62, "In-EQ Low Shelf Slope", "dB/oct.", F, 3, 48, 12, 1, 0},
    {63, "In-EQ Peak Enable", "", B, 0, 1, 0, 0, 0},
    {64, "In-EQ Peak Frequency", "Hz", F, 20, 20000, 2000, 0, 1},
    {65, "In-EQ Peak Gain", "dB", F, -12, 12, 0, 1, 0},
    {66, "In-EQ Peak BandWidth", "oct.", F, 0.01f, 8, 1, 2, 0},
    {67, "In-EQ Peak Slope", "dB/oct.", F, 3, 48, 12, 1, 0},
    {68, "In-EQ High Shelf Enable", "", B, 0, 1, 0, 0, 0},
    {69, "In-EQ High Shelf Frequency", "Hz", F, 20, 20000, 2000, 0, 1},
    {70, "In-EQ High Shelf Gain", "dB", F, -12, 12, 0, 1, 0},
    {71, "In-EQ High Shelf Slope", "dB/oct.", F, 3, 48, 12, 1, 0},
    {72, "In-EQ High Cut Enable", "", B, 0, 1, 0, 0, 0},
    {73, "In-EQ High Cut Frequency", "Hz", F, 20, 20000, 3500, 0, 1},
    {74, "In-EQ High Cut Slope", "dB/oct.", F, 3, 48, 12, 1, 0},

    {75, "Dry Left/Right Pan", "%", F, -100, 100, 0, 1, 0},
    {76, "Dry Back/Front Pan", "%", F, -100, 100, 0, 1, 0},
    {77, "Dry Bottom/Top Pan", "%", F, -100, 100, 0, 1, 0},
    {78, "Dry Left/Right Divergence", "%", F, 0, 100, 100, 1, 0},
    {79, "Dry Back/Front Divergence", "%", F, 0, 100, 100, 1, 0},
    {80, "Dry Bottom/Top Divergence", "%", F, 0, 100, 100, 1, 0},
    {81, "Reverb Left/Right Pan", "%", F, -100, 100, 0, 1, 0},
    {82, "Reverb Back/Front Pan", "%", F, -100, 100, 0, 1, 0},
    {83, "Reverb Bottom/Top Pan", "%", F, -100, 100, 0, 1, 0},
    {84, "Reverb Left/Right Divergence", "%", F, 0, 100, 100, 1, 0},
    {85, "Reverb Back/Front Divergence", "%", F, 0, 100, 100, 1, 0},
    {86, "Reverb Bottom/Top Divergence", "%", F, 0, 100, 100, 1, 0},
    {87, "ER Left/Right Pan", "%", F, -100, 100, 0, 1, 0},
    {88, "ER Back/Front Pan", "%", F, -100, 100, 0, 1, 0},
    {89, "ER Bottom/Top Pan", "%", F, -100, 100, 0, 1, 0},
    {90, "ER Left/Right Divergence", "%", F, 0, 100, 100, 1, 0},
    {91, "ER Back/Front Divergence", "%", F, 0, 100, 100, 1, 0},
    {92, "ER Bottom/Top Divergence", "%", F, 0, 100, 100, 1, 0},
};

// A parameter object of the definition's kind, set up with define(), so the table is checked through what
// processors actually expose.
template <typename Parameter>
std::unique_ptr<ProcessorParameter> makeDefined(int id, bool fullSet)
{
    auto parameter = std::make_unique<Parameter>();
    // define() gives the object its description and default value for this id in the chosen set.
    // The object is returned through the base pointer, so callers compare only what
    // ProcessorParameter exposes.
    rp::define(*parameter, id, fullSet);
    return parameter;
}

std::unique_ptr<ProcessorParameter> makeDefinedParameter(int id, bool fullSet = true)
{
    // getDefinition throws std::out_of_range for ids outside the set, so an undefined id never
    // reaches the switch.
    switch (rp::getDefinition(id, fullSet).kind)
    {
        case ParameterKind::floatValue: return makeDefined<TypedProcessorParameter<float>>(id, fullSet);
        case ParameterKind::switchValue: return makeDefined<BoolProcessorParameter>(id, fullSet);
        case ParameterKind::algorithmChoice: return makeDefined<TypedProcessorParameter<ReverbAlgorithm>>(id, fullSet);
        case ParameterKind::earlyReflectionsTypeChoice:
            return makeDefined<TypedProcessorParameter<EarlyReflectionsType>>(id, fullSet);
    }
    // Reached only for a kind with no case above. Callers dereference the result unchecked, so any
    // new ParameterKind needs a case here.
    return nullptr;
}

void expectRow(const Row& row, bool fullSet)
{
    // Tags every failure below with the id and the set, since one loop runs all rows through this
    // function.
    SCOPED_TRACE("id " + std::to_string(row.id) + (fullSet ? " (full set)" : " (reduced set)"));
    const ParameterDefinition& d = rp::getDefinition(row.id, fullSet);
    EXPECT_EQ(d.id, row.id);
    EXPECT_EQ(d.kind, row.kind);

    const auto parameter = makeDefinedParameter(row.id, fullSet);
    // A freshly defined object must hold its default and not yet be marked changed. Switches and
    // choices read back as floats too; for example, Dry Mute's default reads back as 1.0.
    EXPECT_EQ(parameter->getAsFloatValue(), row.defaultValue);
    EXPECT_FALSE(parameter->changed);
    const ParameterDescription description = parameter->getDescription();
    EXPECT_TRUE(description.valid);
    EXPECT_EQ(std::string(description.name), row.name);
    EXPECT_EQ(std::string(description.unit), row.unit);
    EXPECT_FLOAT_EQ(description.minValue, row.minValue);
    EXPECT_FLOAT_EQ(description.maxValue, row.maxValue);
    EXPECT_FLOAT_EQ(description.defaultValue, row.defaultValue);
    EXPECT_EQ(description.decimals, row.decimals);
    EXPECT_EQ(description.scale, row.scale);
    // Discrete holds for every kind except floatValue, so switches and both choice kinds must
    // report true.
    EXPECT_EQ(description.discrete, row.kind != F);
    EXPECT_TRUE(description.automatable);
    EXPECT_FALSE(description.meta);
}

} // namespace

TEST(ReverberationParameterSet, FullSetDefinesEveryIdAsPublished)
{
    // ASSERT stops the test before the loop if the table gained or lost a row, so each row's id
    // matches its position.
    ASSERT_EQ(fullSet.size(), 93u);
    EXPECT_EQ(rp::getNumOfParameters(true), 93);
    for (const Row& row : fullSet)
        expectRow(row, true);
    // 93 is one past the last id and -1 is below the first; both must be undefined.
    EXPECT_FALSE(rp::isDefined(93, true));
    EXPECT_FALSE(rp::isDefined(-1, true));
}

TEST(ReverberationParameterSet, ReducedSetDiffersOnlyInSpreadNameAndInputEqualizer)
{
    // The reduced count equals the first input-equalizer id. It is not the number of ids that stay
    // defined, since panning ids 75 to 92 are still checked below.
    EXPECT_EQ(rp::getNumOfParameters(false), 56);
    // The row is taken by value so the spread name can be changed for this iteration without
    // touching the shared table.
    for (Row row : fullSet)
    {
        if (row.id >= 56 && row.id <= 74)
        {
            EXPECT_FALSE(rp::isDefined(row.id, false)) << "id " << row.id;
            // An id removed from the reduced set must both report undefined and make getDefinition
            // throw.
            EXPECT_THROW(rp::getDefinition(row.id, false), std::out_of_range);
            continue;
        }
        // This is the only field the reduced set may change. Every other field of the row is
        // expected to match the full set.
        if (row.id == rp::spread)
            row.name = "Stereo Spread";
        // Panning ids 75 to 92 keep their definitions: the engine reads them at their defaults.
        expectRow(row, false);
    }
}

TEST(ReverberationParameterSet, ValuesAreShownWithTheirDecimalsUnitsAndChoiceNames)
{
    struct Case
    {
        int id;
        float value;
        const char* text;
    };
    // Ids are built as a block base plus an offset, so the same offset names a matching parameter
    // in each equalizer block. In-EQ Low Cut Slope has 0 decimals while the output EQ's has 1,
    // hence "24" against "24.0". Choice kinds print their names and switches print "On".
    const Case cases[] = {
        {rp::reverbTime, 2.0f, "2.0 s"},
        {rp::decayBands + rp::lowCutFrequency, 20.0f, "20 Hz"},
        {rp::decayBands + rp::peakBandWidth, 1.0f, "1.00 oct."},
        {rp::modulationDepth, 0.0f, "0.0 %"},
        {rp::inputEqualizer + rp::lowCutSlope, 24.0f, "24 dB/oct."},
        {rp::outputEqualizer + rp::lowCutSlope, 24.0f, "24.0 dB/oct."},
        {rp::algorithm, 0.0f, "Zoziz Oriz"},
        {rp::algorithm, 1.0f, "Razare Ziva"},
        {rp::earlyReflectionsType, 12.0f, "Wide (medium)"},
        {rp::earlyReflectionsType, 0.0f, "Room"},
        {rp::earlyReflectionsType, 14.0f, "Reverse"},
        {rp::dryMute, 1.0f, "On"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("id " + std::to_string(c.id));
        // Uses the full set, the default of makeDefinedParameter.
        EXPECT_EQ(std::string(makeDefinedParameter(c.id)->formatFloatValue(c.value)), c.text);
    }
}

TEST(ReverberationParameterSet, DefiningAnObjectOfAnotherTypeOrAnUndefinedIdFails)
{
    TypedProcessorParameter<float> floatParameter;
    BoolProcessorParameter switchParameter;
    // Freeze is a switch, so a float object is refused with logic_error. A switch object given
    // Reverb Time, a float id, fails the same way.
    EXPECT_THROW(rp::define(floatParameter, rp::freeze), std::logic_error);
    EXPECT_THROW(rp::define(switchParameter, rp::reverbTime), std::logic_error);
    // This id lies in the input-equalizer block, which the reduced set lacks, so the failure is
    // out_of_range rather than a type mismatch.
    EXPECT_THROW(rp::define(floatParameter, rp::inputEqualizer + rp::peakLevel, false), std::out_of_range);
}

TEST(ReverberationParameterSet, DefinedFloatsClampToTheirRange)
{
    TypedProcessorParameter<float> reverbTime;
    TypedProcessorParameter<float> bloom;
    rp::define(reverbTime, rp::reverbTime);
    rp::define(bloom, rp::bloom);
    // Both values lie below their minimums and are raised to them: 0.05 becomes 0.1 for Reverb
    // Time and 10 becomes 25 for Bloom, the table's minValue for ids 8 and 15.
    reverbTime.setFromFloatValue(0.05f);
    bloom.setFromFloatValue(10.0f);
    EXPECT_FLOAT_EQ(reverbTime.getAsFloatValue(), 0.1f);
    EXPECT_FLOAT_EQ(bloom.getAsFloatValue(), 25.0f);
}
