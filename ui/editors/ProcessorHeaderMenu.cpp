// The header strip's plug-in menu, about box and help pages.

#include "ui/editors/ProcessorHeaderComponent.h"

#include "foundation/EditingCore.h"
#include "foundation/File.h"
#include "foundation/PropertyRepresentation.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/HostProperties.h"
#include "ui/editors/DocumentOpener.h"
#include "ui/editors/ProcessorUI.h"
#include "ui/widgets/AboutDialog.h"

#include <sys/stat.h>

namespace
{
// The last product folder tried for help; it stands for the whole product family.
const char* const familyHelpFolder = "Caldorine";

// A help page may be opened when it is a regular file without execute permission inside the help folder, once
// links are followed: the desktop's opener would run an executable, and a link may lead anywhere.
bool isOpenableHelpPage(const juce::File& page, const juce::File& helpFolder)
{
    // A page outside the help folder is refused before its file status is read.
    const auto path = page.getFullPathName().toStdString();
    if (!zolt::files::File(path).isInside(zolt::files::File(helpFolder.getFullPathName().toStdString())))
        return false;

    // stat follows symbolic links, so the type and permission bits tested are those of the file a
    // link leads to; a failed stat, such as for a missing page, refuses the page.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)
           && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
}
} // namespace

void ProcessorHeaderComponent::updatePlugInMenu()
{
    // The menu is rebuilt from nothing on each call, so items from an earlier state do not linger.
    plugInMenu.clear();

    // The separator comes only with custom commands, so the menu never opens with one.
    if (!menuCommands.empty())
    {
        for (const auto& [id, command] : menuCommands)
            plugInMenu.addItem(id, command.caption, command.enabled, command.ticked);
        plugInMenu.addSeparator();
    }

    // Help is offered even when no page is installed; showHelp then tells the user so through the
    // attached editor.
    plugInMenu.addItem(helpCommandId, juce::translate("Help..."), true, false);

    // Rows are gathered only to learn whether either side has any; they are dropped at the end of
    // the call.
    std::vector<std::shared_ptr<zolt::BasePropertyRepresentation>> editorRows, processorRows;
    if (attachedEditor != nullptr)
        attachedEditor->getPreferencesProperties(editorRows);
    if (settingsManager != nullptr)
        settingsManager->getPreferencesProperties(processorRows);
    if (!editorRows.empty() || !processorRows.empty())
        plugInMenu.addItem(preferencesCommandId, juce::translate("Show Preferences..."), true, false);

    plugInMenu.addSeparator();
    plugInMenu.addItem(aboutCommandId, juce::translate("About") + " " + title + "...", true, false);
}

void ProcessorHeaderComponent::performPlugInMenuCommand(int result)
{
    // The three fixed ids are handled here, and every other result, whatever its value, goes to
    // customMenuCommand. Preferences do nothing without an attached editor.
    switch (result)
    {
        case aboutCommandId:
            showAboutDialog();
            break;
        case helpCommandId:
            showHelp();
            break;
        case preferencesCommandId:
            if (attachedEditor != nullptr)
                attachedEditor->showPreferences();
            break;
        default:
            customMenuCommand(result);
            break;
    }
}

void ProcessorHeaderComponent::showAboutDialog()
{
    if (!headerListeners.empty())
    {
        bool handled = false;
        // Listeners are asked from last to first, and the size is checked again on each step, so a
        // listener that removes itself or others during the call moves no index past the end. Any
        // of them can set handled to keep the built-in box from showing.
        for (auto i = headerListeners.size(); i > 0; --i)
            if (i <= headerListeners.size())
                headerListeners[i - 1]->aboutRequested(handled);
        if (handled)
            return;
    }

    // One about box per header; it closes (hides) itself and goes with the header.
    if (aboutWindow == nullptr)
    {
        // The content passes to the launch options, which hand it on to the window they create.
        auto content = std::make_unique<AboutDialog>();
        content->setPlugInName(title);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = juce::translate("About") + " " + title;
        options.content.setOwned(content.release());
        options.componentToCentreAround = getParentComponent();
        options.dialogBackgroundColour = juce::Colours::white;
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.escapeKeyTriggersCloseButton = true;
        // The window is built once and kept; later calls only show it and bring it to the front
        // again.
        aboutWindow.reset(options.create());
        aboutWindow->setAlwaysOnTop(true);
    }

    aboutWindow->setVisible(true);
    aboutWindow->toFront(true);
}

