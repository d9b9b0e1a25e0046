#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/MemoryStream.h"
#include "foundation/UUID.h"

namespace zolt
{
class BasePropertyRepresentation;

namespace audio
{
class BaseAudioProcessor;
}

// Presets, A/B compare, undo and redo and the current preset name of a processor.
//
// A processor class derives from this next to audio::BaseAudioProcessor and binds it with
// initializePresetHandling() once its parameters exist; editors and the host bridge find it by a
// dynamic cast of the processor. Every operation except loadPresetXml() runs on the message thread.
class ProcessorSettingsManager
{
public:
    // One entry of the preset list: the name shown and the preset file's full path.
    struct PresetData
    {
        juce::String name;
        juce::String path;
    };

    // Told whenever the current preset name is set and announced, and after every change of the undo
    // history (a stored undo state, an undo or a redo), so that undo and redo controls follow canUndo()
    // and canRedo().
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetNameChanged(const juce::String& newName) = 0;
        virtual void undoHistoryChanged() {}
    };

    using PresetSearchResults = std::vector<std::tuple<juce::String, juce::String>>;

    ProcessorSettingsManager();
    virtual ~ProcessorSettingsManager();

    // Rows this processor adds to the editor's preferences page; the base adds none.
    virtual void getPreferencesProperties(std::vector<std::shared_ptr<BasePropertyRepresentation>>& properties);

    // Processor properties the host bridge keeps in its properties file, as (id, key); the base adds none.
    virtual void getPersistentProperties(std::vector<std::tuple<int, std::string>>& properties);

    // False refuses a document that this processor recognises but cannot apply whole (an older layout
    // with values missing, for instance). Asked before anything changes; the base accepts every one.
    virtual bool acceptsPreset(const juce::XmlElement& preset);

    // Applies a preset of an older layout and returns true, or returns false to let the normal loading run.
    // Called on a document that was already accepted, after the reset to the defaults.
    virtual bool checkForLegacyPreset(juce::XmlElement* preset);

    //==============================================================================
    // Set-up, preset folders, tree and selection

    // Binds the manager to the processor it is a base of; call once, after the parameters exist.
    void initializePresetHandling(audio::BaseAudioProcessor* processor);

    // Rescans the factory and user preset folders into the preset list and tree.
    void updatePresetTree();

    void setCurrentPresetIndex(int index);
    void selectNextPreset();
    void selectPreviousPreset();

    int getNumOfPresets() const;
    juce::String getPresetName(int index) const;
    void setPresetName(int index, const juce::String& newName);

    juce::String getCurrentPresetName() const;
    int getCurrentPresetIndex() const;
    void setCurrentPresetName(const juce::String& name);

    juce::ValueTree getPresetTree() const;
    juce::File getUserPresetDirectory() const;

    // The file a preset of this name is saved to in the user folder, or an empty File when the name is
    // not a plain file name (empty, ".", "..", or holding a path separator or a control character).
    juce::File getUserPresetFile(const juce::String& presetName) const;

    // Points the factory presets at another folder; updatePresetTree() picks it up. Without a plug-in
    // bundle (a test program) there is no factory folder until this is called.
    void setFactoryPresetFolder(const juce::File& folder);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void setPresetParametersToIgnore(const std::set<int>& parameterIds);

    // Fills results with (name, path) of every entry whose name contains text, ignoring case, in index order.
    void searchForPresets(const juce::String& text, PresetSearchResults& results) const;

    //==============================================================================
    // Preset XML and preset files

    std::unique_ptr<juce::XmlElement> createPresetXml(const juce::String& presetName) const;
    std::unique_ptr<juce::XmlElement> createCustomDataElements() const;

    // Applies a preset document. A document that is refused (no "ParameterSettings", a processor-id that
    // is not accepted or not a UUID, an id or value that is not a number) returns false and changes
    // nothing. A value that is NaN or infinite is refused for its parameter alone.
    bool loadPresetXml(juce::XmlElement* preset);

    // The values of a preset document, read in advance, in document order, for loadPresetValues.
    using PresetValues = std::vector<std::pair<int, float>>;

