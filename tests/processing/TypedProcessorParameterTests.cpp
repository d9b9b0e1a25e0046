/*
 * Tests how TypedProcessorParameter turns requested floats into stored values and back into text.
 * Integral and choice types round half to even and then clamp, floats only clamp, and NaN changes
 * nothing. It also covers the changed flag, the range and default a list of names implies, and
 * value texts with their units and translated names. The shared helper resets the parameter before
 * each request, so each case stands alone.
 */
#include "processing/ExampleProcessor.h"

#include "foundation/Localization.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zolt::audio;
using zolt::audio::testing::Program;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

const std::vector<std::string> programNames{ "Plate", "Room", "Hall", "Lush hall" };

// One request and the float that getAsFloatValue must give afterwards.
struct StoreCase
{
    float requested;
    float stored;
};

template <typename Parameter>
void expectStores(Parameter& parameter, float start, std::initializer_list<StoreCase> cases)
{
    for (const auto& c : cases)
    {
        // Starting from the same value each time means a NaN request expects exactly the start
        // value back.
        parameter.setFromFloatValue(start);
        parameter.setFromFloatValue(c.requested);
        EXPECT_EQ(parameter.getAsFloatValue(), c.stored) << "requested " << c.requested;
    }
}
} // namespace

TEST(TypedProcessorParameterTest, IntegralValuesRoundHalfToEvenThenClamp)
{
    TypedProcessorParameter<int> steps;
    steps.minValue = -10;
    steps.maxValue = 10;
    // Ties go to the even neighbour (2.5 to 2, 3.5 to 4, -1.5 to -2), others to the nearest, and
    // the result is then held within -10 to 10.
    expectStores(steps, 0.0f,
                 { { 2.5f, 2.0f },
                   { 3.5f, 4.0f },
                   { 0.5f, 0.0f },
                   { 1.5f, 2.0f },
                   { -0.5f, 0.0f },
                   { -1.5f, -2.0f },
                   { 2.7f, 3.0f },
                   { -2.7f, -3.0f },
                   { 10.4f, 10.0f },
                   { 11.0f, 10.0f },
                   { -11.0f, -10.0f },
                   // Beyond the int range and infinite: clamped before any conversion to int.
                   { 3e9f, 10.0f },
                   { -3e9f, -10.0f },
                   { infinity, 10.0f },
                   { -infinity, -10.0f },
                   // NaN leaves the value alone.
                   { notANumber, 0.0f } });

    // Four names give the range 0 to 3. So 3.6 rounds to 4 and is clamped to 3, 2.5 ties down to
    // 2, and NaN keeps the start value 1.
    TypedProcessorParameter<Program> program;
    program.initialize("Program", "", programNames, Program::hall);
    expectStores(
        program, 1.0f,
        { { 3.6f, 3.0f }, { -0.4f, 0.0f }, { 2.5f, 2.0f }, { 1e30f, 3.0f }, { -infinity, 0.0f }, { notANumber, 1.0f } });

    // Any value that rounds to nonzero switches on, negatives included: -0.7 rounds to -1 and
    // stores 1, while 0.5 ties to 0 and stays off.
    TypedProcessorParameter<bool> flag;
    flag.initialize("Flag", "", { "Off", "On" }, false);
    expectStores(flag, 0.0f,
                 { { 0.5f, 0.0f },
                   { 1.5f, 1.0f },
                   { 0.7f, 1.0f },
                   { -0.7f, 1.0f },
                   { 0.4f, 0.0f },
                   { -infinity, 1.0f },
                   { 5e9f, 1.0f },
                   { notANumber, 0.0f } });

    // Floats are clamped but not rounded, so 33.3 is kept as requested; -1 storing 0 shows the
    // lower bound defaults to 0.
    TypedProcessorParameter<float> mix;
    mix.maxValue = 100.0f;
    expectStores(mix, 50.0f,
                 { { 150.0f, 100.0f },
                   { -1.0f, 0.0f },
                   { 33.3f, 33.3f },
                   { infinity, 100.0f },
                   { -infinity, 0.0f },
                   { notANumber, 50.0f } });
}

TEST(TypedProcessorParameterTest, EveryStoreSetsTheChangedFlag)
{
    TypedProcessorParameter<int> steps;
    steps.maxValue = 5;
    EXPECT_FALSE(steps.changed);

    steps.setFromFloatValue(0.0f);
    EXPECT_TRUE(steps.changed) << "also when the stored value stays";

    // Cleared by hand so that only the NaN request decides the flag.
    steps.changed = false;
    steps.setFromFloatValue(notANumber);
    EXPECT_FALSE(steps.changed) << "a NaN changes nothing";
}

