// The preset side of the editor base: the preset menu, preset files and preset text on the clipboard.
// The presets themselves, their folders and their format belong to the processor's settings manager.

#include "ui/editors/ProcessorUI.h"

#include "foundation/File.h"
#include "foundation/TextDecoding.h"
#include "processing/ProcessorSettingsManager.h"
#include "processing/UntrustedXml.h"

namespace zolt::audio
{
namespace
{
// The node types and properties of the settings manager's preset tree: folders carry a Name,
// presets a Name and their Index, which loadPresetEntries turns into menu items.
const juce::Identifier folderType("PresetFolder");
const juce::Identifier presetType("Preset");
const juce::Identifier nameProperty("Name");
const juce::Identifier indexProperty("Index");

// A name typed without a folder means a file in the user preset folder.
juce::File resolvePresetPath(const juce::String& path, const ProcessorSettingsManager& manager)
{
    // An absolute path is used as it is; otherwise a last ".xml" is cut off, in any letter case,
    // e.g. "Warm.XML" and "Warm" both give the user preset file "Warm", and a name without ".xml"
    // is kept whole.
    if (juce::File::isAbsolutePath(path))
        return juce::File(path);
    return manager.getUserPresetFile(path.upToLastOccurrenceOf(".xml", false, true));
}

// The clipboard's text read as a preset file's bytes are read: the framework makes it of the bytes another
// program offers as they are, also when they are not UTF-8.
juce::String getClipboardText()
{
    return text::decodeText(text::getBytes(juce::SystemClipboard::getTextFromClipboard()));
}
} // namespace

void ProcessorUI::showPresetMenu(juce::Component* target)
{
    // Rebuilt before each showing, so new preset files and the clipboard's current content count.
    updatePresetMenu();

    auto options = juce::PopupMenu::Options();
    if (target != nullptr)
        options = options.withTargetComponent(target);

    // The menu returns at once; the safe pointer drops the choice when the editor has been deleted
    // in the meantime.
    presetMenu.showMenuAsync(options,
                             [editor = juce::Component::SafePointer<ProcessorUI>(this)](int result)
                             {
                                 if (editor != nullptr)
                                     editor->performPresetMenuCommand(result);
                             });
}

void ProcessorUI::performPresetMenuCommand(int result)
{
    auto* manager = getSettingsManager();
    if (manager == nullptr)
        return;

    switch (result)
    {
        case savePresetFileCommandId:
            // An empty path makes the method ask for a file first.
            savePresetFile({});
            break;
        case loadPresetFileCommandId:
            loadPresetFile({});
            break;
        case copyPresetCommandId:
            copyPresetToClipboard();
            break;
        case pastePresetCommandId:
            pastePresetFromClipboard();
            break;
        default:
            // A preset item's id is firstPresetCommandId plus its Index, so subtracting gives the
            // index back: with firstPresetCommandId 1000, item 1003 selects preset 3.
            if (result >= firstPresetCommandId)
                manager->setCurrentPresetIndex(result - firstPresetCommandId);
            break;
    }
}

void ProcessorUI::updatePresetMenu()
{
    auto* manager = getSettingsManager();
    if (manager == nullptr)
        return;

    // Each top-level folder becomes a translated section header; deeper folders become submenus
    // whose names are shown untranslated.
    manager->updatePresetTree();
    presetMenu.clear();

    const auto tree = manager->getPresetTree();
    for (const auto& folder : tree)
    {
        presetMenu.addSectionHeader(juce::translate(folder.getProperty(nameProperty).toString()));
        loadPresetEntries(presetMenu, folder);
    }

    presetMenu.addSectionHeader(juce::translate("Import & export"));
    presetMenu.addItem(savePresetFileCommandId, juce::translate("Save user preset file..."));
    presetMenu.addItem(loadPresetFileCommandId, juce::translate("Load user preset file..."));
    presetMenu.addSeparator();
    presetMenu.addItem(copyPresetCommandId, juce::translate("Copy to clipboard"));
    // Enabled only when the clipboard held decodable text while the menu was built; whether it is
    // a preset is checked at paste time.
    presetMenu.addItem(pastePresetCommandId, juce::translate("Paste from clipboard"),
                       getClipboardText().isNotEmpty());
}

void ProcessorUI::loadPresetEntries(juce::PopupMenu& menu, const juce::ValueTree& folder)
{
    // Recurses once per nested folder; children of any other type are skipped.
    for (const auto& child : folder)
    {
        if (child.hasType(folderType))
        {
            juce::PopupMenu subMenu;
            loadPresetEntries(subMenu, child);
            menu.addSubMenu(child.getProperty(nameProperty).toString(), subMenu);
        }
        else if (child.hasType(presetType))
        {
            menu.addItem(firstPresetCommandId + static_cast<int>(child.getProperty(indexProperty)),
                         child.getProperty(nameProperty).toString());
        }
    }
}

void ProcessorUI::loadPresetFile(const juce::String& path)
{
    auto* manager = getSettingsManager();
    if (manager == nullptr)
        return;

    // The file chooser calls back into this method with the chosen absolute path, which
    // resolvePresetPath keeps as it is.
    if (path.isNotEmpty())
    {
        // Checked as the settings manager checks preset text from outside (loadPresetText), but before the
        // undo step is stored, so that a refused file leaves none behind.
        const auto file = resolvePresetPath(path, *manager);
        // readUntrustedXmlText sets the outcome: unreadable is refused with its own message,
        // complete is parsed, and any other outcome counts as no preset.
        auto read = files::FileRead::missing;
        const auto text = readUntrustedXmlText(file, read);
        // A file that cannot be opened now (no descriptor left, no permission) is not said to hold no preset:
        // nothing is known of what it holds.
        if (read == files::FileRead::unreadable)
        {
            tellPresetRefused(juce::translate("The file #FILENAME# cannot be read now. Nothing was changed.")
                                  .replace("#FILENAME#", file.getFileName()));
            return;
        }
        const auto preset = read == files::FileRead::complete ? parseUntrustedXml(text) : nullptr;
        if (preset == nullptr || !manager->canLoadPresetXml(*preset, true))
        {
            tellPresetRefused(
                juce::translate("The file #FILENAME# holds no preset of #PLUGINNAME#. Nothing was changed.")
                    .replace("#FILENAME#", file.getFileName()));
            return;
        }

        // Stored only after every check has passed; the current name is set only when the load
        // reports success, e.g. "Warm.xml" gives "Warm".
        manager->storeUndoState();
        if (manager->loadPresetXml(preset.get()))
            manager->setCurrentPresetName(file.getFileNameWithoutExtension());
        return;
    }

    choosePresetFile(juce::translate("Please select the preset file you want to import..."),
                     juce::FileBrowserComponent::openMode, &ProcessorUI::loadPresetFile);
}

void ProcessorUI::savePresetFile(const juce::String& path)
{
    auto* manager = getSettingsManager();
    if (manager == nullptr)
        return;

    if (path.isNotEmpty())
    {
        // Every typed or chosen name ends in writePresetFile, which limits where it may be
        // written.
        writePresetFile(resolvePresetPath(path, *manager));
        return;
    }

    // The chooser itself asks before an existing file is replaced.
    choosePresetFile(juce::translate("Please choose a file name for the preset file you want to export..."),
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                     &ProcessorUI::savePresetFile);
}

void ProcessorUI::choosePresetFile(const juce::String& title, int modeFlags,
                                   void (ProcessorUI::*then)(const juce::String& path))
{
    // Callers have already checked that a settings manager exists. The chooser is kept in a member
    // so it outlives this call; a new request replaces an earlier one.
    fileChooser = std::make_unique<juce::FileChooser>(title, getSettingsManager()->getUserPresetDirectory(), "*.xml");
    fileChooser->launchAsync(modeFlags | juce::FileBrowserComponent::canSelectFiles,
                             [editor = juce::Component::SafePointer<ProcessorUI>(this), then](const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();
                                 // Cancelling gives the default file, and a deleted editor gives
                                 // no target; both end here without a call.
                                 if (editor != nullptr && file != juce::File())
                                     ((*editor).*then)(file.getFullPathName());
                             });
}

void ProcessorUI::writePresetFile(const juce::File& chosenFile)
{
    // Reached only through savePresetFile, which has checked the manager.
    auto* manager = getSettingsManager();
    const auto title = juce::translate("Preset not saved");

    // Only "*.xml" files are listed as presets.
    auto file = chosenFile;
    // The extension is appended, not replaced: "Warm" becomes "Warm.xml" and "Warm.txt" becomes
    // "Warm.txt.xml".
    if (file != juce::File() && !file.hasFileExtension("xml"))
        file = file.getSiblingFile(file.getFileName() + ".xml");

    // Whatever name was typed, nothing is written outside the user preset folder.
    const auto folder = manager->getUserPresetDirectory();
    const files::File target(file.getFullPathName().toStdString());
    // Checked on the full path after the extension is added, so a name leading out of the folder
    // is refused before anything is created.
    if (!target.isInside(files::File(folder.getFullPathName().toStdString())))
    {
        showNotice(juce::MessageBoxIconType::WarningIcon, title,
                   juce::translate("User presets are saved in the user preset folder only (#FOLDER#). Nothing was "
                                   "saved.")
                       .replace("#FOLDER#", folder.getFullPathName()));
        return;
    }

    // Missing folders inside the user preset folder are created first; a failure there or in the
    // export gets the same notice.
    if (!files::makeFolders(file.getParentDirectory().getFullPathName().toStdString())
        || !manager->exportToPresetFile(file, false))
    {
        showNotice(juce::MessageBoxIconType::WarningIcon, title,
                   juce::translate("The preset could not be written to #FILENAME#.")
                       .replace("#FILENAME#", file.getFullPathName()));
        return;
    }

    // After a successful write the name, the controls and the menu are refreshed, so the new file
    // appears in the menu.
    manager->setCurrentPresetName(file.getFileNameWithoutExtension());
    updateParameterControls();
    updatePresetMenu();
}

void ProcessorUI::copyPresetToClipboard()
{
    auto* manager = getSettingsManager();
    if (manager == nullptr)
        return;

    // The current preset under its current name, as text that pasting reads back through
    // getClipboardText.
    const auto preset = manager->createPresetXml(manager->getCurrentPresetName());
    juce::SystemClipboard::copyTextToClipboard(preset->toString());
}

void ProcessorUI::pastePresetFromClipboard()
{
    auto* manager = getSettingsManager();
    if (manager == nullptr)
        return;

    // loadPresetText makes its own checks; any refusal, empty clipboard included, gets the notice.
    if (!manager->loadPresetText(getClipboardText()))
        tellPresetRefused(juce::translate("The clipboard holds no preset of #PLUGINNAME#. Nothing was changed."));
}

void ProcessorUI::tellPresetRefused(const juce::String& refusal)
{
    // Callers pass translated text with the #PLUGINNAME# mark still in it; the file messages have
    // replaced #FILENAME# before this.
    showNotice(juce::MessageBoxIconType::WarningIcon, juce::translate("Preset not loaded"),
               refusal.replace("#PLUGINNAME#", getName()));
}
} // namespace zolt::audio
