#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zolt
{
// A properties file that several plug-in instances, in one process or in several, share. Each instance
// reads the whole file, but a save first reloads the file and then writes only the keys this object set,
// so that one instance's save never takes back what another one stored meanwhile.
// Values are set through setOwnValue; the framework's setValue would change the memory copy only.
class SharedPropertiesFile : public juce::PropertiesFile
{
public:
    // options.millisecondsBeforeSaving is the delay between the last own change and the save (0: at once,
    // below 0 or without a message thread: only by saveOwnChanges and the destructor).
    SharedPropertiesFile(const juce::File& file, const Options& options);
    // Saves what is still pending.
    ~SharedPropertiesFile() override;

    void setOwnValue(const juce::String& key, const juce::var& value);
    // Stored as the element's text, as the framework stores XML values.
    void setOwnValue(const juce::String& key, const juce::XmlElement& xml);

    // Reloads the file, puts this object's pending values on top and writes it. True when nothing was
    // pending or the file was written; on failure the values stay pending.
    bool saveOwnChanges();

private:
    // The framework's own delayed save would write every key; this object runs its own.
    static Options withoutAutomaticSaving(Options options);

    class DelayedSave : public juce::Timer
    {
    public:
        explicit DelayedSave(SharedPropertiesFile& file) : owner(file) {}
        void timerCallback() override;

    private:
        SharedPropertiesFile& owner;
    };

    juce::NamedValueSet pendingValues;
    int saveDelay;
    DelayedSave delayedSave{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SharedPropertiesFile)
};
} // namespace zolt
