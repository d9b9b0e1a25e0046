/*
 * Keeps a processor's preset list and tree, the selection and its notifications.
 * initializePresetHandling must run first: it binds the processor, snapshots the starting settings
 * as the alternate, resolves the factory and user folders and builds the tree. updatePresetTree
 * rebuilds presetList and presetTree together, so each Preset node's Index is its position in
 * presetList, with 0 the Reset entry. Selecting by index stores an undo state, then either resets
 * to the defaults or imports the entry's file.
 */
#include "processing/ProcessorSettingsManager.h"

#include "foundation/File.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/PresetFolders.h"

#include <algorithm>

namespace zolt
{
namespace
{
const juce::Identifier rootType("Root");
const juce::Identifier folderType("PresetFolder");
const juce::Identifier presetType("Preset");
const juce::Identifier nameProperty("Name");
const juce::Identifier indexProperty("Index");

// Path of the Reset entry; it names no file, because setCurrentPresetIndex handles that index
// before any import, but searchForPresets returns it when "Reset" matches.
const char* const resetPresetPath = "#RESET#";

void sortByFullPath(juce::Array<juce::File>& files)
{
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  // Case-insensitive order first, then a case-sensitive tie-break so names
                  // differing only in case keep a fixed order, e.g. "B.xml" before "b.xml".
                  const auto order = a.getFullPathName().compareIgnoreCase(b.getFullPathName());
                  return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
              });
}

juce::String nameFromFile(const juce::File& file, bool factory)
{
    const auto name = file.getFileNameWithoutExtension();
    // Factory names go through the translation table; user names are shown as saved.
    return factory ? juce::translate(name) : name;
}
} // namespace

ProcessorSettingsManager::ProcessorSettingsManager() = default;

ProcessorSettingsManager::~ProcessorSettingsManager() = default;

void ProcessorSettingsManager::getPreferencesProperties(std::vector<std::shared_ptr<BasePropertyRepresentation>>&) {}

void ProcessorSettingsManager::getPersistentProperties(std::vector<std::tuple<int, std::string>>&) {}

bool ProcessorSettingsManager::acceptsPreset(const juce::XmlElement&)
{
    return true;
}

bool ProcessorSettingsManager::checkForLegacyPreset(juce::XmlElement*)
{
    return false;
}

void ProcessorSettingsManager::initializePresetHandling(audio::BaseAudioProcessor* processor)
{
    managedProcessor = processor;

    // The alternate slot starts as a snapshot of the settings at binding time.
    alternateState = std::make_shared<files::MemoryStream>(snapshotGrowthReserve);
    getState(alternateState);

    // Only this processor's own id is accepted, so a preset document naming another processor-id
    // is refused.
    acceptedProcessorIds = { processor->getUniqueIdentifier() };

    // A ':' in the processor name becomes a blank, e.g. "A:B" gives folder "A B", used for both
    // the factory subfolder and the user folder.
    const auto folderName = juce::String(processor->getName()).replaceCharacter(':', ' ');
    factoryPresetFolder = presets::getFactoryPresetFolder(presets::getPlugInBundle(), folderName);
    // The user's application data: $XDG_DATA_HOME, or ~/.local/share; empty when there is no home folder.
    const juce::String userData(files::File::getSystemFolder(files::File::userLibraryFolder).getFullPath());
    userPresetFolder =
        userData.isEmpty()
            ? juce::File()
            : juce::File(userData).getChildFile(companyFolderName).getChildFile(folderName).getChildFile("Presets");

    // Created now so the user folder exists before the first save; skipped when no data folder was
    // found.
    if (userPresetFolder != juce::File())
        files::makeFolders(userPresetFolder.getFullPathName().toStdString());

    presetTree = juce::ValueTree(rootType);
    updatePresetTree();

    // Must follow updatePresetTree, which sets resetPresetIndex; Reset is shown as selected, but
    // no settings are applied here.
    currentPresetIndex = resetPresetIndex;
    currentPresetName = getPresetName(resetPresetIndex);
}

