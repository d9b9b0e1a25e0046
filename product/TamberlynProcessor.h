#pragma once

#include "engine/Reverberation.h"
#include "processing/ProcessorSettingsManager.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace zolt::audio
{
// The complete reverb processor: the engine in its 56-parameter form with presets, A/B compare and undo.
//
// On top of the engine it adds its preset identity, the processing-latency preference (property 8192,
// persisted as "Latency") that switches the engine between direct and threaded block processing, and the
// import of the older 26-value state and preset layout.
class TamberlynProcessor : public Reverberation, public zolt::ProcessorSettingsManager
{
public:
    // The engine's threaded block size in samples (an int); 0 processes every host block directly.
    static constexpr int latencyPropertyId = 8192;

    // The older layout: legacy key (0 to 25) -> value.
    using LegacySettingsMap = std::map<int, float>;

    // Records in a state of the older layout; a current state announces 56.
    static constexpr int legacyRecordCount = 26;

    TamberlynProcessor();
    ~TamberlynProcessor() override;

    // Reacts to property 8192 only. Throws std::runtime_error when the value is not an int.
    void onPropertyChanged(int id, const Variant& value) override;

    // Reads a binary state, or a state of the older layout when it announces 26 records. A state of the
    // older layout that ends before its 26 records, or lacks a value the conversion needs (a repeated
    // key), changes nothing and gives false.
    bool loadState(std::shared_ptr<zolt::files::InputStream> stream) override;

    // Converts values of the older layout into current parameters, one parameter at a time, and returns
    // true. A map that lacks a key the conversion needs changes nothing and gives false.
    bool setFromLegacySettingsMap(const LegacySettingsMap& settings);

    // Refuses a preset of the older layout that lacks a value the conversion needs: such a document is
    // neither converted in part nor read under the current numbering.
    bool acceptsPreset(const juce::XmlElement& preset) override;

    // True when the preset has the older layout (parameter 1 named "ReverbLevel") and was applied whole.
    bool checkForLegacyPreset(juce::XmlElement* preset) override;

    void getPreferencesProperties(std::vector<std::shared_ptr<BasePropertyRepresentation>>& properties) override;
    void getPersistentProperties(std::vector<std::tuple<int, std::string>>& properties) override;

    zolt::UUID getUniqueIdentifier() override;

    // Processor, property and preset listeners, told apart by their type.
    using Reverberation::addListener;
    using Reverberation::removeListener;
    using ProcessorSettingsManager::addListener;
    using ProcessorSettingsManager::removeListener;

    // A new TamberlynUI on this processor, owned by the caller.
    bool hasUserInterface() override;
    ProcessorUI* createUserInterface() override;

    // The processor-id of this processor's presets: f7b6dc38-01f9-4cf9-90d43e47b3913e80.
    static const zolt::UUID m_uuid;

private:
    // Every key the conversion reads: 2 to 22, and 0 and 1 for the levels that are not ignored.
    bool hasEveryLegacyKey(const LegacySettingsMap& settings) const;
};
} // namespace zolt::audio