void ProcessorHeaderComponent::showHelp()
{
    // Without an attached editor there is nowhere to show a notice, so nothing happens.
    if (attachedEditor == nullptr)
        return;

    const auto page = getHelpPage();
    juce::String problem;
    // A default File means getHelpPage found no page it may open.
    if (page == juce::File())
        problem = juce::translate("No help page for #PLUGINNAME# is installed.");
    else if (!zolt::openWithSystemOpener(page.getFullPathName()))
        problem = juce::translate("The help page of #PLUGINNAME# could not be opened: no program to open it was found.");
    else
        return;

    // The placeholder is filled after translation, so a translated text keeps #PLUGINNAME# and
    // still gets the title.
    attachedEditor->showNotice(juce::MessageBoxIconType::InfoIcon, juce::translate("Help"),
                               problem.replace("#PLUGINNAME#", title));
}

juce::String ProcessorHeaderComponent::getHelpPageName() const
{
    // For a processor named "Echo: Pro 2" the page is "echopro2.html": lower case, with spaces and
    // colons removed.
    return juce::String::fromUTF8(processor->getName().c_str()).toLowerCase().removeCharacters(" :") + ".html";
}

juce::File ProcessorHeaderComponent::getHelpPage() const
{
    // Without a processor there is no name to look up, so there is no page.
    if (processor == nullptr)
        return {};

    // For each language, the shared help folder (installed apart, so it may hold newer pages) before the page
    // that came with the plug-in.
    for (const auto& language : { juce::String(zolt::editing::properties::getLanguageCode()), juce::String("en") })
    {
        // .../Help/<language>/index.html: the help folder is two levels up.
        if (const auto index = getHelpFile(language); index.existsAsFile())
            if (const auto page = index.getSiblingFile(getHelpPageName());
                isOpenableHelpPage(page, index.getParentDirectory().getParentDirectory()))
                return page;

        // The bundled page is checked against the bundle folder itself, not against the shared
        // one.
        if (const auto page = getBundleHelpPage(language);
            page != juce::File() && isOpenableHelpPage(page, bundleHelpFolder))
            return page;
    }
    return {};
}

juce::File ProcessorHeaderComponent::getBundleHelpPage(const juce::String& languageCode) const
{
    // An unset bundle folder yields the empty file, which getHelpPage skips.
    if (processor == nullptr || bundleHelpFolder == juce::File())
        return {};
    return bundleHelpFolder.getChildFile(languageCode).getChildFile(getHelpPageName());
}

void ProcessorHeaderComponent::setBundleHelpFolder(const juce::File& folder)
{
    // Nothing is cached, so the new folder applies from the next help lookup.
    bundleHelpFolder = folder;
}

juce::File ProcessorHeaderComponent::getHelpFile(const juce::String& languageCode) const
{
    // Without a processor only the family folder is tried.
    if (processor == nullptr)
        return getBundleHelpFile(familyHelpFolder, languageCode);

    const auto name = juce::String::fromUTF8(processor->getName().c_str());
    const auto plugInName =
        juce::String::fromUTF8(processor->getProperty<std::string>(zolt::plugInNamePropertyId, {}).c_str());

    // The processor's name is tried first, then the plug-in name property; an empty property tries
    // the name again.
    for (const auto& folder : { name, plugInName.isEmpty() ? name : plugInName })
        if (const auto index = getBundleHelpFile(folder, languageCode); index.existsAsFile())
            return index;
    // This is returned whether or not it exists; callers test existsAsFile.
    return getBundleHelpFile(familyHelpFolder, languageCode);
}

juce::File ProcessorHeaderComponent::getBundleHelpFile(const juce::String& folder,
                                                       const juce::String& languageCode) const
{
    // Folder "Echo:Pro" and language "de" give <shared>/<company>/Echo Pro/Help/de/index.html,
    // with colons turned into spaces.
    return sharedDataFolder.getChildFile(zolt::companyName)
        .getChildFile(folder.replaceCharacter(':', ' '))
        .getChildFile("Help")
        .getChildFile(languageCode)
        .getChildFile("index.html");
}

void ProcessorHeaderComponent::setSharedDataFolder(const juce::File& folder)
{
    sharedDataFolder = folder;
}
