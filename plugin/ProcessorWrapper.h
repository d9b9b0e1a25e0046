#pragma once

#include "foundation/InputStream.h"
#include "foundation/signals/SignalQueue.h"
#include "plugin/HostParameterDisplay.h"
#include "plugin/ProcessingErrorReport.h"
#include "plugin/SharedPropertiesFile.h"
#include "processing/AudioFormat.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/HostProperties.h"
#include "ui/editors/ProcessorUI.h"
#include "ui/widgets/DarkTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Steinberg::Vst
{
class IComponentHandler;
} // namespace Steinberg::Vst

namespace zolt::theme
{
// The one theme of the process: made by the first wrapper, deleted with the last (or at library unload).
// Touched only on the message thread.
extern std::unique_ptr<DarkTheme> themePtr;
extern int themeRefCount;
} // namespace zolt::theme

namespace zolt
{
// Turns a processor into a plug-in framework processor: forwards preparation, block processing, reset and
// bus-layout questions, and presents each processor parameter to the host through a ParameterWrapper.
// A product derives from it and passes its names, plug-in code, version and buses.
class ProcessorWrapper : public juce::AudioProcessor,
                         public juce::VSTCallbackHandler,
                         public juce::VST3ClientExtensions,
                         private juce::Timer
{
public:
    // Products and tests describe their buses with it.
    using juce::AudioProcessor::BusesProperties;

    // A negative majorVersion takes the number before the first "." of the version text.
    ProcessorWrapper(std::shared_ptr<audio::BaseAudioProcessor> processorToWrap, const juce::String& pluginName,
                     const juce::String& pluginShortName, std::uint32_t code, const juce::String& versionText,
                     int majorVersionNumber, const BusesProperties& buses);
    // Stores the UI language and the processor's persistent properties in the properties file.
    ~ProcessorWrapper() override;

    // The vendor name, a blank and the short name.
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    // Processes exactly as processBlock; the processor decides what bypassing means.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    // The processor's tail, as the host reads it.
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    // Passes the host's processing mode on to the processor. Where it turns from real time to offline, a
    // render (an export) starts: the next block resets the processor first, so that every render of the same
    // input and settings comes out the same, whatever played before it.
    void setNonRealtime(bool isNonRealtime) noexcept override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation(const void* data, int sizeInBytes) override;
    // The track name becomes processor property 8, its colour property 9.
    void updateTrackProperties(const TrackProperties& properties) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    virtual juce::String getShortName() const;
    // Applies the part of the host state blob after its header: the processor's binary state and the
    // preset name. False when the state did not load or the name block is damaged (a length beyond the
    // blob, a name that is not well-formed UTF-8 or holds a NUL, an older name longer than
    // longestLegacyPresetName).
    virtual bool parseSettings(std::shared_ptr<files::InputStream> stream, unsigned int versionCode);
    juce::pointer_sized_int handleVstManufacturerSpecific(juce::int32 index, juce::pointer_sized_int value,
                                                          void* ptr, float opt) override;
    // 1 for the exact text "wantsChannelCountNotifications", else 0.
    juce::pointer_sized_int handleVstPluginCanDo(juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                 float opt) override;

    std::shared_ptr<audio::BaseAudioProcessor> getBaseAudioProcessor() const { return processor; }
    HostParameterDisplay& getHostParameterDisplay() { return *hostParameterDisplay; }

    // The VST 3 host's component handler; with it the wrapper watches the tail (checkTailLength).
    void setIComponentHandler(Steinberg::FUnknown* handler) override;
    // A host that read a tail shorter than the processor's present one could stop processing too early and cut
    // the sound: it is asked to read it again (a restart for a changed latency, which also re-reads the tail).
    // A shorter tail is not announced, since the restart would interrupt the sound for nothing. Called by a
    // timer on the message thread.
    void checkTailLength();
    // Writes what block processing caught since the last call to the standard error stream. Called by a timer
    // on the message thread: the audio thread only keeps the text.
    void reportProcessingErrors();

    // The host state blob: magic 'ZOLT', plug-in code and version code (int32 each), the processor's binary
    // state, the preset-name marker, the name's byte count (int32) and its UTF-8 bytes. Little-endian.
    void getParameterSettings(juce::OutputStream& stream);
    // True when the blob was accepted. A blob that is refused, or that fails while it is applied, leaves
    // the processor's settings and the preset name as they were.
    bool setParameterSettings(juce::InputStream& stream);

    // Major, minor and patch of the version text in one byte each: "2.2.1" gives 0x00020201.
    int getVersionCode() const;

    // The per-user properties file ($XDG_CONFIG_HOME/Zolt Digital/<application name>.prop).
    std::unique_ptr<SharedPropertiesFile> createPropertiesFile() const;
    // The plug-in name without blanks and colons; a name that ends in neither a letter nor a digit gets
    // the major version first ("My FX:" with major version 3 gives "MyFX3").
    static juce::String getPropertiesFileApplicationName(const juce::String& pluginName, int majorVersionNumber);
    void loadProcessorProperties();
    void saveProcessorProperties();
    // The editor's persistent settings (key "<processor name>-Settings", element "UI-SETTINGS"): read back
    // into the editor's existing properties, each re-announced; written whenever an editor closes.
    void reloadUiProperties(audio::ProcessorUI& editor);
    void saveUiProperties(audio::ProcessorUI& editor);

    // Resolves the UI language, loads the translation file and installs the translation hook.
    void initializeLocalization();
    // /usr/share/Zolt Digital/<name>/Localization/<name without blanks>_<code>.loc
    static juce::File getLocalizationFile(const juce::String& candidateName, const juce::String& languageCode);
    static juce::File getLocalizationFile(const juce::File& sharedDataFolder, const juce::String& candidateName,
                                          const juce::String& languageCode);
    // The first candidate whose file exists, else the last candidate's file.
    static juce::File findLocalizationFile(const juce::File& sharedDataFolder, const juce::StringArray& candidates,
                                           const juce::String& languageCode);
    // Makes the file's translations current (none when it does not exist) and installs the translation hook.
    static void installTranslations(const juce::File& translationFile);
    // The part of a translation file that is read, as text: its first maximumTranslationBytes bytes (up to the
    // last whole line) and in them the first maximumTranslations entries. Only a regular file is read. The
    // framework looks a text up among all entries in turn, so each translation costs time in their number.
    static juce::String readTranslations(const juce::File& translationFile);
    static constexpr int maximumTranslationBytes = 1 << 20;
    static constexpr int maximumTranslations = 4096;
    // The language code of a display language such as "en-US": its language part; for Chinese "zh-hant"
    // with the regions HK, TW and MO, else "zh-hans".
    static juce::String getDefaultLanguageCode(const juce::String& displayLanguage);
    // The system's display language as "language-region". JUCE reports a locale's language by name on
    // Linux, so the POSIX locale of messages (LC_ALL, LC_MESSAGES, LANG) is used unless JUCE's answer
    // already starts with a language code.
    static juce::String getSystemDisplayLanguage();
    // "de_DE.UTF-8@euro" gives "de-DE"; "C", "POSIX" and "" give "".
    static juce::String getDisplayLanguageFromLocale(const juce::String& localeName);

    // Announces a length-prefixed preset name in the state blob.
    static constexpr std::uint64_t presetNameMarker = 0x8704AF4A0943473FULL;
    // Announces a NUL-terminated preset name (older blobs; read only).
    static constexpr std::uint64_t legacyPresetNameMarker = 0x8704AF4A0943473EULL;
    // The longest such name, in bytes, that a blob may hold. Preset names are file names or the names of
    // preset files: a few hundred bytes at most.
    static constexpr int longestLegacyPresetName = 1024;
    static constexpr std::int32_t stateMagic = 0x5A4F4C54; // 'ZOLT'

    // The format of a host channel set: one speaker per channel, in the set's order.
    static audio::AudioFormat getFormatFromChannelSet(const juce::AudioChannelSet& channelSet, double sampleRate);

    // The bus-layout check for a given host application (the running one in isBusesLayoutSupported): some
    // hosts limit the channel count or must not be offered a change of channel count.
    bool isBusesLayoutSupportedByHost(const BusesLayout& layouts, const juce::File& hostApplication) const;

protected:
    std::shared_ptr<audio::BaseAudioProcessor> processor;
    juce::String name;
    juce::String shortName;
    std::uint32_t pluginCode = 0;
    juce::String version;
    int majorVersion = 0;

    // The framework's millisecond counter when the last state restore finished; for 200 ms after it the
    // host's program changes are dropped.
    juce::uint32 lastStateRestoreTime = 0;
    std::unique_ptr<SharedPropertiesFile> propertiesFile;

    // Largest channel count of the main input and the main output bus.
    int maxChannels = 14;
    // The processor's output delay as last seen by block processing.
    int currentOutputDelay = 0;
    // The latency last reported to the host.
    int reportedLatency = 0;
    ProcessingErrorReport processingErrors;
    // The processing mode last set by the host, and whether a render starts with the next block.
    std::atomic<bool> offlineProcessing { false };
    std::atomic<bool> offlineRenderStarts { false };
    // Delays the output of a processor whose output lags by currentOutputDelay samples.
    audio::SignalQueue<audio::Signal32> delayQueue;
    // The blocks of the input buses as the processor takes them, made at preparation for the longest block, so
    // that a block only narrows their views; and the vector form's list of outputs, with room made beforehand.
    std::vector<audio::Signal32> inputSignals;
    std::vector<audio::Signal32> outputSignals;
    // The host's component handler (a reference of ours), null until the host gives one.
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr;
    // The longest tail the host read or was told to read again; infinity until it first reads one.
    mutable std::atomic<double> tailKnownToHost { std::numeric_limits<double>::infinity() };
    // Shows the host the parameter values it did not set itself (undo, A/B, presets, programs).
    std::unique_ptr<HostParameterDisplay> hostParameterDisplay;

private:
    // Counts this wrapper in the shared theme's users for as long as it lives, also when its constructor
    // fails after taking the theme.
    class ThemeReference
    {
    public:
        ThemeReference();
        ~ThemeReference();
        ThemeReference(const ThemeReference&) = delete;
        ThemeReference& operator=(const ThemeReference&) = delete;
    };

    ThemeReference themeReference;

    // The key of the processor's persistent properties: its name, blanks turned into dashes, then suffix.
    juce::String getSettingsKey(const char* suffix) const;
    // The stored texts of the listed keys converted in place into the container's values, each announced.
    void loadPersistentProperties(PropertyContainer& container, const std::vector<std::tuple<int, std::string>>& list,
                                  const juce::String& key);
    // The listed properties the container holds, as the text of one element under the key.
    void savePersistentProperties(const PropertyContainer& container,
                                  const std::vector<std::tuple<int, std::string>>& list, const juce::String& key,
                                  const char* elementName);
    void internalProcess(juce::AudioBuffer<float>& buffer, bool bypassed);
    // Empties the delay queue and, with an output delay, primes it with that many zero samples.
    void restartDelayQueue();
    // Storage of the input and output signals for blocks of up to maximumBlockSize samples on the present buses.
    void reserveProcessingSignals(int maximumBlockSize);
    // The block of a failed processing call comes out silent.
    void silenceAfterFailure(juce::AudioBuffer<float>& buffer);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProcessorWrapper)
};
} // namespace zolt
