/*
 * Checks the four reverb programs embedded as Base64 preset text. Each must be one line of
 * canonical Base64 that decodes to a preset with 56 parameters in id order. Loading one through
 * the basic processor must set ids 4 and up and leave ids 0 to 3 as set by hand. A table of values
 * pins each program's content. Texts that are not a program change nothing but still notify
 * listeners once.
 */
#include "ProductTestSupport.h"

#include "product/TamberlynBasicProcessor.h"
#include "product/TamberlynProcessor.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <ostream>
#include <string>

namespace zolt::audio
{
namespace
{
using zolt::testing::changeThreshold;
using zolt::testing::decodeBase64;
using zolt::testing::encodeBase64;
using zolt::testing::RecordingListener;
namespace presets = tamberlyn_basic_presets;

// Programs carry this id or none (Room); a preset carrying another id loads nothing.
const char* const fullProcessorId = "f7b6dc38-01f9-4cf9-90d43e47b3913e80";

// Expected Base64 length and decoded size of one program, and the processor id it carries, empty
// meaning the attribute is absent.
struct ProgramCase
{
    const char* name;
    TamberlynBasicProcessor::ReverbProgram program;
    const std::string& text;
    size_t base64Characters;
    size_t decodedBytes;
    const char* processorId; // empty: no attribute
};

// The lengths follow Base64 with padding: 4522 bytes round up to 1508 groups of three, giving 6032
// characters; Hall's 4338 bytes are exactly 1446 groups, giving 5784.
const ProgramCase programs[] = {
    { "Plate", TamberlynBasicProcessor::ReverbProgram::plate, presets::platePreset, 6032, 4522, fullProcessorId },
    { "Room", TamberlynBasicProcessor::ReverbProgram::room, presets::roomPreset, 5780, 4333, "" },
    { "Hall", TamberlynBasicProcessor::ReverbProgram::hall, presets::hallPreset, 5784, 4338, fullProcessorId },
    { "LushHall", TamberlynBasicProcessor::ReverbProgram::lushHall, presets::lushHallPreset, 5848, 4386,
      fullProcessorId },
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmbeddedProgram : public ::testing::TestWithParam<ProgramCase>
{
};

INSTANTIATE_TEST_SUITE_P(Programs, EmbeddedProgram, ::testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EmbeddedProgram, IsOneLineOfBase64OfTheExactPresetText)
{
    const auto& p = GetParam();
    ASSERT_EQ(p.text.size(), p.base64Characters);
    // The alphabet has no newline or blank, so the text is one unbroken line.
    EXPECT_EQ(p.text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);

    const std::string xml = decodeBase64(p.text);
    EXPECT_EQ(xml.size(), p.decodedBytes);
    // Re-encoding to the same text rules out padding or trailing bits that a decoder would accept
    // anyway.
    EXPECT_EQ(encodeBase64(xml), p.text);

    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Preset>\n";
    EXPECT_EQ(xml.substr(0, head.size()), head);
    const std::string tail = "  </ParameterSettings>\n  <CustomData/>\n</Preset>\n";
    ASSERT_GE(xml.size(), tail.size());
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);

    const auto preset = juce::XmlDocument::parse(juce::String(xml));
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->hasTagName("Preset"));
    auto* settings = preset->getChildByName("ParameterSettings");
    ASSERT_NE(settings, nullptr);
    // A missing attribute also reads as empty, so the hasAttribute check tells absent from
    // present.
    EXPECT_EQ(settings->getStringAttribute("processor-id"), juce::String(p.processorId));
    EXPECT_EQ(settings->hasAttribute("processor-id"), std::string(p.processorId).size() > 0);
    EXPECT_FALSE(settings->hasAttribute("preset-name"));
    ASSERT_NE(preset->getChildByName("CustomData"), nullptr);

