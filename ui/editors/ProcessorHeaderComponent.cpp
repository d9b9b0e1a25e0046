// The header strip: its controls, layout, painting and the actions of its buttons. The plug-in menu, the
// about box and the help pages are in ProcessorHeaderMenu.cpp, the preset search in ProcessorHeaderSearch.cpp.

#include "ui/editors/ProcessorHeaderComponent.h"

#include "IconSet.h"
#include "foundation/File.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/HostProperties.h"
#include "processing/PresetFolders.h"
#include "ui/editors/DocumentOpener.h"
#include "ui/editors/ProcessorUI.h"
#include "ui/widgets/BaseTheme.h"

#include <algorithm>
#include <initializer_list>

const char* const ProcessorHeaderComponent::makerWebAddress = "https://www.zolt-digital.example/";
const char* const ProcessorHeaderComponent::zoltDigital_svg = IconSet::ZoltDigitalLogo_svg;
const int ProcessorHeaderComponent::zoltDigital_svgSize = IconSet::ZoltDigitalLogo_svgSize;

namespace
{
// Short names for the edge flags that join a button's drawn outline to its neighbours in a group.
constexpr int connectedLeft = juce::Button::ConnectedOnLeft;
constexpr int connectedRight = juce::Button::ConnectedOnRight;

std::unique_ptr<juce::Drawable> drawing(const char* data, int size)
{
    return juce::Drawable::createFromImageData(data, (size_t)size);
}

// Base of the button makers below: the tooltip is translated first, then the joined edges are set.
std::unique_ptr<IconButton> iconButton(const char* name, const char* tooltip, int connectedEdges)
{
    auto button = std::make_unique<IconButton>(name, juce::translate(tooltip));
    button->setConnectedEdges(connectedEdges);
    return button;
}

std::unique_ptr<IconButton> glyphButton(const char* name, const char* tooltip, juce::CharPointer_UTF8 glyph,
                                        int connectedEdges)
{
    auto button = iconButton(name, tooltip, connectedEdges);
    button->setIconFromFontAwesome(juce::String(glyph));
    return button;
}

std::unique_ptr<IconButton> drawingButton(const char* name, const char* tooltip, const char* data, int size,
                                          int connectedEdges)
{
    auto button = iconButton(name, tooltip, connectedEdges);
    button->setIcon(drawing(data, size));
    return button;
}

std::unique_ptr<juce::TextButton> textButton(const char* name, const char* tooltip, const juce::String& text,
                                             int connectedEdges)
{
    auto button = std::make_unique<juce::TextButton>(name, juce::translate(tooltip));
    button->setButtonText(text);
    button->setConnectedEdges(connectedEdges);
    return button;
}
} // namespace

