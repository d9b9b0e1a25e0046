#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace zolt
{
// A properties file in the framework's XML form (a PROPERTIES element with one VALUE element per key, whose
// value is its attribute "val" or, for a value that is XML itself, its child element) that several plug-in
// instances, in one process or in several, share. Each instance reads the whole file, but a save takes a lock
// that all saves take (a file beside it, <name>.lock), reads the file again and then writes only the keys this
// object set, so that one instance's save never takes back what another one stored meanwhile. A lock file that
// this user may not open at all (another user's) does not stop the saves: they go on without taking turns, and
// the log says so once.
//
// The file comes from disk, where anything may have damaged it or taken its place: only a regular file is
// read, at most maximumXmlBytes of it, through the check of untrusted XML (processing/UntrustedXml.h), and it
// holds at most maximumKeys keys. A file whose bytes are refused, or a FIFO, device or folder in its place, is
// moved aside (renamed, never read), to a backup beside it (<name>.bak, or a numbered name when that exists),
// and the values start empty; while it cannot be moved aside, nothing is written over it. Only a file that is
// not there starts empty as such: one that cannot be looked at, opened or read at the start (no descriptor
// left, no permission, an error of the disk) stays where it is, named once in the log, the values start empty
// and this object saves nothing; a save whose reading under the lock fails writes nothing and says why. Values
// are never handed to the XML parser unchecked, so that loading and saving take well under a second whatever the
// file holds.
//
// What is written, the next instance reads: values are stored without inflating them (CompactXml.h), and
// the text passes the reader's check before it replaces the file, which it does only once the new file is
// whole on disk, with the old one's permissions (files::FileReplacement); a save that fails leaves the old
// file as it was and says why in the log. A value that fits the limits in neither
// form, or, while the file would break them, the largest values this object did not set, are left out, each
// named in a line of the log (juce::Logger, standard error by default); the values this object set are
// kept whenever each fits at all.
class SharedPropertiesFile
{
public:
    static constexpr int maximumKeys = 1024;

    // millisecondsBeforeSaving: the delay between the last own change and the save (0: at once, below 0 or
    // without a message thread: only by saveOwnChanges and the destructor). No file (juce::File()): nothing
    // is read or written.
    SharedPropertiesFile(const juce::File& file, int millisecondsBeforeSaving);
    // Saves what is still pending.
    ~SharedPropertiesFile();

    const juce::File& getFile() const { return file; }
    // Where a refused file was moved; juce::File() while none was.
    const juce::File& getBackupFile() const { return backupFile; }

    bool containsKey(const juce::String& key) const;
    juce::String getValue(const juce::String& key, const juce::String& defaultValue = {}) const;
    // The value parsed as XML through the check; null when it is absent, refused or no XML.
    std::unique_ptr<juce::XmlElement> getXmlValue(const juce::String& key) const;

    void setOwnValue(const juce::String& key, const juce::String& value);
    // Stored as the element's text.
    void setOwnValue(const juce::String& key, const juce::XmlElement& xml);

    // Reads the file again, puts this object's pending values on top and writes it (through a temporary
    // file, so that a failed write leaves the old file). True when nothing was pending or the file was
    // written; on failure the values stay pending.
    bool saveOwnChanges();

private:
    enum class Reading
    {
        read,       // the values are the file's, or empty for a file that was missing or was moved aside
        unreadable, // the file could not be looked at, opened or read: it stays, and so do the values
        stuck       // a refused file that cannot be moved aside: it stays, and so do the values
    };

    static constexpr int lockTimeoutMilliseconds = 5000;

    // Reads the file into values. A file whose bytes were refused is moved aside and the values start empty.
    Reading reload();
    bool write() const;

    class DelayedSave : public juce::Timer
    {
    public:
        explicit DelayedSave(SharedPropertiesFile& owner) : owner(owner) {}
        void timerCallback() override;

    private:
        SharedPropertiesFile& owner;
    };

    const juce::File file;
    juce::File backupFile;
    juce::StringPairArray values{ false };
    juce::StringPairArray pendingValues{ false };
    juce::StringArray ownKeys; // every key this object set: never left out of the file
    bool savingAllowed = true;     // false when the file could not be read at the start
    juce::String unreadableReason; // why the last reload found the file unreadable
    bool lockSkipReported = false;  // a lock file that cannot be opened is named once
    const int saveDelay;
    DelayedSave delayedSave{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SharedPropertiesFile)
};
} // namespace zolt
