#pragma once

#include "processing/BaseAudioProcessor.h"
#include "processing/ProcessorSettingsManager.h"
#include "processing/TypedProcessorParameter.h"

#include <array>
#include <memory>
#include <string>

namespace zolt::audio
{
class BaseAudioWriter;
class TamberlynProcessor;

// The four programs of the basic processor: one line of base64 each, of a complete preset of the full
// processor. Made at library load.
namespace tamberlyn_basic_presets
{
extern const std::string platePreset;
extern const std::string roomPreset;
extern const std::string hallPreset;
extern const std::string lushHallPreset;
} // namespace tamberlyn_basic_presets

// The processor of the basic edition: a front of two parameters, "Program" and "Mix", for a complete
// reverb. Program loads one of four embedded programs into the inner full processor; Mix drives the
// inner dry and reverb levels and mutes through a fixed law. Audio, formats, reset and the level
// writers go to the inner processor; block size, latency and properties stay here, so this processor
// always runs directly and reports no latency.
class TamberlynBasicProcessor : public BaseAudioProcessor, public zolt::ProcessorSettingsManager
{
public:
    enum class ReverbProgram : int
    {
        plate = 0,
        room = 1,
        hall = 2,
        lushHall = 3
    };

    static constexpr int programParameterId = 0;
    static constexpr int mixParameterId = 1;

    // What the mix law sets in the inner processor. ER Mute follows Reverb Mute.
    struct MixSettings
    {
        bool dryMute;
        bool reverbMute;
        float reverbLevel; // dB
        float dryLevel;    // dB
    };

    // The mix law for a mix of d percent, in single precision. The mute thresholds are strict: 99.9
    // keeps the dry signal and 0.1 the reverb. Arguments outside 0 to 100 give the floor levels for a
    // negative square root and levels beyond the range above it; callers pass a clamped value.
    static MixSettings computeMixSettings(float d);

    // Loads Hall and applies the law for the default Mix of 100 %.
    TamberlynBasicProcessor();
    ~TamberlynBasicProcessor() override;

    // Stores the formats here and returns the inner processor's answer for them.
    bool setFormat(const AudioFormat& input, const AudioFormat& output) override;
    bool allowChannelCountChange() override;
    // Stored here; the inner processor is readied for blocks of up to that length.
    void setEstimatedBlockSize(int blockSize) override;

    // The base setter, then on every call, whether or not the stored value changed: Program reloads the
    // program it now holds, Mix applies the law to the requested value clamped to 0 to 100 (a NaN
    // changes nothing).
    void setParameterValue(int id, float value, void* source, bool notify) override;

    void reset() override;
    void setNonRealtime(bool nonRealtime) override;
    double getTailLengthSeconds() override;
    Signal32 process(const Signal32& input, bool bypassed) override;
    using BaseAudioProcessor::process;

    // Processor, property and preset listeners, told apart by their type.
    using BaseAudioProcessor::addListener;
    using BaseAudioProcessor::removeListener;
    using ProcessorSettingsManager::addListener;
    using ProcessorSettingsManager::removeListener;

    std::string getName() override;
    zolt::UUID getUniqueIdentifier() override;

    // The editor of this processor is a TamberlynBasicUI.
    bool hasUserInterface() override;
    ProcessorUI* createUserInterface() override;

    // Loads a program (base64 of a preset document) into the inner processor; parameters 0 to 3 of the
    // inner processor are left to the mix law. The listeners are told settingsChanged in any case, also
    // when the text is not a preset.
    void loadProgram(const std::string& base64Text);
    // As loadProgram with the program's text, from the values read out of it at construction: no decoding,
    // no parsing and no allocation, so that a change of Program, which hosts send with the audio, can be
    // applied on the audio thread.
    void loadProgram(ReverbProgram which);

    // Registers and removes an output sink with the inner engine (the editor's level meter).
    void addLevelAnalyzerOutput(BaseAudioWriter* writer);
    void removeLevelAnalyzerOutput(BaseAudioWriter* writer);

    // The inner full processor.
    TamberlynProcessor& getInnerProcessor() { return *reverb; }

    // The processor-id of this processor's presets: 4e2b443b-430a-4853-97b505faaf7a52e7.
    static const zolt::UUID m_uuid;

private:
    void applyMixLaw(float requestedMix);
    void loadProgramDocument(juce::XmlElement* document);

    TypedProcessorParameter<ReverbProgram> program;
    TypedProcessorParameter<float> mix;
    std::unique_ptr<TamberlynProcessor> reverb;
    // What each of the four programs sets in the inner processor, by ReverbProgram.
    std::array<ProcessorSettingsManager::PresetValues, 4> programValues;
};
} // namespace zolt::audio