ProcessorHeaderComponent::ProcessorHeaderComponent()
{
    logoButton = std::make_unique<juce::DrawableButton>(juce::String(), juce::DrawableButton::ImageFitted);
    logoButton->setTooltip(juce::translate("Zolt Digital"));
    logoButton->setWantsKeyboardFocus(false);
    const auto logo = drawing(zoltDigital_svg, zoltDigital_svgSize);
    logoButton->setImages(logo.get());

    undoButton = drawingButton("undoButton", "Undo last changes", IconSet::Undo_svg, IconSet::Undo_svgSize,
                               connectedRight);
    undoButton->setButtonText(juce::translate("<-"));
    redoButton = drawingButton("redoButton", "Redo changes", IconSet::Redo_svg, IconSet::Redo_svgSize, connectedLeft);
    redoButton->setButtonText(juce::translate("->"));
    aSettingsButton = textButton("aSettingsButton", "Load A settings", "A", connectedRight);
    // A is the active slot at start: switchSettings counts on exactly one of A and B being lit,
    // and the copy arrow set below points right, as it does while A is active.
    aSettingsButton->setToggleState(true, juce::dontSendNotification);
    bSettingsButton = textButton("bSettingsButton", "Load B settings", "B", connectedLeft);
    copyButton =
        glyphButton("copyButton", "Copy settings", FontAwesomeIcons::ARROW_RIGHT, connectedLeft | connectedRight);
    menuButton = drawingButton("menuButton", "Display menu", IconSet::Menu_svg, IconSet::Menu_svgSize, 0);
    nextPresetButton =
        glyphButton("nextPresetButton", "Load next preset", FontAwesomeIcons::CHEVRON_RIGHT, connectedLeft);
    previousPresetButton = glyphButton("previousPresetButton", "Load previous preset", FontAwesomeIcons::CHEVRON_LEFT,
                                       connectedRight);
    searchPresetButton = glyphButton("searchPresetButton", "Search for presets", FontAwesomeIcons::SEARCH,
                                     connectedLeft | connectedRight);
    // Shows "Reset" only until attach sets the current preset's name.
    currentPresetButton = textButton("currentPresetButton", "Show available presets", juce::translate("Reset"),
                                     connectedLeft | connectedRight);
    // The second argument is the password character; zero leaves the typed text visible.
    presetSearchField = std::make_unique<juce::TextEditor>("presetSearchField", 0);

    // Every button reports to this header; buttonClicked tells them apart by pointer.
    for (juce::Button* button : std::initializer_list<juce::Button*>{
             logoButton.get(), undoButton.get(), redoButton.get(), aSettingsButton.get(), bSettingsButton.get(),
             copyButton.get(), menuButton.get(), nextPresetButton.get(), previousPresetButton.get(),
             searchPresetButton.get(), currentPresetButton.get() })
    {
        addAndMakeVisible(button);
        button->addListener(this);
    }
    // Added hidden; updateLayout gives it the current-preset button's bounds.
    addChildComponent(*presetSearchField);

    // Nothing to undo or redo until a settings manager says so.
    updateUndoButtons();

    setSize(800, 200);
    // The strip's own area lets clicks through to what lies beneath, while its child controls
    // still receive theirs.
    setInterceptsMouseClicks(false, true);
    sharedDataFolder = juce::File(
        zolt::files::File::getSystemFolder(zolt::files::File::systemLibraryFolder).getFullPath());
    // Outside a bundle (a test program) there is none.
    if (const auto bundle = zolt::presets::getPlugInBundle(); bundle != juce::File())
        bundleHelpFolder = bundle.getChildFile("Contents/Resources/Help");
}

ProcessorHeaderComponent::~ProcessorHeaderComponent()
{
    // Unregisters so that the settings manager no longer calls into a destroyed header.
    if (settingsManager != nullptr)
        settingsManager->removeListener(this);
    presetSearchField->removeListener(this);
}

void ProcessorHeaderComponent::attach(zolt::audio::ProcessorUI* editor)
{
    // A header attached again first leaves its previous manager, so it is neither registered twice
    // nor told of changes by a manager it no longer follows.
    if (settingsManager != nullptr)
        settingsManager->removeListener(this);

    attachedEditor = editor;
    processor = editor->getProcessor();
    settingsManager = editor->getSettingsManager();
    // The assertion stops debug builds only; release builds go on through the null checks below
    // and in buttonClicked, with undo and redo disabled.
    jassert(settingsManager != nullptr);
    // Kept for updateLayout and paint, where the theme measures and paints this translated name.
    title = juce::translate(juce::String::fromUTF8(processor->getName().c_str()));

    if (settingsManager != nullptr)
    {
        currentPresetButton->setButtonText(settingsManager->getCurrentPresetName());
        settingsManager->addListener(this);
    }

    updateUndoButtons();
    updateLayout();
}

void ProcessorHeaderComponent::enablePresets(bool enabled, int indent)
{
    // Only stored and applied to visibility here; the indent takes effect the next time
    // updateLayout runs, after a resize or an attach.
    presetsEnabled = enabled;
    presetBoxIndent = indent;

    for (juce::Component* control : std::initializer_list<juce::Component*>{
             previousPresetButton.get(), nextPresetButton.get(), currentPresetButton.get(), searchPresetButton.get() })
        control->setVisible(enabled);
}

int ProcessorHeaderComponent::getPresetBoxIndent() const
{
    // The button's laid-out position, not the stored indent: 152 pixels right of the row start
    // that updateLayout computed.
    return previousPresetButton->getX();
}