TEST(TypedProcessorParameterTest, ChoiceParametersAreSetUpFromTheirNames)
{
    TypedProcessorParameter<Program> program;
    // The type alone makes a choice parameter discrete, before initialize gives it names.
    EXPECT_TRUE(program.discrete);
    // The default Program::hall is stored as its index 2 and is also the starting value.
    program.initialize("Program", "", programNames, Program::hall);

    const auto description = program.getDescription();
    EXPECT_EQ(description.name, "Program");
    EXPECT_EQ(description.minValue, 0.0f);
    EXPECT_EQ(description.maxValue, 3.0f);
    EXPECT_EQ(description.defaultValue, 2.0f);
    EXPECT_EQ(description.decimals, 0);
    EXPECT_TRUE(description.discrete);
    EXPECT_TRUE(description.valid);
    EXPECT_EQ(program.getAsFloatValue(), 2.0f);

    TypedProcessorParameter<bool> single;
    // With one name the range is 0 to 0, so a request of 1 is clamped to off.
    single.initialize("Single", "", { "Only" }, false);
    float minimum = -1.0f, maximum = -1.0f;
    single.getFloatParameterRange(minimum, maximum);
    EXPECT_EQ(maximum, 0.0f) << "a switch with one name cannot be on";
    single.setFromFloatValue(1.0f);
    EXPECT_EQ(single.getAsFloatValue(), 0.0f);

    TypedProcessorParameter<float> mix;
    EXPECT_FALSE(mix.getDescription().discrete);
}

TEST(TypedProcessorParameterTest, ValueTexts)
{
    // The translator brackets its input to show what passes through it while formatting: the
    // choice names do not, the Invalid text does.
    zolt::localization::initTranslation([](const std::string& text) { return "[" + text + "]"; });

    TypedProcessorParameter<Program> program;
    program.initialize("Program", "", programNames, Program::hall);
    // Formatting rounds like storing (0.5 ties to Plate) but does not clamp: 3.6 rounds to 4,
    // which has no name.
    EXPECT_EQ(program.formatFloatValue(2.2f), "Hall");
    EXPECT_EQ(program.formatFloatValue(3.4f), "Lush hall");
    EXPECT_EQ(program.formatFloatValue(0.5f), "Plate");
    for (float outside : { 4.0f, -1.0f, 3.6f, notANumber, infinity, -infinity, 3e9f, -3e9f })
        EXPECT_EQ(program.formatFloatValue(outside), "[Invalid]") << outside;

    zolt::localization::initTranslation({});

    struct TextCase
    {
        float value;
        int decimals;
        const char* unit;
        const char* text;
    };
    // Each text is the value with the given decimals, a blank, then the unit; an empty unit still
    // leaves the blank, as in "3 ".
    const TextCase cases[] = {
        { 100.0f, 1, "%", "100.0 %" }, { 2.4f, 2, "s", "2.40 s" },      { 3.0f, 0, "", "3 " },
        { 7.0f, 0, "ms", "7 ms" },     { -48.0f, 1, "dB", "-48.0 dB" }, { 12345.678f, 2, "Hz", "12345.68 Hz" },
    };
    for (const auto& c : cases)
    {
        TypedProcessorParameter<float> parameter;
        parameter.decimals = c.decimals;
        parameter.unit = c.unit;
        EXPECT_EQ(parameter.formatFloatValue(c.value), c.text);
    }
}

TEST(TypedProcessorParameterTest, SwitchTextsAreTranslatedOnceAtSetUp)
{
    // Every name but On becomes Aus. Names are translated inside initialize and kept, so resetting
    // translation does not change them, while Invalid comes back untranslated.
    zolt::localization::initTranslation([](const std::string& text) { return text == "On" ? "An" : "Aus"; });
    BoolProcessorParameter freeze;
    freeze.initialize("Freeze", "", true);
    zolt::localization::initTranslation({});

    EXPECT_EQ(freeze.getAsFloatValue(), 1.0f);
    EXPECT_EQ(freeze.formatFloatValue(0.0f), "Aus");
    EXPECT_EQ(freeze.formatFloatValue(1.0f), "An");
    EXPECT_EQ(freeze.formatFloatValue(2.0f), "Invalid");
}
