/*
 * Checks the full reverb processor: its identity and preferences, the latency property that
 * switches processing between direct and threaded blocks, and the conversion of the older 26-key
 * state and preset layout into the current parameters. legacyValues and convertedValues form a
 * matched pair of input and expected output. legacyState writes a map as a binary state,
 * optionally cut short, and legacyPreset writes it as an XML preset; expectConverted then compares
 * the processor against the expected list. Several tests check refusals: short states, presets
 * whose parameter 1 carries the wrong name, and documents lacking a key the conversion reads.
 */
#include "ProductTestSupport.h"

#include "engine/ReverberationParameterIds.h"
#include "foundation/MemoryStream.h"
#include "foundation/PropertyRepresentation.h"
#include "product/TamberlynProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolt::audio
{
namespace
{
namespace ids = reverb_parameters;
using LegacyMap = TamberlynProcessor::LegacySettingsMap;

// Base ids of the decay-band and output-equalizer groups; a band parameter's id is the base plus
// an offset from the same namespace, as in decay + ids::lowShelfLevel.
constexpr int decay = ids::decayBands;
constexpr int equalizer = ids::outputEqualizer;

// A complete older-layout map whose values all lie inside their parameters' ranges and differ from the
// defaults.
LegacyMap legacyValues()
{
    // Keys 0 to 25, one per record of the older layout; the missing-key and short-state tests
    // start from this full set.
    return { { 0, -6.0f },    { 1, -4.5f },  { 2, 3.2f },    { 3, 80.0f },    { 4, 150.0f },  { 5, 8000.0f },
             { 6, 25.0f },    { 7, 60.0f },  { 8, 120.0f },  { 9, 2.5f },     { 10, 30.0f },  { 11, -2.0f },
             { 12, 7.0f },    { 13, 40.0f }, { 14, 12.0f },  { 15, 250.0f },  { 16, 3.0f },   { 17, 6.0f },
             { 18, 6000.0f }, { 19, -4.0f }, { 20, 9.0f },   { 21, 12000.0f }, { 22, 18.0f }, { 23, 1.0f },
             { 24, 2.0f },    { 25, 3.0f } };
}

// (parameter id, value) that legacyValues() must give, in conversion order.
std::vector<std::pair<int, float>> convertedValues()
{
    // Some entries are not plain copies of a key. Algorithm becomes 1, each enable flag here is 1,
    // the decay high-shelf level is 50, and key 5's 8000 becomes a decay high-shelf frequency of
    // 8000 · 0.7 = 5600. The decay low-shelf enable is 1 because key 3 holds 80, not 100.
    return { { ids::algorithm, 1.0f },
             { ids::dryLevel, -6.0f },
             { ids::reverbLevel, -4.5f },
             { ids::reverbTime, 3.2f },
             { decay + ids::lowShelfEnable, 1.0f },
             { decay + ids::lowShelfLevel, 80.0f },
             { decay + ids::lowShelfFrequency, 150.0f },
             { decay + ids::highShelfEnable, 1.0f },
             { decay + ids::highShelfLevel, 50.0f },
             { decay + ids::highShelfFrequency, 8000.0f * 0.7f },
             { ids::preDelay, 25.0f },
             { ids::roomSize, 60.0f },
             { ids::spread, 120.0f },
             { ids::modulationRate, 2.5f },
             { ids::modulationDepth, 30.0f },
             { ids::earlyReflectionsBoost, -2.0f },
             { ids::earlyReflectionsType, 7.0f },
             { equalizer + ids::lowCutEnable, 1.0f },
             { equalizer + ids::lowCutFrequency, 40.0f },
             { equalizer + ids::lowCutSlope, 12.0f },
             { equalizer + ids::lowShelfEnable, 1.0f },
             { equalizer + ids::lowShelfFrequency, 250.0f },
             { equalizer + ids::lowShelfLevel, 3.0f },
             { equalizer + ids::lowShelfSlope, 6.0f },
             { equalizer + ids::highShelfEnable, 1.0f },
             { equalizer + ids::highShelfFrequency, 6000.0f },
             { equalizer + ids::highShelfLevel, -4.0f },
             { equalizer + ids::highShelfSlope, 9.0f },
             { equalizer + ids::highCutEnable, 1.0f },
             { equalizer + ids::highCutFrequency, 12000.0f },
             { equalizer + ids::highCutSlope, 18.0f } };
}

// The header always claims legacyRecordCount records however many the map holds, so a map with a
// key removed gives a state one record short unless another record is appended.
std::shared_ptr<files::MemoryStream> legacyState(const LegacyMap& values, int bytesToKeep = -1)
{
    auto stream = std::make_shared<files::MemoryStream>(256);
    const std::int32_t count = TamberlynProcessor::legacyRecordCount;
    stream->write(&count, 4);
    for (const auto& [key, value] : values)
    {
        const std::int32_t k = key;
        stream->write(&k, 4);
        stream->write(&value, 4);
    }

    // A non-negative bytesToKeep copies only that many leading bytes into a new stream, cutting
    // inside a record if need be.
    if (bytesToKeep >= 0)
    {
        auto cut = std::make_shared<files::MemoryStream>(256);
        cut->write(stream->getDataPtr(), bytesToKeep);
        stream = cut;
    }
    // Rewound so that loadState starts at the count.
    stream->setPosition(0);
    return stream;
}

std::unique_ptr<juce::XmlElement> legacyPreset(const LegacyMap& values, const juce::String& nameOfKey1)
{
    auto preset = std::make_unique<juce::XmlElement>("Preset");
    auto* settings = preset->createNewChildElement("ParameterSettings");
    for (const auto& [key, value] : values)
    {
        auto* parameter = settings->createNewChildElement("Parameter");
        parameter->setAttribute("id", key);
        // Parameter 1's name marks the older layout; every other parameter gets a neutral name
        // such as Value5.
        parameter->setAttribute("name", key == 1 ? nameOfKey1 : juce::String("Value") + juce::String(key));
        parameter->setAttribute("value", value);
    }
    return preset;
}

class FullProcessor : public ::testing::Test
{
protected:
    void expectConverted(const std::vector<std::pair<int, float>>& expected)
    {
        for (const auto& [id, value] : expected)
            EXPECT_FLOAT_EQ(processor.getParameterValue(id), value) << "id " << id;
    }

    TamberlynProcessor processor;
};

//==============================================================================
// Identity, preferences and the latency property

TEST_F(FullProcessor, PresentsItsIdentityPreferencesAndPersistentLatency)
{
    EXPECT_EQ(processor.getName(), "Tamberlyn 2");
    EXPECT_EQ(processor.getUniqueIdentifier().to_string(), "f7b6dc38-01f9-4cf9-90d43e47b3913e80");
    // 56 parameters; the binary state test later expects its size from this count.
    EXPECT_EQ(processor.getNumOfParameters(), 56);
    EXPECT_EQ(processor.getParameterDescription(ids::spread).name, "Stereo Spread");
    EXPECT_EQ(processor.getCurrentPresetName(), "Reset");

    // The latency property exists from construction with the value 0, and it is the only
    // persistent property, under id 8192.
    ASSERT_EQ(processor.properties.count(TamberlynProcessor::latencyPropertyId), 1u);
    EXPECT_EQ(processor.properties.at(TamberlynProcessor::latencyPropertyId).get<int>(), 0);

    std::vector<std::tuple<int, std::string>> persistent;
    processor.getPersistentProperties(persistent);
    EXPECT_EQ(persistent, (std::vector<std::tuple<int, std::string>>{ { 8192, "Latency" } }));

    std::vector<std::shared_ptr<BasePropertyRepresentation>> rows;
    processor.getPreferencesProperties(rows);
    // One header row, then a single choice of latency in samples: 0, 512, 1024 or 2048.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->getType(), BasePropertyRepresentation::header);
    EXPECT_EQ(rows[0]->id, -1);
    EXPECT_EQ(rows[0]->name, "Processing Settings");
    auto* choice = dynamic_cast<MultipleChoiceRepresentation<int>*>(rows[1].get());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->id, 8192);
    EXPECT_EQ(choice->name, "Processing latency (samples)");
    EXPECT_EQ(choice->choices, (std::vector<std::pair<int, std::string>>{
                                   { 0, "No latency" }, { 512, "512" }, { 1024, "1024" }, { 2048, "2048" } }));
}

TEST_F(FullProcessor, LatencyOfAnotherTypeThrowsAndKeepsTheBlockSize)
{
    // A valid int latency comes first, so the later failures can be seen to leave the output delay
    // at 512.
    processor.setProperty(TamberlynProcessor::latencyPropertyId, 512, true);

    try
    {
        // A float where an int is expected fails inside Variant::get with a runtime_error, and so
        // does an empty Variant below.
        processor.setProperty(TamberlynProcessor::latencyPropertyId, 1024.0f, true);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Variant::get: Invalid type exception.");
    }
    EXPECT_THROW(processor.setProperty(TamberlynProcessor::latencyPropertyId, Variant(), true), std::runtime_error);
    EXPECT_EQ(processor.getProcessingInfo().outputDelay, 512);
}

// Threaded mode processes half blocks on a pool and hands out a result only while another job is pending,
// so the samples a call returns show whether input queued before a latency change was kept.
TEST_F(FullProcessor, LatencySwitchesTheEngineBetweenDirectAndThreadedBlocks)
{
    const auto setLatency = [this](int samples) {
        processor.setProperty(TamberlynProcessor::latencyPropertyId, samples, true);
    };

    // Before a format only the size is stored.
    EXPECT_FALSE(processor.hasThreadPool());
    // The first non-zero latency creates the thread pool even before a format is set; 0 later
    // keeps it. The reported output delay follows the chosen size while latency stays 0.
    setLatency(512);
    EXPECT_TRUE(processor.hasThreadPool());
    EXPECT_EQ(processor.getProcessingInfo().outputDelay, 512);
    setLatency(0);
    EXPECT_TRUE(processor.hasThreadPool()) << "made once and kept";
    EXPECT_EQ(processor.getProcessingInfo().outputDelay, 0);
    setLatency(2048);
    EXPECT_EQ(processor.getProcessingInfo().outputDelay, 2048);
    EXPECT_EQ(processor.getProcessingInfo().latency, 0);

    AudioFormat format;
    format.createDefaultChannelMapping(2);
    format.sampleRate = 48000.0;
    // Only after a format is set does process run, so block counting starts here.
    ASSERT_TRUE(processor.setFormat(format, format));

    const auto feed = [this](int samples) {
        return processor.process(Signal32(2, samples, 0.01f), false).getNumSamples();
    };

    // The same value again keeps the 200 queued samples: 200 + 312 make two half blocks of 256.
    setLatency(512);
    // 200 samples are less than a half block of 256, so nothing comes back yet.
    EXPECT_EQ(feed(200), 0);
    setLatency(512);
    // The first of the two half blocks is returned; the second stays pending.
    EXPECT_EQ(feed(312), 256);

    // A change drops the queued input and the pending job: 312 samples make one half block only.
    EXPECT_EQ(feed(200), 0);
    // Going through 1024 and back to the same 512 counts as a change, unlike the same-value set
    // above.
    setLatency(1024);
    setLatency(512);
    EXPECT_EQ(feed(312), 0);
    // The next half block lets the previous one be handed out: 256 samples.
    EXPECT_EQ(feed(256), 256);

    // Back to direct processing: every block comes straight back.
    setLatency(0);
    // With latency 0, each call returns as many samples as it was given.
    EXPECT_EQ(feed(100), 100);
}

//==============================================================================
// The older state layout

TEST_F(FullProcessor, ConvertsAStateOfTheOlderLayout)
{
    // Values these two cannot get from the older layout, set so that keeping them is visible.
    processor.setParameterValue(ids::freeze, 1.0f, nullptr, false);
    processor.setParameterValue(ids::dispersion, 40.0f, nullptr, false);

    ASSERT_TRUE(processor.loadState(legacyState(legacyValues())));

    expectConverted(convertedValues());
    // Parameters the older layout did not have keep their current values.
    EXPECT_EQ(processor.getParameterValue(ids::freeze), 1.0f);
    EXPECT_EQ(processor.getParameterValue(ids::dispersion), 40.0f);
}

TEST_F(FullProcessor, OlderLowShelfAndEarlyReflectionNumbersAreTranslated)
{
    const struct
    {
        float lowShelfTime, lowShelfEnable;
    } shelves[] = { { 100.0f, 0.0f }, { 99.9f, 1.0f }, { 150.0f, 1.0f } };

    for (const auto& row : shelves)
    {
        auto values = legacyValues();
        // Key 3 feeds the decay low-shelf level; the enable is off only at exactly 100, so 99.9
        // and 150 both turn it on.
        values[3] = row.lowShelfTime;
        processor.setFromLegacySettingsMap(values);
        EXPECT_EQ(processor.getParameterValue(decay + ids::lowShelfEnable), row.lowShelfEnable) << row.lowShelfTime;
        EXPECT_FLOAT_EQ(processor.getParameterValue(decay + ids::lowShelfLevel), row.lowShelfTime);
    }

    const struct
    {
        float legacyType, type; // -1: unchanged
    } types[] = { { 0, 0 },  { 1, 0 },   { 2, 2 },  { 3, 2 },  { 2.5f, 2 }, { 3.5f, 4 },
                  { 4, 4 },  { 10, 10 }, { 9.6f, 10 }, { 11, -1 }, { -1, -1 }, { 10.6f, -1 } };

    for (const auto& row : types)
    {
        // 13 is reset before each row so that rows expecting no change can be told apart.
        processor.setParameterValue(ids::earlyReflectionsType, 13.0f, nullptr, false);
        auto values = legacyValues();
        values[12] = row.legacyType;
        processor.setFromLegacySettingsMap(values);
        EXPECT_EQ(processor.getParameterValue(ids::earlyReflectionsType), row.type < 0 ? 13.0f : row.type)
            << row.legacyType;
    }
}

// Inside the basic processor the levels belong to the mix law: they are neither looked up nor set.
TEST_F(FullProcessor, IgnoredLevelsAreNeitherReadNorSet)
{
    // With these ids ignored, removing keys 0 and 1 causes no throw, the hand-set levels survive,
    // and the reverb time from key 2 is still applied.
    processor.setPresetParametersToIgnore({ 0, 1, 2, 3 });
    processor.setParameterValue(ids::dryLevel, -10.0f, nullptr, false);
    processor.setParameterValue(ids::reverbLevel, -20.0f, nullptr, false);

    auto values = legacyValues();
    values.erase(0);
    values.erase(1);
    EXPECT_NO_THROW(processor.setFromLegacySettingsMap(values));

    EXPECT_EQ(processor.getParameterValue(ids::dryLevel), -10.0f);
    EXPECT_EQ(processor.getParameterValue(ids::reverbLevel), -20.0f);
    EXPECT_FLOAT_EQ(processor.getParameterValue(ids::reverbTime), 3.2f);
}

// A state of the older layout cut short applies nothing: no value is made of bytes that are not there.
TEST_F(FullProcessor, AShortOlderStateStopsCleanly)
{
    // The lengths are the count alone, ten whole records, 25 records plus 6 bytes, and one byte
    // short of all 26. Each load is refused, and algorithm and reverb time stay at 0 and 2.0.
    for (int bytes : { 4, 4 + 8 * 10, 4 + 8 * 25 + 6, 4 + 8 * 26 - 1 })
    {
        EXPECT_FALSE(processor.loadState(legacyState(legacyValues(), bytes))) << bytes;
        EXPECT_EQ(processor.getParameterValue(ids::algorithm), 0.0f) << bytes;
        EXPECT_EQ(processor.getParameterValue(ids::reverbTime), 2.0f) << bytes;
    }
}

TEST_F(FullProcessor, OtherCountsAreTheBinaryState)
{
    processor.setParameterValue(ids::roomSize, 77.0f, nullptr, false);
    processor.setParameterValue(ids::algorithm, 1.0f, nullptr, false);
    auto stream = std::make_shared<files::MemoryStream>(512);
    processor.saveState(stream);
    // 4 bytes of count plus 56 records of 8 bytes = 452. With 56 in the count rather than the
    // older record count, loadState reads it as the current binary state.
    EXPECT_EQ(stream->getLength(), 4 + 56 * 8);
    stream->setPosition(0);

    TamberlynProcessor restored;
    ASSERT_TRUE(restored.loadState(stream));
    for (int id = 0; id < 56; ++id)
        EXPECT_EQ(restored.getParameterValue(id), processor.getParameterValue(id)) << "id " << id;
}

//==============================================================================
// Presets of the older layout

TEST_F(FullProcessor, RecognisesOlderPresetsByTheNameOfParameterOne)
{
    // Only the exact name ReverbLevel on parameter 1 marks an older preset.
    ASSERT_TRUE(processor.loadPresetXml(legacyPreset(legacyValues(), "ReverbLevel").get()));
    expectConverted(convertedValues());

    // Parameters the older layout did not have are at their defaults: the preset load reset them.
    EXPECT_EQ(processor.getParameterValue(decay + ids::highCutEnable), 1.0f);

    // Near misses in spacing, case or suffix are not the marker, and nothing is converted.
    for (const juce::String name : { "Reverb Level", "reverblevel", "ReverbLevel2" })
    {
        TamberlynProcessor current;
        auto preset = legacyPreset(legacyValues(), name);
        EXPECT_FALSE(current.checkForLegacyPreset(preset.get())) << name;
        EXPECT_EQ(current.getParameterValue(ids::algorithm), 0.0f) << name;
    }

    // Only parameter 1 counts.
    auto values = legacyValues();
    auto moved = legacyPreset(values, "Value1");
    // The marker on another child (index 2) while parameter 1 is named Value1 does not count.
    moved->getChildByName("ParameterSettings")->getChildElement(2)->setAttribute("name", "ReverbLevel");
    EXPECT_FALSE(processor.checkForLegacyPreset(moved.get()));

    // A preset without ParameterSettings, and one with an empty ParameterSettings, are both
    // refused.
    juce::XmlElement withoutSettings("Preset");
    EXPECT_FALSE(processor.checkForLegacyPreset(&withoutSettings));
    juce::XmlElement empty("Preset");
    empty.createNewChildElement("ParameterSettings");
    EXPECT_FALSE(processor.checkForLegacyPreset(&empty));
}

// An older preset or state that lacks a value the conversion reads is refused whole: nothing is converted in
// part, and the document is not read under the current numbering either (its reverb time, key 2, would land
// on the reverb level).
TEST_F(FullProcessor, AnOlderPresetOrStateMissingAValueIsRefusedWithNothingChanged)
{
    // Non-default values are snapshotted first, so a partial conversion or a load under the
    // current numbering would show up as a changed id.
    processor.setParameterValue(ids::roomSize, 77.0f, nullptr, false);
    processor.setParameterValue(ids::reverbLevel, -9.0f, nullptr, false);
    std::vector<float> before;
    for (int id = 0; id < processor.getNumOfParameters(); ++id)
        before.push_back(processor.getParameterValue(id));
    const auto expectUnchanged = [&](const std::string& what) {
        for (int id = 0; id < processor.getNumOfParameters(); ++id)
            EXPECT_EQ(processor.getParameterValue(id), before[static_cast<size_t>(id)]) << what << ", id " << id;
    };

    // Keys 2 and 22 are removed in turn; both loadPresetXml and checkForLegacyPreset must refuse.
    for (int missing : { 2, 22 })
    {
        auto values = legacyValues();
        values.erase(missing);
        const auto preset = legacyPreset(values, "ReverbLevel");
        const std::string what = "preset without key " + std::to_string(missing);
        EXPECT_FALSE(processor.loadPresetXml(preset.get())) << what;
        expectUnchanged(what);
        EXPECT_FALSE(processor.checkForLegacyPreset(preset.get())) << what;
        expectUnchanged(what + ", converted directly");
    }

    // 26 records, one key twice: key 22 is missing.
    auto values = legacyValues();
    values.erase(22);
    auto state = legacyState(values);
    // Position 4 + 25·8 = 204 is just past the 25 records written, so the extra key-2 record
    // becomes the 26th the header claims.
    state->setPosition(4 + 25 * 8);
    const std::int32_t repeated = 2;
    const float value = 9.0f;
    state->write(&repeated, 4);
    state->write(&value, 4);
    state->setPosition(0);
    bool loaded = true;
    EXPECT_NO_THROW(loaded = processor.loadState(state));
    EXPECT_FALSE(loaded);
    expectUnchanged("state with a repeated key");
}
} // namespace
} // namespace zolt::audio
