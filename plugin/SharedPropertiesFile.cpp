#include "plugin/SharedPropertiesFile.h"

#include "plugin/CompactXml.h"

#include "foundation/File.h"
#include "foundation/FileLock.h"
#include "foundation/FileReplacement.h"
#include "foundation/TextDecoding.h"
#include "processing/UntrustedXml.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace zolt
{
namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
// Around the values, as the framework writes its properties files; each value is on a line of its own.
const char* const fileStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
const char* const fileEnd = "</PROPERTIES>\n";
const char* const lineStart = "  ";
const char* const lineEnd = "\n";

// The keys and values of a properties file's text; false when the text is refused. A value stored as an
// element is kept as the element's compact text, the form in which write stores it again, so that reading
// a file and writing it gives the same file.
bool readProperties(const juce::String& text, juce::StringPairArray& values)
{
    const auto document = parseUntrustedXml(text);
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
        values.set(name, child != nullptr ? toCompactXml(*child) : element->getStringAttribute("val"));
    }
    return true;
}

// A key as a log line names it: a key from outside may be long or hold line breaks.
juce::String quoted(const juce::String& key)
{
    const int longest = 64;
    const auto shown = key.substring(0, longest).replaceCharacters("\t\r\n", "   ");
    return "\"" + shown + (key.length() > longest ? "...\"" : "\"");
}

void report(const juce::File& file, const juce::String& message)
{
    juce::Logger::writeToLog(file.getFullPathName() + ": " + message);
}

// One value's VALUE element as the file holds it, in one form, and what it adds to the file.
struct ValueForm
{
    juce::String text;
    std::size_t bytes = 0;
    int attributes = 0;
};

int countAttributes(const juce::XmlElement& element)
{
    int count = element.isTextElement() ? 0 : element.getNumAttributes();
    for (auto* child : element.getChildIterator())
        count += countAttributes(*child);
    return count;
}

// The forms in which a value can be stored within the limits that a reader applies to a single value,
// preferred first: as an element when the value is XML, as the framework stores it; as the text of the
// attribute "val" otherwise, or when the element would break a limit (it nests two levels deeper than the
// value itself). Empty when the value fits in neither.
std::vector<ValueForm> getForms(const juce::String& key, const juce::String& value)
{
    std::vector<ValueForm> forms;
    const auto add = [&forms](const juce::XmlElement& element) {
        const auto text = toCompactXml(element);
        if (isAcceptedXml(juce::String("<") + fileTag + ">" + text + "</" + fileTag + ">"))
            forms.push_back({ text, text.getNumBytesAsUTF8() + std::strlen(lineStart) + std::strlen(lineEnd),
                              countAttributes(element) });
    };

    if (auto xml = parseUntrustedXml(value))
    {
        juce::XmlElement element(valueTag);
        element.setAttribute("name", key);
        element.addChildElement(xml.release());
        add(element);
    }
    juce::XmlElement element(valueTag);
    element.setAttribute("name", key);
    element.setAttribute("val", value);
    add(element);
    return forms;
}

// A value on its way into the file: the forms it fits in, the one chosen, and whether it is written.
struct StoredValue
{
    juce::String key;
    std::vector<ValueForm> forms;
    std::size_t form = 0;
    bool own = false; // set by this object: never left out
    bool kept = true;

    const ValueForm& current() const { return forms[form]; }
};

// Brings the whole file within the reader's limits of bytes, attributes and keys: the largest values that are
// not the object's own go into their other form where that is smaller, or else are left out, each named in
// the log. False when the object's own values alone break the limits.
bool fitWithinLimits(std::vector<StoredValue>& stored, const juce::File& file)
{
    std::size_t bytes = std::strlen(fileStart) + std::strlen(fileEnd);
    int attributes = 0;
    int keys = 0;
    for (const auto& value : stored)
    {
        bytes += value.current().bytes;
        attributes += value.current().attributes;
        ++keys;
    }

    for (;;)
    {
        const bool tooLarge = bytes > std::size_t(maximumXmlBytes);
        const bool tooManyAttributes = attributes > maximumXmlAttributes;
        if (!tooLarge && !tooManyAttributes && keys <= SharedPropertiesFile::maximumKeys)
            return true;

        // The largest in what is over; with too many keys, the largest in bytes.
        const auto measure = [tooLarge, tooManyAttributes](const ValueForm& form) {
            return !tooLarge && tooManyAttributes ? std::size_t(form.attributes) : form.bytes;
        };
        StoredValue* largest = nullptr;
        for (auto& value : stored)
            if (value.kept && !value.own
                && (largest == nullptr || measure(value.current()) > measure(largest->current())))
                largest = &value;
        if (largest == nullptr)
            return false;

        bytes -= largest->current().bytes;
        attributes -= largest->current().attributes;
        const bool smallerForm = (tooLarge || tooManyAttributes) && largest->form + 1 < largest->forms.size()
                                 && measure(largest->forms[largest->form + 1]) < measure(largest->current());
        if (smallerForm)
        {
            ++largest->form;
            bytes += largest->current().bytes;
            attributes += largest->current().attributes;
            continue;
        }
        largest->kept = false;
        --keys;
        report(file, "the value of " + quoted(largest->key) + " is left out: the file would break its limits");
    }
}

} // namespace

