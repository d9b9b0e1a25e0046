// The older layout of the full processor: a 26-value binary state and presets whose parameter 1 is named
// "ReverbLevel". Both become a map of legacy keys that one conversion turns into current parameters.

#include "product/TamberlynProcessor.h"

#include "engine/ReverberationParameterIds.h"
#include "foundation/InputStream.h"

#include <cmath>
#include <cstdint>

namespace zolt::audio
{
namespace
{
namespace ids = reverb_parameters;

constexpr int decay = ids::decayBands;
constexpr int equalizer = ids::outputEqualizer;

template <typename Value>
bool readValue(zolt::files::InputStream& stream, Value& value)
{
    return stream.read(&value, static_cast<int>(sizeof(Value))) == static_cast<int>(sizeof(Value));
}

// The early-reflection pattern of an older type number: the older "Room" and "Hall" pairs became one
// pattern each; -1 for numbers that have none.
int earlyReflectionsTypeOf(float legacyType)
{
    const double rounded = nearestInteger(static_cast<double>(legacyType));
    if (!(rounded >= 0.0 && rounded <= 10.0))
        return -1;
    const int type = static_cast<int>(rounded);
    if (type <= 1)
        return static_cast<int>(EarlyReflectionsType::room);
    if (type <= 3)
        return static_cast<int>(EarlyReflectionsType::hallMiddle);
    return type;
}

// Reads every entry of a preset's parameter settings into settings; true when the preset has the older
// layout (parameter 1 named "ReverbLevel").
bool readLegacyPreset(const juce::XmlElement& preset, TamberlynProcessor::LegacySettingsMap& settings)
{
    auto* parameterSettings = preset.getChildByName("ParameterSettings");
    if (parameterSettings == nullptr)
        return false;

    bool legacy = false;
    for (auto* entry : parameterSettings->getChildIterator())
    {
        const int key = entry->getIntAttribute("id", -1);
        if (key == 1 && entry->getStringAttribute("name") == "ReverbLevel")
            legacy = true;
        settings[key] = static_cast<float>(entry->getDoubleAttribute("value", 0.0));
    }
    return legacy;
}
} // namespace

bool TamberlynProcessor::loadState(std::shared_ptr<zolt::files::InputStream> stream)
{
    const auto start = stream->getPosition();

    std::int32_t count = 0;
    if (readValue(*stream, count) && count == legacyRecordCount)
    {
        // Nothing is applied unless all 26 records are there: no value is made of bytes that were not read.
        LegacySettingsMap settings;
        for (int k = 0; k < legacyRecordCount; ++k)
        {
            std::int32_t key = 0;
            float value = 0.0f;
            if (!readValue(*stream, key) || !readValue(*stream, value))
                return false;
            settings[key] = value;
        }
        return setFromLegacySettingsMap(settings);
    }

    stream->setPosition(start);
    return Reverberation::loadState(stream);
}

bool TamberlynProcessor::hasEveryLegacyKey(const LegacySettingsMap& settings) const
{
    // Keys 0 and 1 are read only for levels that are not ignored; 23 to 25 never.
    for (int key = 0; key <= 22; ++key)
    {
        const bool read = !(key == 0 && presetParametersToIgnore.count(ids::dryLevel) != 0)
                          && !(key == 1 && presetParametersToIgnore.count(ids::reverbLevel) != 0);
        if (read && settings.count(key) == 0)
            return false;
    }
    return true;
}

bool TamberlynProcessor::setFromLegacySettingsMap(const LegacySettingsMap& settings)
{
    if (!hasEveryLegacyKey(settings))
        return false;

    const auto set = [this](int id, float value) { setParameterValue(id, value, nullptr, true); };
    const auto ignored = [this](int id) { return presetParametersToIgnore.count(id) != 0; };

    set(ids::algorithm, static_cast<float>(ReverbAlgorithm::legacyHall));
    if (!ignored(ids::dryLevel))
        set(ids::dryLevel, settings.at(0));
    if (!ignored(ids::reverbLevel))
        set(ids::reverbLevel, settings.at(1));
    set(ids::reverbTime, settings.at(2));

    // The older low shelf had no switch: 100 % meant no shelf.
    const float lowShelfTime = settings.at(3);
    set(decay + ids::lowShelfEnable, lowShelfTime == 100.0f ? 0.0f : 1.0f);
    set(decay + ids::lowShelfLevel, lowShelfTime);
    set(decay + ids::lowShelfFrequency, settings.at(4));

    // The older high damping becomes a fixed-time shelf a little below its frequency.
    set(decay + ids::highShelfEnable, 1.0f);
    set(decay + ids::highShelfLevel, 50.0f);
    set(decay + ids::highShelfFrequency, settings.at(5) * 0.7f);

    set(ids::preDelay, settings.at(6));
    set(ids::roomSize, settings.at(7));
    set(ids::spread, settings.at(8));
    set(ids::modulationRate, settings.at(9));
    set(ids::modulationDepth, settings.at(10));
    set(ids::earlyReflectionsBoost, settings.at(11));

    const int type = earlyReflectionsTypeOf(settings.at(12));
    if (type >= 0)
        set(ids::earlyReflectionsType, static_cast<float>(type));

    set(equalizer + ids::lowCutEnable, 1.0f);
    set(equalizer + ids::lowCutFrequency, settings.at(13));
    set(equalizer + ids::lowCutSlope, settings.at(14));
    set(equalizer + ids::lowShelfEnable, 1.0f);
    set(equalizer + ids::lowShelfFrequency, settings.at(15));
    set(equalizer + ids::lowShelfLevel, settings.at(16));
    set(equalizer + ids::lowShelfSlope, settings.at(17));
    set(equalizer + ids::highShelfEnable, 1.0f);
    set(equalizer + ids::highShelfFrequency, settings.at(18));
    set(equalizer + ids::highShelfLevel, settings.at(19));
    set(equalizer + ids::highShelfSlope, settings.at(20));
    set(equalizer + ids::highCutEnable, 1.0f);
    set(equalizer + ids::highCutFrequency, settings.at(21));
    set(equalizer + ids::highCutSlope, settings.at(22));
    return true;
}

bool TamberlynProcessor::acceptsPreset(const juce::XmlElement& preset)
{
    LegacySettingsMap settings;
    return !readLegacyPreset(preset, settings) || hasEveryLegacyKey(settings);
}

bool TamberlynProcessor::checkForLegacyPreset(juce::XmlElement* preset)
{
    LegacySettingsMap settings;
    return readLegacyPreset(*preset, settings) && setFromLegacySettingsMap(settings);
}
} // namespace zolt::audio
