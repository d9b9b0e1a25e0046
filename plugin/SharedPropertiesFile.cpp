#include "plugin/SharedPropertiesFile.h"

#include "processing/UntrustedXml.h"

namespace zolt
{
namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";

// The keys and values of a properties file in the framework's XML form; false when the file is refused.
bool readProperties(const juce::File& file, juce::StringPairArray& values)
{
    const auto document = parseUntrustedXml(file);
    if (document == nullptr || !document->hasTagName(fileTag))
        return false;

    int keys = 0;
    for (auto* element : document->getChildWithTagNameIterator(valueTag))
    {
        const auto name = element->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        if (++keys > SharedPropertiesFile::maximumKeys)
            return false;
        const auto* child = element->getFirstChildElement();
        values.set(name, child != nullptr ? child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : element->getStringAttribute("val"));
    }
    return true;
}
} // namespace

SharedPropertiesFile::SharedPropertiesFile(const juce::File& propertiesFile, int millisecondsBeforeSaving)
    : file(propertiesFile), saveDelay(millisecondsBeforeSaving)
{
    reload();
}

SharedPropertiesFile::~SharedPropertiesFile()
{
    delayedSave.stopTimer();
    saveOwnChanges();
}

bool SharedPropertiesFile::containsKey(const juce::String& key) const
{
    return values.containsKey(key);
}

juce::String SharedPropertiesFile::getValue(const juce::String& key, const juce::String& defaultValue) const
{
    return values.getValue(key, defaultValue);
}

std::unique_ptr<juce::XmlElement> SharedPropertiesFile::getXmlValue(const juce::String& key) const
{
    return parseUntrustedXml(getValue(key));
}

void SharedPropertiesFile::setOwnValue(const juce::String& key, const juce::String& value)
{
    pendingValues.set(key, value);
    values.set(key, value);

    // Timer callbacks need the message thread; without one the value waits for an explicit save.
    if (saveDelay == 0)
        saveOwnChanges();
    else if (saveDelay > 0 && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        delayedSave.startTimer(saveDelay);
}

void SharedPropertiesFile::setOwnValue(const juce::String& key, const juce::XmlElement& xml)
{
    setOwnValue(key, xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

bool SharedPropertiesFile::reload()
{
    juce::StringPairArray stored(false);
    if (file == juce::File() || !file.exists() || readProperties(file, stored))
    {
        values = stored;
        return true;
    }

    // Refused: what it holds is kept beside the file that takes its place.
    auto backup = file.getSiblingFile(file.getFileName() + ".bak");
    if (backup.exists())
        backup = backup.getNonexistentSibling();
    if (!file.moveFileTo(backup))
        return false;
    backupFile = backup;
    values.clear();
    return true;
}

bool SharedPropertiesFile::saveOwnChanges()
{
    if (pendingValues.size() == 0)
        return true;
    if (file == juce::File() || !reload())
        return false;

    values.addArray(pendingValues);
    if (!write())
        return false;
    pendingValues.clear();
    return true;
}

bool SharedPropertiesFile::write() const
{
    juce::XmlElement document(fileTag);
    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement(valueTag);
        element->setAttribute("name", keys[i]);
        // A value that is XML is stored as XML, as the framework stores it.
        if (auto xml = parseUntrustedXml(texts[i]))
            element->addChildElement(xml.release());
        else
            element->setAttribute("val", texts[i]);
    }
    return file.getParentDirectory().createDirectory().wasOk() && document.writeTo(file);
}

void SharedPropertiesFile::DelayedSave::timerCallback()
{
    stopTimer();
    owner.saveOwnChanges();
}
} // namespace zolt