void ProcessorHeaderComponent::addListener(Listener* listener)
{
    // No duplicate check: a listener added twice is called twice per command, and removeListener
    // takes out every copy.
    headerListeners.push_back(listener);
}

void ProcessorHeaderComponent::removeListener(Listener* listener)
{
    headerListeners.erase(std::remove(headerListeners.begin(), headerListeners.end(), listener), headerListeners.end());
}

// Works by index, not iterator, so removals during a call do not invalidate the loop; the size
// check skips indices pushed past the end, e.g. with three listeners where the third removes
// itself and the second, i = 2 is skipped and i = 1 still reaches the first.
void ProcessorHeaderComponent::customMenuCommand(int result)
{
    // From the last to the first, so that a listener may remove itself.
    for (auto i = headerListeners.size(); i > 0; --i)
        if (i <= headerListeners.size())
            headerListeners[i - 1]->menuCommandChosen(result);
}

void ProcessorHeaderComponent::resized()
{
    // The right-hand controls sit at fixed offsets from the right edge; for w = 800: search 560,
    // next 584, undo 624, redo 648, A 680, copy 704, B 728, menu 760. The previous and current
    // preset buttons depend on the title's width, so updateLayout places them.
    const int w = getWidth();
    undoButton->setBounds(w - 176, 8, 24, 24);
    redoButton->setBounds(w - 152, 8, 24, 24);
    aSettingsButton->setBounds(w - 120, 8, 24, 24);
    bSettingsButton->setBounds(w - 72, 8, 24, 24);
    copyButton->setBounds(w - 96, 8, 24, 24);
    menuButton->setBounds(w - 40, 8, 32, 24);
    nextPresetButton->setBounds(w - 216, 8, 24, 24);
    searchPresetButton->setBounds(w - 240, 8, 24, 24);
    logoButton->setBounds(8, 0, 80, 40);
    updateLayout();
}

void ProcessorHeaderComponent::updateLayout()
{
    const int w = getWidth();
    int titleWidth = 120;
    // Falls back to 120 pixels while no processor is attached or the look and feel is not a
    // BaseTheme.
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()); theme != nullptr && processor != nullptr)
        titleWidth = (int)theme->getTitleWidth(title);

    // The preset row starts at the larger of title plus indent and half the width beyond 520. For
    // w = 800, title 120, indent 0: b = max(120, 140) = 140, previous at 292, current at 316 with
    // width 244, ending at 560 where search begins.
    const int b = std::max(titleWidth + presetBoxIndent, (int)((w - 520) * 0.5));
    previousPresetButton->setBounds(b + 152, 8, 24, 24);
    currentPresetButton->setBounds(b + 176, 8, w - b - 416, 24);
    // The search field takes exactly the current-preset button's place.
    presetSearchField->setBounds(currentPresetButton->getBounds());

    // The list is a child of the editor, so that it reaches below the strip.
    if (presetSearchResults != nullptr)
    {
        // Bounds are in the parent's coordinates: as a child of the editor the list is shifted by
        // the header's own position; y + 32 puts it just below the 24-pixel buttons that start at
        // y = 8.
        const auto origin = presetSearchResults->getParentComponent() == this ? juce::Point<int>() : getPosition();
        presetSearchResults->setBounds(origin.x + currentPresetButton->getX(), origin.y + 32,
                                       currentPresetButton->getWidth(), 240);
    }
}