SharedPropertiesFile::SharedPropertiesFile(const juce::File& propertiesFile, int millisecondsBeforeSaving)
    : file(propertiesFile), saveDelay(millisecondsBeforeSaving)
{
    // A file that cannot be read now is still the user's: a session that starts from the defaults in its
    // place never writes them over it.
    savingAllowed = reload() != Reading::unreadable;
    if (!savingAllowed)
        report(file, "cannot be read now (" + unreadableReason
                         + "); it is left as it is, and the settings of this session are not saved over it");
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
    ownKeys.addIfNotAlreadyThere(key);

    // Timer callbacks need the message thread; without one the value waits for an explicit save.
    if (saveDelay == 0)
        saveOwnChanges();
    else if (saveDelay > 0 && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        delayedSave.startTimer(saveDelay);
}

void SharedPropertiesFile::setOwnValue(const juce::String& key, const juce::XmlElement& xml)
{
    setOwnValue(key, toCompactXml(xml));
}

SharedPropertiesFile::Reading SharedPropertiesFile::reload()
{
    juce::StringPairArray stored(false);
    auto result = files::FileRead::missing;
    const auto text = file == juce::File() ? juce::String() : readUntrustedXmlText(file, result);
    const int errorNumber = errno;
    if (result == files::FileRead::missing || (result == files::FileRead::complete && readProperties(text, stored)))
    {
        values = stored;
        return Reading::read;
    }

    // Not looked at, opened or read to its end (no descriptor left, no permission, an error of the disk):
    // nothing is known of what it holds, so it stays where it is.
    if (result == files::FileRead::unreadable)
    {
        unreadableReason = std::error_code(errorNumber, std::generic_category()).message();
        return Reading::unreadable;
    }

    // Refused: what it holds is kept beside the file that takes its place. It is renamed, never read or
    // copied, so that a FIFO or a device in the file's place stays what it is and holds nothing up.
    const juce::String reason = result == files::FileRead::notRegularFile ? "not a regular file"
                                : result == files::FileRead::truncated    ? "larger than a properties file may be"
                                                                          : "damaged or not a properties file";
    auto backup = file.getSiblingFile(file.getFileName() + ".bak");
    if (backup.exists())
        backup = backup.getNonexistentSibling();
    if (std::rename(file.getFullPathName().toRawUTF8(), backup.getFullPathName().toRawUTF8()) != 0)
    {
        report(file, reason + " and cannot be moved aside; the settings are neither read nor saved");
        return Reading::stuck;
    }
    report(file, reason + "; moved to " + backup.getFileName() + ", the settings start from their defaults");
    backupFile = backup;
    values.clear();
    return Reading::read;
}

bool SharedPropertiesFile::saveOwnChanges()
{
    if (pendingValues.size() == 0)
        return true;
    if (file == juce::File() || !savingAllowed)
        return false;

    // One save at a time, across processes: each reads the file under the lock and puts only its own changes
    // on top, so that no save writes back an older snapshot over what another one stored meanwhile.
    if (!files::makeFolders(file.getParentDirectory().getFullPathName().toStdString()))
    {
        report(file, "the settings are not saved: its folder cannot be made");
        return false;
    }
    const files::FileLock lock((file.getFullPathName() + ".lock").toStdString(), lockTimeoutMilliseconds);
    if (!lock.isLocked() && !lock.lacksPermission())
    {
        report(file, "the settings are not saved: " + juce::String(lock.getError()));
        return false;
    }
    // A lock file this user may not open (left by a session run as root) must not stop saves that worked before
    // it came; where the file itself cannot be written, the writer says why.
    if (!lock.isLocked() && !lockSkipReported)
    {
        report(file, juce::String(lock.getError()) + "; saves go on without taking turns with other instances");
        lockSkipReported = true;
    }
    const auto reading = reload();
    if (reading == Reading::unreadable)
    {
        // Written without what it holds now, the file would lose every value this object did not set.
        report(file, "the settings are not saved: it cannot be read now (" + unreadableReason + ")");
        return false;
    }
    if (reading != Reading::read)
        return false;

    values.addArray(pendingValues);
    if (!write())
        return false;
    pendingValues.clear();
    return true;
}

bool SharedPropertiesFile::write() const
{
    // Each value in the first form that fits; a value that fits in none is left out.
    std::vector<StoredValue> stored;
    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();
    for (int i = 0; i < values.size(); ++i)
    {
        StoredValue value{ keys[i], getForms(keys[i], texts[i]) };
        value.own = ownKeys.contains(keys[i]);
        if (value.forms.empty())
            report(file, "the value of " + quoted(keys[i])
                             + " is left out: it cannot be stored within the limits of the file");
        else
            stored.push_back(std::move(value));
    }
    if (!fitWithinLimits(stored, file))
    {
        report(file, "the settings are not saved: the values set in this session alone break the limits");
        return false;
    }

    juce::MemoryOutputStream text;
    text << fileStart;
    for (const auto& value : stored)
        if (value.kept)
            text << lineStart << value.current().text << lineEnd;
    text << fileEnd;

    // The same check as the reader's: what is written here, the next instance reads.
    const auto written = text.toUTF8();
    juce::StringPairArray readBack(false);
    if (!readProperties(written, readBack))
    {
        report(file, "the settings are not saved: the file would not be read back");
        return false;
    }
    std::string error;
    if (!files::replaceFile(file.getFullPathName().toStdString(), text::getBytes(written), error))
    {
        report(file, "the settings are not saved, the file stays as it was: " + juce::String(error));
        return false;
    }
    return true;
}

void SharedPropertiesFile::DelayedSave::timerCallback()
{
    stopTimer();
    owner.saveOwnChanges();
}
} // namespace zolt