    // Reads what loadPresetXml would set from a document of the current layout (the caller knows it is not a
    // legacy one): false, with values empty, for a document that loadPresetXml refuses or that sets more than
    // parameter values (a preset name, custom data). Message thread.
    bool readPresetValues(const juce::XmlElement& preset, PresetValues& values);

    // Applies values read by readPresetValues with the end state of loadPresetXml on their document: every
    // parameter outside the ignore set and the values to its default, then the values in order, each as a
    // gesture; then the processor's listeners are told settingsChanged. Reads no XML and allocates nothing
    // itself, so that a host's program change can be applied on its audio thread; the values are set one after
    // the other, not while a preset load clears the ready flag, so that the engine crossfades to them as to any
    // change.
    void loadPresetValues(const PresetValues& values);

    // Whether loadPresetXml takes the document; changes nothing. With wholeOnly, a value that is NaN or
    // infinite refuses the whole document too: preset text from outside the program (the clipboard, a
    // file the user picks) is taken whole or not at all.
    bool canLoadPresetXml(const juce::XmlElement& preset, bool wholeOnly);
    bool loadCustomDataElements(juce::XmlElement* customData);

    // Applies a preset given as text from outside the program, such as the clipboard: parsed with
    // parseUntrustedXml (UntrustedXml.h), so that text the XML parser cannot finish is refused before it
    // parses, and taken whole or not at all (canLoadPresetXml with wholeOnly); then as loadPresetXml.
    // importFromPresetFile parses its file the same way.
    bool loadPresetText(const juce::String& text);

    bool exportToPresetFile(const juce::File& file, bool withName);
    bool importFromPresetFile(const juce::File& file, const juce::String& presetName, bool setName);

    // Resets every parameter outside the ignore set to its default and clears the custom data. Parameters in
    // setNext are left as they are: the caller sets them next, so a default in between would be a wasted set.
    void resetToDefaultSettings(const PresetValues& setNext = {});

    //==============================================================================
    // Settings snapshots, A/B compare and undo

    // Writes a snapshot of the current settings from the stream's start; always true.
    bool getState(std::shared_ptr<files::MemoryStream> stream);

    // Applies a snapshot; false, with nothing changed, for a stream shorter than 16 bytes.
    bool setState(std::shared_ptr<files::MemoryStream> stream);

    void copyToAlternate();
    void switchToAlternateSettings();
    void storeUndoState();
    void undo();
    void redo();
    // Whether undo() and redo() have a snapshot to restore.
    bool canUndo() const;
    bool canRedo() const;

    static constexpr int snapshotGrowthReserve = 1024;

protected:
    // Open to processors that extend the preset handling (a legacy conversion reads the ignore set).
    audio::BaseAudioProcessor* managedProcessor = nullptr;
    std::vector<Listener*> presetListeners;
    std::shared_ptr<files::MemoryStream> alternateState;
    using SnapshotStack = std::vector<std::shared_ptr<files::MemoryStream>>;
    SnapshotStack undoStates; // the newest at the end
    SnapshotStack redoStates;
    std::vector<UUID> acceptedProcessorIds;
    juce::String companyFolderName{ "Zolt Digital" };
    std::uint64_t stateNameMarker = 0x8704AF4A0943473EULL;
    int currentPresetIndex = 0;
    juce::String currentPresetName;
    std::set<int> presetParametersToIgnore;
    std::vector<PresetData> presetList;
    juce::File factoryPresetFolder;
    juce::File userPresetFolder;
    juce::ValueTree presetTree;
    int resetPresetIndex = 0;

private:
    void loadPresetDirectory(juce::ValueTree& folderNode, const juce::File& folder, int& nextIndex, bool factory);
    void addPresetFilesToFolderNode(const juce::File& folder, juce::ValueTree& node, int& nextIndex, bool factory);
    void announcePresetName();
    void announceUndoHistory();
    void notifySettingsChanged();
    bool isAcceptedProcessorId(const juce::String& text) const;
    std::shared_ptr<files::MemoryStream> takeSnapshot();
    // Undo and redo: the current settings go onto the other stack, the newest of this one is applied.
    void restoreNewest(SnapshotStack& from, SnapshotStack& to);

    JUCE_DECLARE_NON_COPYABLE(ProcessorSettingsManager)
};

} // namespace zolt