void ProcessorHeaderComponent::paint(juce::Graphics& g)
{
    const int w = getWidth();
    // The shadow fills the rows below the strip, fading downwards from translucent black to
    // transparent.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x32000000), (float)(w / 2), (float)stripHeight,
                                           juce::Colours::transparentBlack, (float)(w / 2),
                                           (float)(stripHeight + shadowHeight), false));
    g.fillRect(0, stripHeight, w, shadowHeight);

    auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel());
    // Without a BaseTheme only a plain white strip is painted: no title, track name or colour.
    if (theme == nullptr)
    {
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, w, stripHeight);
        return;
    }

    auto trackColour = juce::Colours::transparentBlack;
    juce::String trackName;
    if (processor != nullptr)
    {
        // Track colour and name come from processor properties; a missing colour stays transparent
        // black and a missing name stays empty.
        trackColour = juce::Colour(processor->getProperty<unsigned int>(zolt::trackColourPropertyId,
                                                                         trackColour.getARGB()));
        trackName = juce::String::fromUTF8(processor->getProperty<std::string>(zolt::trackNamePropertyId, {}).c_str());
    }
    theme->paintHeaderBackground(g, w, stripHeight, previousPresetButton->getX() - 16, title, trackName, trackColour);
}

void ProcessorHeaderComponent::buttonClicked(juce::Button* button)
{
    // The logo, menu, search and current-preset buttons work without a settings manager; the
    // buttons after the check below need one.
    if (button == logoButton.get())
    {
        zolt::openWithSystemOpener(makerWebAddress);
        return;
    }
    if (button == menuButton.get())
    {
        // The menu is rebuilt just before it is shown, so it follows the current title and
        // preferences; the result comes back through a SafePointer, so a header deleted while the
        // menu is open never receives it, while a dismissal arrives as 0.
        updatePlugInMenu();
        plugInMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(menuButton.get()),
                                 [header = juce::Component::SafePointer<ProcessorHeaderComponent>(this)](int result)
                                 {
                                     if (header != nullptr)
                                         header->performPlugInMenuCommand(result);
                                 });
        return;
    }
    if (button == searchPresetButton.get())
    {
        // The search button's toggle state decides whether this click opens or closes the search.
        if (searchPresetButton->getToggleState())
            closePresetSearch();
        else
            openPresetSearch();
        return;
    }
    if (button == currentPresetButton.get())
    {
        if (attachedEditor != nullptr)
            attachedEditor->showPresetMenu(currentPresetButton.get());
        return;
    }

    if (settingsManager == nullptr)
        return;

    if (button == undoButton.get())
        settingsManager->undo();
    else if (button == redoButton.get())
        settingsManager->redo();
    else if (button == aSettingsButton.get())
        switchSettings(false);
    else if (button == bSettingsButton.get())
        switchSettings(true);
    else if (button == copyButton.get())
        settingsManager->copyToAlternate();
    else if (button == nextPresetButton.get())
        settingsManager->selectNextPreset();
    else if (button == previousPresetButton.get())
        settingsManager->selectPreviousPreset();
}

// Example: with A lit, clicking B finds A lit, switches the manager, lights B, clears A and turns
// the copy arrow left; clicking A while A is lit finds B unlit and returns. The toggle states
// change without notification, so buttonClicked is not entered again.
void ProcessorHeaderComponent::switchSettings(bool toB)
{
    // Only the slot that is not active can be chosen; exactly one of A and B is lit.
    auto& from = toB ? *aSettingsButton : *bSettingsButton;
    auto& to = toB ? *bSettingsButton : *aSettingsButton;
    if (!from.getToggleState())
        return;

    settingsManager->switchToAlternateSettings();
    to.setToggleState(true, juce::dontSendNotification);
    from.setToggleState(false, juce::dontSendNotification);
    // The copy button points from the active slot to the other one.
    const auto arrow = toB ? FontAwesomeIcons::ARROW_LEFT : FontAwesomeIcons::ARROW_RIGHT;
    copyButton->setIconFromFontAwesome(juce::String(arrow));
}

void ProcessorHeaderComponent::presetNameChanged(const juce::String& name)
{
    // Keeps the button's text in step with the manager once attach has set its first value.
    currentPresetButton->setButtonText(name);
}

void ProcessorHeaderComponent::undoHistoryChanged()
{
    updateUndoButtons();
}

void ProcessorHeaderComponent::updateUndoButtons()
{
    // Both stay disabled while no settings manager is attached, as right after construction.
    undoButton->setEnabled(settingsManager != nullptr && settingsManager->canUndo());
    redoButton->setEnabled(settingsManager != nullptr && settingsManager->canRedo());
}
