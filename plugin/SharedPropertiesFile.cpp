#include "plugin/SharedPropertiesFile.h"

#include <juce_events/juce_events.h>

namespace zolt
{
juce::PropertiesFile::Options SharedPropertiesFile::withoutAutomaticSaving(Options options)
{
    options.millisecondsBeforeSaving = -1;
    return options;
}

SharedPropertiesFile::SharedPropertiesFile(const juce::File& file, const Options& options)
    : juce::PropertiesFile(file, withoutAutomaticSaving(options))
    , saveDelay(options.millisecondsBeforeSaving)
{
}

SharedPropertiesFile::~SharedPropertiesFile()
{
    delayedSave.stopTimer();
    saveOwnChanges();
}

void SharedPropertiesFile::setOwnValue(const juce::String& key, const juce::var& value)
{
    pendingValues.set(key, value);
    setValue(key, value);

    // Timer callbacks need the message thread; without one the value waits for an explicit save.
    if (saveDelay == 0)
        saveOwnChanges();
    else if (saveDelay > 0 && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        delayedSave.startTimer(saveDelay);
}

void SharedPropertiesFile::setOwnValue(const juce::String& key, const juce::XmlElement& xml)
{
    setOwnValue(key, juce::var(xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())));
}

bool SharedPropertiesFile::saveOwnChanges()
{
    if (pendingValues.isEmpty())
        return true;

    reload();
    for (const auto& value : pendingValues)
        setValue(value.name.toString(), value.value);

    if (!save())
        return false;
    pendingValues.clear();
    return true;
}

void SharedPropertiesFile::DelayedSave::timerCallback()
{
    stopTimer();
    owner.saveOwnChanges();
}
} // namespace zolt