void ProcessorSettingsManager::updatePresetTree()
{
    // Tree and list are cleared together because each node's Index is a position in presetList,
    // rebuilt from 0.
    presetTree.removeAllChildren(nullptr);
    presetList.clear();

    juce::ValueTree factoryNode(folderType);
    factoryNode.setProperty(nameProperty, juce::translate("Factory presets"), nullptr);
    juce::ValueTree userNode(folderType);
    userNode.setProperty(nameProperty, juce::translate("User presets"), nullptr);
    presetTree.addChild(factoryNode, 0, nullptr);
    presetTree.addChild(userNode, 1, nullptr);

    const auto resetName = juce::translate("Reset");
    juce::ValueTree resetNode(presetType);
    resetNode.setProperty(nameProperty, resetName, nullptr);
    resetNode.setProperty(indexProperty, 0, nullptr);
    factoryNode.addChild(resetNode, -1, nullptr);
    presetList.push_back({ resetName, resetPresetPath });
    resetPresetIndex = 0;

    // Numbering continues after Reset: with two factory presets they take 1 and 2, and the first
    // user preset takes 3.
    int nextIndex = 1;
    loadPresetDirectory(factoryNode, factoryPresetFolder, nextIndex, true);
    loadPresetDirectory(userNode, userPresetFolder, nextIndex, false);
}

void ProcessorSettingsManager::loadPresetDirectory(juce::ValueTree& folderNode, const juce::File& folder,
                                                   int& nextIndex, bool factory)
{
    if (!folder.isDirectory())
        return;

    // Only one level of subfolders is scanned, and files directly in the folder take their indices
    // before any subfolder's files.
    auto subFolders = folder.findChildFiles(juce::File::findDirectories, false);
    sortByFullPath(subFolders);

    addPresetFilesToFolderNode(folder, folderNode, nextIndex, factory);

    for (int i = 0; i < subFolders.size(); ++i)
    {
        juce::ValueTree subFolderNode(folderType);
        addPresetFilesToFolderNode(subFolders[i], subFolderNode, nextIndex, factory);
        subFolderNode.setProperty(nameProperty, nameFromFile(subFolders[i], factory), nullptr);
        // Inserted at position i, subfolder nodes go ahead of the file nodes already added, so the
        // tree lists subfolders first while their presets hold later indices.
        folderNode.addChild(subFolderNode, i, nullptr);
    }
}

void ProcessorSettingsManager::addPresetFilesToFolderNode(const juce::File& folder, juce::ValueTree& node,
                                                          int& nextIndex, bool factory)
{
    // The file system's own wildcard matching is case-sensitive here; presets match "*.xml" in any case.
    auto files = folder.findChildFiles(juce::File::findFiles, false);
    // Matching ignores case, so "Pad.XML" is listed too.
    files.removeIf([](const juce::File& file) { return !file.getFileName().matchesWildcard("*.xml", true); });
    sortByFullPath(files);

    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = nameFromFile(files[i], factory);
        juce::ValueTree presetNode(presetType);
        presetNode.setProperty(nameProperty, name, nullptr);
        presetNode.setProperty(indexProperty, nextIndex, nullptr);
        // Inserted at position i, the file nodes go ahead of any existing child, so in the factory
        // node they come before the Reset node.
        node.addChild(presetNode, i, nullptr);

        // Keeps the invariant that a node's Index equals its entry's position in presetList.
        jassert(nextIndex == getNumOfPresets());
        presetList.push_back({ name, files[i].getFullPathName() });
        ++nextIndex;
    }
}

void ProcessorSettingsManager::setCurrentPresetIndex(int index)
{
    // Stored before anything changes, so undo returns to the settings in place before the
    // selection.
    storeUndoState();
    currentPresetIndex = index;

    if (index == resetPresetIndex)
    {
        // Reset loads no file, so it applies the defaults, restores the name and notifies the
        // listeners itself.
        resetToDefaultSettings();
        currentPresetName = getPresetName(resetPresetIndex);
        announcePresetName();
        notifySettingsChanged();
        return;
    }

    if (index < 0 || index >= getNumOfPresets())
        return;

    const auto& entry = presetList[(size_t)index];
    // setName true: the shown name changes only when the file loads.
    importFromPresetFile(juce::File(entry.path), entry.name, true);
}

