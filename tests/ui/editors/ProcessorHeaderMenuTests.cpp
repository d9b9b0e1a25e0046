/*
 * Exercises the plug-in menu of ProcessorHeaderComponent: which items it lists and how they are
 * translated, where each chosen command goes (preferences panel, About box, help page, listeners),
 * and how the help page is picked from a shared data folder and a plug-in bundle folder by
 * language. HeaderMenuTest adds two temporary folders and helpers that build the expected page
 * paths by the same layout the header must follow. Each help test therefore installs files, then
 * compares getHelpPage with a helper's path. The fixture's destructor resets the language, because
 * several tests switch it.
 */
#include "ui/editors/HeaderTestSupport.h"

#include "ui/editors/FakeOpener.h"

#include "foundation/EditingCore.h"
#include "processing/HostProperties.h"
#include "ui/widgets/AboutDialog.h"
#include "ui/widgets/PropertyEditor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zolt;
using namespace zolt::testing;
using ::testing::ElementsAre;

namespace
{
class HeaderMenuTest : public HeaderTest
{
protected:
    // Tests switch the language through setLanguageFromCode, so it goes back to "en" here and
    // later tests do not inherit it.
    ~HeaderMenuTest() override { editing::properties::setLanguageFromCode("en"); }

    // Built from the processor's name, so the expectation follows whatever name the test processor
    // has; the leading number is the item id as describeMenu prints it.
    std::string aboutItem() { return "8193 About " + processor.getName() + "..."; }

    // The help pages of the tests, below a shared data folder of their own.
    juce::File helpPage(const juce::String& folder, const juce::String& language)
    {
        // Layout below the shared folder: a fixed maker folder, then the product or family folder,
        // then Help, then the language, then the page.
        return shared.folder.getChildFile("Zolt Digital")
            .getChildFile(folder)
            .getChildFile("Help")
            .getChildFile(language)
            .getChildFile(pageName());
    }

    void installHelp(const juce::String& folder, const juce::String& language, bool withPage = true)
    {
        const auto page = helpPage(folder, language);
        // The index is always written, so withPage false leaves a language folder that holds an
        // index but not the product's page.
        shared.write(page.getSiblingFile("index.html").getRelativePathFrom(shared.folder), "<html/>");
        if (withPage)
            shared.write(page.getRelativePathFrom(shared.folder), "<html/>");
    }

    // The processor's name lower-cased without blanks and colons, as an HTML file.
    juce::String pageName()
    {
        // For example, a name "Ab: Cd" gives "abcd.html".
        return juce::String(processor.getName()).toLowerCase().removeCharacters(" :") + ".html";
    }

    // The processor's name as a folder name: colons read as blanks.
    juce::String productFolder() { return juce::String(processor.getName()).replaceCharacter(':', ' '); }

    // The page a plug-in bundle installs for a language, below a bundle help folder of the tests.
    juce::File bundlePage(const juce::String& language)
    {
        // Bundle pages sit directly below the language folder, without the maker and Help levels
        // of the shared folder.
        return bundle.folder.getChildFile(language).getChildFile(pageName());
    }

    void installBundlePage(const juce::String& language)
    {
        bundle.write(bundlePage(language).getRelativePathFrom(bundle.folder), "<html/>");
    }

    // Fresh per test, handed to the header through setSharedDataFolder.
    TemporaryFolder shared;
    // Handed to the header through setBundleHelpFolder in the tests that use it.
    TemporaryFolder bundle;
};
} // namespace

TEST_F(HeaderMenuTest, TheMenuHoldsHelpPreferencesWhenThereAreAnyAndAbout)
{
    header.updatePlugInMenu();
    EXPECT_THAT(describeMenu(header.getPlugInMenu()), ElementsAre("8194 Help...", "--", aboutItem()))
        << "outside plug-in mode the editor offers no preferences";

    editor->setupAsPlugIn();
    header.updatePlugInMenu();
    EXPECT_THAT(describeMenu(header.getPlugInMenu()),
                ElementsAre("8194 Help...", "8196 Show Preferences...", "--", aboutItem()));

    // Extra commands come first, followed by a separator; the first flag false is shown as
    // disabled and the second flag true as ticked.
    header.menuCommands[4711] = { "Compare loudness", false, true };
    header.updatePlugInMenu();
    EXPECT_THAT(describeMenu(header.getPlugInMenu()),
                ElementsAre("4711 Compare loudness (disabled) (ticked)", "--", "8194 Help...",
                            "8196 Show Preferences...", "--", aboutItem()));

    // Texts pass through the translation.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(
        "language: German\n\"Help...\" = \"Hilfe...\"\n\"About\" = \"Info\"\n", false));
    // With the extra command gone only the fixed items remain; "Show Preferences..." has no
    // mapping and stays in English.
    header.menuCommands.clear();
    header.updatePlugInMenu();
    EXPECT_THAT(describeMenu(header.getPlugInMenu()),
                ElementsAre("8194 Hilfe...", "8196 Show Preferences...", "--",
                            "8193 Info " + processor.getName() + "..."));
}