    ASSERT_EQ(settings->getNumChildElements(), 56);
    int expectedId = 0;
    for (auto* parameter : settings->getChildIterator())
    {
        EXPECT_TRUE(parameter->hasTagName("Parameter"));
        EXPECT_EQ(parameter->getIntAttribute("id", -1), expectedId++);
    }
}

// Every parameter outside 0 to 3 takes the program's value, whatever program was loaded before.
TEST_P(EmbeddedProgram, LoadsEveryValueAndLeavesTheMixLawParametersAlone)
{
    const auto& p = GetParam();
    TamberlynBasicProcessor basic;
    TamberlynProcessor& inner = basic.getInnerProcessor();

    // Selects the program before this one, wrapping 0 to 3, so the values in place come from
    // another program.
    const auto previous = static_cast<int>(p.program) == 0 ? 3 : static_cast<int>(p.program) - 1;
    basic.setParameterValue(TamberlynBasicProcessor::programParameterId, static_cast<float>(previous), nullptr, true);

    const float handSet[4] = { -20.0f, 0.0f, -12.5f, 1.0f }; // dry level, dry mute, reverb level, reverb mute
    for (int id = 0; id < 4; ++id)
        inner.setParameterValue(id, handSet[id], nullptr, false);

    basic.loadProgram(p.text);

    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(inner.getParameterValue(id), handSet[id]) << "id " << id;

    const auto preset = juce::XmlDocument::parse(juce::String(decodeBase64(p.text)));
    ASSERT_NE(preset, nullptr);
    for (auto* parameter : preset->getChildByName("ParameterSettings")->getChildIterator())
    {
        const int id = parameter->getIntAttribute("id");
        if (id < 4)
            continue;
        const auto value = static_cast<float>(parameter->getDoubleAttribute("value"));
        // Compared within the parameter's change threshold rather than exactly, as loading may
        // round the stored value.
        EXPECT_NEAR(inner.getParameterValue(id), value, changeThreshold(inner, id))
            << "id " << id << " " << parameter->getStringAttribute("name");
    }
}

// A few values of each program, written out here so that a changed program file is noticed.
TEST(EmbeddedPrograms, CarryTheirCharacteristicSettings)
{
    struct Row
    {
        const std::string& text;
        float reverbTime, earlyReflectionsType, roomSize, swirl, bloom, decayHighCutEnable, eqHighCutFrequency;
    };
    // Expected values are the exact stored floats. All rows load into one processor in turn, so a
    // value left over from the previous row also fails.
    const Row rows[] = {
        { presets::platePreset, 1.700000047683716f, 6, 0, -100, 33, 0, 2487.611328125f },
        { presets::roomPreset, 0.80000001192092895508f, 0, 10, 0, 90, 1, 7073.875f },
        { presets::hallPreset, 2.400000095367432f, 2, 56, -100, 120, 1, 3675.7490234375f },
        { presets::lushHallPreset, 2.700000047683716f, 13, 71, 35.00000381469727f, 76.19999694824219f, 1,
          3207.2490234375f },
    };

    TamberlynBasicProcessor basic;
    TamberlynProcessor& inner = basic.getInnerProcessor();
    for (const auto& row : rows)
    {
        basic.loadProgram(row.text);
        EXPECT_FLOAT_EQ(inner.getParameterValue(8), row.reverbTime);
        EXPECT_EQ(inner.getParameterValue(7), row.earlyReflectionsType);
        EXPECT_FLOAT_EQ(inner.getParameterValue(10), row.roomSize);
        EXPECT_FLOAT_EQ(inner.getParameterValue(14), row.swirl);
        EXPECT_FLOAT_EQ(inner.getParameterValue(15), row.bloom);
        EXPECT_EQ(inner.getParameterValue(34), row.decayHighCutEnable);
        EXPECT_FLOAT_EQ(inner.getParameterValue(54), row.eqHighCutFrequency);
        EXPECT_EQ(inner.getParameterValue(6), 0.0f) << "never the older layout";
        EXPECT_EQ(inner.getParameterValue(5), 0.0f);
    }
}

// A text that is not a preset of the full processor loads nothing, and the views still re-read.
TEST(EmbeddedPrograms, ATextThatIsNoProgramChangesNothingButTellsTheListeners)
{
    std::string foreign = decodeBase64(presets::hallPreset);
    // Puts the settings test processor's id in place of the full processor's, leaving an otherwise
    // intact Hall preset.
    foreign.replace(foreign.find(fullProcessorId), 36, "0badcafe-0001-0002-0001020304050607");

    // Not Base64, Base64 of text that is no XML, and a preset of another processor.
    const std::string texts[] = { "not base64 at all!", encodeBase64("plain text"), encodeBase64(foreign) };

    TamberlynBasicProcessor basic;
    TamberlynProcessor& inner = basic.getInnerProcessor();
    // Hall would set 56, so any load of it would show here.
    inner.setParameterValue(10, 12.0f, nullptr, false); // room size, Hall has 56

    for (const auto& text : texts)
    {
        RecordingListener listener;
        basic.addListener(&listener);
        basic.loadProgram(text);
        basic.removeListener(&listener);

        EXPECT_EQ(inner.getParameterValue(10), 12.0f);
        // Even a refused text sends settingsChanged exactly once, so views re-read the unchanged
        // values.
        EXPECT_EQ(listener.settingsChangedCount(), 1);
    }
}
} // namespace
} // namespace zolt::audio
