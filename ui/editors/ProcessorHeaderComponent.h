#pragma once

#include "processing/ProcessorSettingsManager.h"
#include "ui/widgets/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace zolt::audio
{
class BaseAudioProcessor;
class ProcessorUI;
} // namespace zolt::audio

// The strip across the top of every product editor: the maker's logo, the product title painted by the theme
// (with the host's track name and colour), preset navigation (previous, the current preset with its menu,
// search, next), undo and redo, A/B comparison with a copy button, and the plug-in menu (Help, Preferences,
// About). The strip is 40 pixels high and paints a 6-pixel shadow below itself, so an editor gives it at
// least 46. It works on the editor it is attached to, that editor's processor and the processor's settings
// manager, whose preset name and undo history it follows. Everything runs on the message thread.
class ProcessorHeaderComponent : public juce::Component,
                                 public juce::Button::Listener,
                                 public juce::TextEditor::Listener,
                                 public juce::ListBoxModel,
                                 public zolt::ProcessorSettingsManager::Listener
{
public:
    // Items of the plug-in menu.
    static constexpr int aboutCommandId = 8193;
    static constexpr int helpCommandId = 8194;
    static constexpr int preferencesCommandId = 8196;

    static constexpr int stripHeight = 40;
    static constexpr int shadowHeight = 6;

    // The maker's web page, which the logo opens. A constant of the product: no translation replaces it.
    static const char* const makerWebAddress;

    // The maker's logo (SVG, 400 x 176).
    static const char* const zoltDigital_svg;
    static const int zoltDigital_svgSize;

    // An item that an extension puts into the plug-in menu above the built-in ones.
    struct MenuCommand
    {
        juce::String caption;
        bool enabled = true;
        bool ticked = false;
    };

    // An extension point: told about menu results the header does not handle, and asked before the about box
    // opens. Nothing in the product registers one.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void menuCommandChosen(int menuResult) {}
        // Setting handled to true keeps the header's own about box closed.
        virtual void aboutRequested(bool& handled) {}
    };

    ProcessorHeaderComponent();
    ~ProcessorHeaderComponent() override;

    // Binds the header to the editor, its processor and the processor's settings manager, which must exist.
    void attach(zolt::audio::ProcessorUI* editor);
    // Shows or hides the preset controls; the indent moves them right of the title at the next layout.
    void enablePresets(bool enabled, int indent);
    // The x of the previous-preset button, which an editor may align its controls to.
    int getPresetBoxIndent() const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Passes a menu result the header does not handle to its listeners, from the last registered to the first.
    virtual void customMenuCommand(int result);

    // Rebuilds the plug-in menu: extension items, "Help...", "Show Preferences..." when there are preferences,
    // and "About <title>...".
    void updatePlugInMenu();
    const juce::PopupMenu& getPlugInMenu() const { return plugInMenu; }
    // Carries out a result of the plug-in menu (0: dismissed).
    void performPlugInMenuCommand(int result);

    // The about box, centred on the editor and kept above other windows; showing it again brings it back.
    void showAboutDialog();
    juce::DialogWindow* getAboutWindow() const { return aboutWindow.get(); }

    // Opens the help page of the processor in the UI language (or in English) with the desktop's opener, when
    // it is there: an existing regular file, not executable, inside its help folder. When there is none, or
    // nothing could open it, a notice above the editor says so.
    void showHelp();
    // The page showHelp opens, or an empty File when there is none it may open: for the UI language and then
    // for English, the page in the shared help folder, else the one installed in the plug-in's bundle.
    juce::File getHelpPage() const;
    // The help index of the language in the first product folder that has one, else the last one tried.
    juce::File getHelpFile(const juce::String& languageCode) const;
    // <shared data>/Zolt Digital/<folder, ":" read as blanks>/Help/<language>/index.html
    juce::File getBundleHelpFile(const juce::String& folder, const juce::String& languageCode) const;
    // Where the help folders are looked for: the system's shared data folder unless set (tests set another).
    void setSharedDataFolder(const juce::File& folder);
    // <bundle help folder>/<language>/<page>: the pages installed with the plug-in.
    juce::File getBundleHelpPage(const juce::String& languageCode) const;
    // The bundle's Contents/Resources/Help unless set (tests set another); none outside a bundle.
    void setBundleHelpFolder(const juce::File& folder);

    // The processor's page name: its name lower-cased without blanks and colons, as an HTML file.
    juce::String getHelpPageName() const;

    // Places the preset controls after the title.
    void updateLayout();

    bool isPresetSearchOpen() const { return presetSearchResults != nullptr; }
    juce::ListBox* getPresetSearchResults() const { return presetSearchResults.get(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& e) override;

    // The settings manager's news: the current preset's name, and what undo and redo can do now.
    void presetNameChanged(const juce::String& name) override;
    void undoHistoryChanged() override;

protected:
    std::vector<Listener*> headerListeners;
    // Extension items of the plug-in menu by result id; nothing in the product adds any.
    std::unordered_map<int, MenuCommand> menuCommands;

private:
    void switchSettings(bool toB);
    void updateUndoButtons();
    void openPresetSearch();
    void closePresetSearch();

    zolt::audio::ProcessorUI* attachedEditor = nullptr;
    zolt::audio::BaseAudioProcessor* processor = nullptr;
    zolt::ProcessorSettingsManager* settingsManager = nullptr;
    juce::String title;

    std::unique_ptr<juce::DrawableButton> logoButton;
    std::unique_ptr<IconButton> undoButton;
    std::unique_ptr<IconButton> redoButton;
    std::unique_ptr<juce::TextButton> aSettingsButton;
    std::unique_ptr<juce::TextButton> bSettingsButton;
    std::unique_ptr<IconButton> copyButton;
    std::unique_ptr<IconButton> menuButton;
    std::unique_ptr<IconButton> nextPresetButton;
    std::unique_ptr<IconButton> previousPresetButton;
    std::unique_ptr<IconButton> searchPresetButton;
    std::unique_ptr<juce::TextButton> currentPresetButton;
    std::unique_ptr<juce::TextEditor> presetSearchField;

    std::unique_ptr<juce::ListBox> presetSearchResults;
    zolt::ProcessorSettingsManager::PresetSearchResults searchResults;
    bool presetsEnabled = true;
    int presetBoxIndent = 0;
    juce::PopupMenu plugInMenu;
    std::unique_ptr<juce::DialogWindow> aboutWindow;
    juce::File sharedDataFolder;
    juce::File bundleHelpFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProcessorHeaderComponent)
};