TEST_F(HeaderMenuTest, PreferencesOpenTheEditorsPanel)
{
    editor->setupAsPlugIn();
    header.performPlugInMenuCommand(ProcessorHeaderComponent::preferencesCommandId);

    PropertyEditor* panel = nullptr;
    // The panel is found among the editor's children by type; the last match wins.
    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<PropertyEditor*>(child))
            panel = found;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(HeaderMenuTest, OtherResultsGoToTheListenersFromTheLastToTheFirst)
{
    std::vector<std::string> calls;
    HeaderListener first(calls, "first"), second(calls, "second");
    // Called before any listener is added, to show an unclaimed result is simply dropped.
    header.performPlugInMenuCommand(0); // without listeners nothing happens
    header.addListener(&first);
    header.addListener(&second);
    // The second listener removes itself while it is being called; for command 0 both still hear
    // it, second first, and for 4711 only the first is left.
    second.removeOnCall = &header;

    header.performPlugInMenuCommand(0);
    header.performPlugInMenuCommand(4711);
    EXPECT_THAT(calls, ElementsAre("second 0", "first 0", "first 4711"));
    // The first listener is removed before it goes out of scope; the second already removed
    // itself.
    header.removeListener(&first);
}

TEST_F(HeaderMenuTest, TheMenuButtonShowsTheMenuAndADismissedMenuIsResultZero)
{
    // The popup menu needs the editor on the desktop to open.
    editor->setVisible(true);
    editor->addToDesktop(0);
    std::vector<std::string> calls;
    HeaderListener listener(calls, "listener");
    header.addListener(&listener);

    click("menuButton");
    // True only if a menu was open; dismissing it delivers result 0 through the message loop,
    // hence the wait below.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the menu was open";
    ASSERT_TRUE(dispatchUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("listener 0"));

    // A menu still open when its header goes reaches nothing.
    auto shortLived = std::make_unique<ProcessorHeaderComponent>();
    editor->addAndMakeVisible(*shortLived);
    shortLived->attach(editor.get());
    shortLived->addListener(&listener);
    findControl<juce::Button>(*shortLived, "menuButton").triggerClick();
    dispatchPendingMessages();
    // The header is destroyed while its menu is still open, so the later dismissal must not call
    // the listener, and calls keeps its single entry.
    shortLived.reset();
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    dispatchPendingMessages();
    EXPECT_THAT(calls, ElementsAre("listener 0"));

    header.removeListener(&listener);
    editor->removeFromDesktop();
}

TEST_F(HeaderMenuTest, AboutShowsOneAboutBoxThatGoesWithTheHeader)
{
    std::vector<std::string> calls;
    HeaderListener listener(calls, "listener");
    header.addListener(&listener);
    // A listener that reports the About command as handled takes it over from the header.
    listener.handles = true;
    header.performPlugInMenuCommand(ProcessorHeaderComponent::aboutCommandId);
    EXPECT_THAT(calls, ElementsAre("listener about"));
    EXPECT_EQ(header.getAboutWindow(), nullptr) << "a listener that handles it keeps the box closed";

    listener.handles = false;
    header.performPlugInMenuCommand(ProcessorHeaderComponent::aboutCommandId);
    auto* window = header.getAboutWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isAlwaysOnTop());
    EXPECT_FALSE(window->isCurrentlyModal()) << "the editor stays usable";
    EXPECT_FALSE(window->isResizable());
    EXPECT_EQ(window->getName(), juce::String("About ") + processor.getName());
    auto* content = dynamic_cast<AboutDialog*>(window->getContentComponent());
    ASSERT_NE(content, nullptr);

    // Its OK button hides it; asked again, the same box comes back.
    for (auto* child : content->getChildren())
        if (child->getName() == "okButton")
            dynamic_cast<juce::Button*>(child)->triggerClick();
    // The OK button hides the window through the message loop, so the test waits for it.
    ASSERT_TRUE(dispatchUntil([&] { return !window->isVisible(); }));
    header.showAboutDialog();
    // The header keeps the window after hiding and shows the same object again.
    EXPECT_EQ(header.getAboutWindow(), window);
    EXPECT_TRUE(window->isVisible());

    header.removeListener(&listener);
}

TEST_F(HeaderMenuTest, TheAboutBoxClosesWithItsHeader)
{
    // SafePointer turns null when its component is deleted, which is how the test sees the box
    // closing with the header's scope.
    juce::Component::SafePointer<juce::Component> window;
    {
        ProcessorHeaderComponent shortLived;
        shortLived.attach(editor.get());
        shortLived.showAboutDialog();
        window = shortLived.getAboutWindow();
        ASSERT_NE(window.getComponent(), nullptr);
    }
    EXPECT_EQ(window.getComponent(), nullptr);
}