void ProcessorSettingsManager::selectNextPreset()
{
    const auto count = getNumOfPresets();

    // Wraps around: at index 4 of 5 presets the next is 0; the count guard covers a list that was
    // never built.
    if (count > 0)
        setCurrentPresetIndex((currentPresetIndex + 1) % count);
}

void ProcessorSettingsManager::selectPreviousPreset()
{
    const auto count = getNumOfPresets();

    // Adding count first keeps the operand non-negative: from 0 of 5, (0 + 5 - 1) % 5 is 4, where
    // -1 % 5 would be -1.
    if (count > 0)
        setCurrentPresetIndex((currentPresetIndex + count - 1) % count);
}

int ProcessorSettingsManager::getNumOfPresets() const
{
    return (int)presetList.size();
}

juce::String ProcessorSettingsManager::getPresetName(int index) const
{
    if (index < 0 || index >= getNumOfPresets())
        return {};

    return presetList[(size_t)index].name;
}

void ProcessorSettingsManager::setPresetName(int index, const juce::String& newName)
{
    if (index < 0 || index >= getNumOfPresets())
        return;

    // Only the list entry is renamed; the tree node's Name and the file stay as they were.
    presetList[(size_t)index].name = newName;

    if (index == currentPresetIndex)
        currentPresetName = newName;
}

juce::String ProcessorSettingsManager::getCurrentPresetName() const
{
    return currentPresetName;
}

int ProcessorSettingsManager::getCurrentPresetIndex() const
{
    return currentPresetIndex;
}

void ProcessorSettingsManager::setCurrentPresetName(const juce::String& name)
{
    currentPresetName = name;
    announcePresetName();
}

juce::ValueTree ProcessorSettingsManager::getPresetTree() const
{
    return presetTree;
}

juce::File ProcessorSettingsManager::getUserPresetDirectory() const
{
    return userPresetFolder;
}

juce::File ProcessorSettingsManager::getUserPresetFile(const juce::String& presetName) const
{
    if (!presets::isPlainFileName(presetName))
        return {};

    // "Warm Pad" maps to "Warm Pad.xml" directly in the user preset folder.
    return userPresetFolder.getChildFile(presetName + ".xml");
}

void ProcessorSettingsManager::setFactoryPresetFolder(const juce::File& folder)
{
    factoryPresetFolder = folder;
}

void ProcessorSettingsManager::addListener(Listener* listener)
{
    // Duplicates are not checked: a listener added twice is told twice, and removeListener erases
    // every copy.
    presetListeners.push_back(listener);
}

void ProcessorSettingsManager::removeListener(Listener* listener)
{
    presetListeners.erase(std::remove(presetListeners.begin(), presetListeners.end(), listener), presetListeners.end());
}

void ProcessorSettingsManager::setPresetParametersToIgnore(const std::set<int>& parameterIds)
{
    presetParametersToIgnore = parameterIds;
}

void ProcessorSettingsManager::searchForPresets(const juce::String& text, PresetSearchResults& results) const
{
    results.clear();

    for (const auto& entry : presetList)
        if (entry.name.containsIgnoreCase(text))
            results.emplace_back(entry.name, entry.path);
}

void ProcessorSettingsManager::notifySettingsChanged()
{
    // Goes to the processor's listeners, not to presetListeners.
    managedProcessor->processorListeners.call([](audio::BaseAudioProcessor::Listener& listener)
                                              { listener.settingsChanged(); });
}

void ProcessorSettingsManager::announcePresetName()
{
    // A copy, so that a listener that renames the preset cannot change what the others are told.
    const auto name = currentPresetName;

    // Indexing with the size re-read each pass keeps the loop valid when a listener adds another
    // during the call.
    for (size_t i = 0; i < presetListeners.size(); ++i)
        presetListeners[i]->presetNameChanged(name);
}

void ProcessorSettingsManager::announceUndoHistory()
{
    for (size_t i = 0; i < presetListeners.size(); ++i)
        presetListeners[i]->undoHistoryChanged();
}
} // namespace zolt