TEST_F(HeaderMenuTest, HelpIsThePageOfTheLanguageWithEnglishInItsStead)
{
    header.setSharedDataFolder(shared.folder);
    const auto product = productFolder();

    // Nothing installed: no page, and the index asked for is the family's English one.
    EXPECT_EQ(header.getHelpPage(), juce::File());
    EXPECT_EQ(header.getHelpFile("en"),
              shared.folder.getChildFile("Zolt Digital/Caldorine/Help/en/index.html"));

    installHelp(product, "en");
    installHelp(product, "de");
    // French has an index but no page, so French falls back to English.
    installHelp(product, "fr", false); // an index without the product's page
    installHelp(product, "it");
    // An executable Italian page is refused, so Italian falls back to English as well.
    helpPage(product, "it").setExecutePermission(true); // a page that may not be opened

    // Each language is paired with the language whose page is expected; languages with nothing
    // installed get English.
    const struct
    {
        const char* language;
        const char* pageLanguage;
    } cases[] = {
        { "en", "en" }, { "de", "de" }, { "fr", "en" }, { "es", "en" }, { "it", "en" },
        { "zh-hans", "en" }, { "zh-hant", "en" }, { "jp", "en" },
    };
    for (const auto& c : cases)
    {
        editing::properties::setLanguageFromCode(c.language);
        EXPECT_EQ(header.getHelpPage(), helpPage(product, c.pageLanguage)) << c.language;
    }
}

TEST_F(HeaderMenuTest, HelpFoldersAreTriedInOrderOfTheProductThePlugInAndTheFamily)
{
    header.setSharedDataFolder(shared.folder);
    // The colon in the plug-in name becomes a blank beside the one already there, hence the two
    // blanks in the folder names below.
    processor.setProperty(plugInNamePropertyId, Variant(std::string("Zolt: Plug-in")), false);
    editing::properties::setLanguageFromCode("de");

    installHelp("Caldorine", "de");
    EXPECT_EQ(header.getHelpPage(), helpPage("Caldorine", "de"));
    installHelp("Zolt  Plug-in", "en");
    // English in the plug-in folder does not beat German in the family folder: every folder is
    // tried for the language before any for English.
    EXPECT_EQ(header.getHelpPage(), helpPage("Caldorine", "de")) << "the language comes before the folder";
    installHelp("Zolt  Plug-in", "de");
    EXPECT_EQ(header.getHelpPage(), helpPage("Zolt  Plug-in", "de"));
    // The product folder is tried first, so it wins over both the plug-in and the family folder.
    installHelp(productFolder(), "de");
    EXPECT_EQ(header.getHelpPage(), helpPage(productFolder(), "de"));
}

TEST_F(HeaderMenuTest, ThePageInstalledWithThePlugInServesWhenTheSharedFolderHasNone)
{
    header.setSharedDataFolder(shared.folder);
    header.setBundleHelpFolder(bundle.folder);
    editing::properties::setLanguageFromCode("de");
    // Nothing installed in either folder: no page.
    EXPECT_EQ(header.getHelpPage(), juce::File());

    installBundlePage("en");
    EXPECT_EQ(header.getHelpPage(), bundlePage("en")) << "English for a language without a page";
    installHelp(productFolder(), "en");
    // For the same language the shared folder is tried before the bundle.
    EXPECT_EQ(header.getHelpPage(), helpPage(productFolder(), "en")) << "the shared folder comes first";
    installBundlePage("de");
    // A page in the wanted language wins, even from the bundle, over English from the shared
    // folder.
    EXPECT_EQ(header.getHelpPage(), bundlePage("de")) << "the language comes before the folder";
    installHelp(productFolder(), "de");
    EXPECT_EQ(header.getHelpPage(), helpPage(productFolder(), "de"));

    // The same rules as in the shared folder: a page that would run is not opened.
    editing::properties::setLanguageFromCode("it");
    helpPage(productFolder(), "en").deleteFile();
    bundlePage("en").setExecutePermission(true);
    // Italian falls back to English; the shared English page is gone and the bundle's one is
    // executable, so nothing is left.
    EXPECT_EQ(header.getHelpPage(), juce::File());

    // Outside a bundle there is none.
    header.setBundleHelpFolder({});
    EXPECT_EQ(header.getBundleHelpPage("en"), juce::File());
}

TEST_F(HeaderMenuTest, HelpWithoutAPageOrAnOpenerSaysSoInANotice)
{
    header.setSharedDataFolder(shared.folder);
    header.setBundleHelpFolder(bundle.folder);

    // Nothing installed.
    header.performPlugInMenuCommand(ProcessorHeaderComponent::helpCommandId);
    auto* notice = editor->getNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getName(), "Help");
    EXPECT_EQ(notice->getDescription().toStdString(), "Help. No help page for " + processor.getName() + " is installed.");
    // The notice is modal, yet performPlugInMenuCommand returned while it is shown, so showing it
    // does not block.
    EXPECT_TRUE(notice->isCurrentlyModal()) << "in front of the editor, and the call came back at once";
    // The notice is closed by hand, then the test waits until the editor has dropped it.
    notice->exitModalState(0);
    ASSERT_TRUE(dispatchUntil([&] { return editor->getNotice() == nullptr; }));

    // A page, but no program to open it.
    installBundlePage("en");
    TemporaryFolder emptyPath;
    ScopedEnvironment environment;
    // With PATH naming an empty folder, no program to open the page can be found.
    environment.set("PATH", emptyPath.path);
    header.showHelp();
    notice = editor->getNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getDescription().toStdString(), "Help. The help page of " + processor.getName()
                                            + " could not be opened: no program to open it was found.");
    notice->exitModalState(0);
    ASSERT_TRUE(dispatchUntil([&] { return editor->getNotice() == nullptr; }));
}

TEST_F(HeaderMenuTest, OnlyARegularPageInsideTheHelpFolderThatDoesNotRunIsOpened)
{
    header.setSharedDataFolder(shared.folder);
    const auto product = productFolder();
    // Only the index is installed; each case makes the page itself in a different form.
    installHelp(product, "en", false);
    const auto page = helpPage(product, "en");
    const auto pagePath = page.getFullPathName().toStdString();
    // A page outside the help folder, the target of the link case.
    const auto outside = shared.write("elsewhere/page.html", "<html/>");

    // Each case builds the page in one form and says whether getHelpPage accepts it.
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool opened;
    } cases[] = {
        { "a plain page", [&] { page.replaceWithText("<html/>"); }, true },
        { "an executable page", [&] { page.replaceWithText("#!/bin/sh\n"); ::chmod(pagePath.c_str(), 0744); }, false },
        { "a page that only others may run",
          [&] {
              // Mode 0641 gives execute permission to others only, and even that rejects the page.
              page.replaceWithText("x");
              ::chmod(pagePath.c_str(), 0641);
          },
          false },
        { "a folder", [&] { page.createDirectory(); }, false },
        { "a link out of the help folder",
          [&] { ::symlink(outside.getFullPathName().toRawUTF8(), pagePath.c_str()); }, false },
        { "a link to a page beside it",
          [&] {
              // A link whose target stays inside the help folder and is a regular page is
              // accepted.
              const auto beside = page.getSiblingFile("real.html");
              beside.replaceWithText("<html/>");
              ::symlink(beside.getFullPathName().toRawUTF8(), pagePath.c_str());
          },
          true },
        { "a fifo", [&] { ::mkfifo(pagePath.c_str(), 0644); }, false },
    };
    for (const auto& c : cases)
    {
        // Clears whatever the previous case left (file, folder, link or fifo), as symlink and
        // mkfifo fail on an existing path.
        std::filesystem::remove_all(pagePath);
        c.make();
        EXPECT_EQ(header.getHelpPage() != juce::File(), c.opened) << c.what;
    }
}

TEST_F(HeaderMenuTest, HelpAndTheLogoOpenTheirTargetsWithTheDesktopsOpener)
{
    FakeOpener opener;
    header.setSharedDataFolder(shared.folder);
    installHelp(productFolder(), "en");

    // The web address is the product's own, whatever a translation file says.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(
        juce::String("language: German\n\"") + ProcessorHeaderComponent::makerWebAddress
            + "\" = \"https://elsewhere.example/\"\n",
        false));

    header.performPlugInMenuCommand(ProcessorHeaderComponent::helpCommandId);
    // The opener is run apart from the call, so the test waits for its runs instead of checking at
    // once.
    ASSERT_TRUE(opener.waitForRuns(1));
    // The logo is the header's DrawableButton child.
    for (auto* child : header.getChildren())
        if (auto* logo = dynamic_cast<juce::DrawableButton*>(child))
            logo->triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE(opener.waitForRuns(2));

    // The arguments of all runs are gathered and compared unordered, as the order of the two runs
    // is not fixed.
    std::vector<std::string> targets;
    for (const auto& run : opener.runs())
        for (const auto& argument : FakeOpener::arguments(run))
            targets.push_back(argument);
    const auto page = helpPage(productFolder(), "en").getFullPathName().toStdString();
    // The web address reaches the opener unchanged, although the translation above maps it to
    // another text.
    EXPECT_THAT(targets, ::testing::UnorderedElementsAre(page, ProcessorHeaderComponent::makerWebAddress));
}
