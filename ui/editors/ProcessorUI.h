#pragma once

#include "foundation/PropertyContainer.h"
#include "foundation/UILanguage.h"
#include "processing/BaseAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class PropertyEditor;

namespace zolt
{
class BasePropertyRepresentation;
class ProcessorSettingsManager;
} // namespace zolt

namespace zolt::audio
{
// The base of every editor of a processor. It binds one processor (not owned; it outlives the editor), keeps
// the editor's own settings in its property container (ids 4096 to 4099; ids above 8191 mirror processor
// preferences), turns processor notifications from any thread into messages handled on the message thread,
// and offers the plug-in set-up, the preferences panel, the preset menu and the preset exchange. A notification
// on another thread (the audio thread, under host automation) only sets a flag, so that it neither allocates
// nor locks there; a timer of the editor turns what arrived meanwhile into one refresh of every control. A concrete
// editor sets its size in its constructor (which becomes its minimum size), calls resized() first in its own
// layout, paints its background with paintBackground and refreshes its controls in updateParameterControls.
//
// Everything but the three listener callbacks runs on the message thread. A concrete editor that overrides a
// listener callback to touch its own members must remove itself from the processor in its own destructor.
class ProcessorUI : public juce::Component,
                    public zolt::PropertyContainer,
                    public BaseAudioProcessor::Listener,
                    public juce::MessageListener
{
public:
    static constexpr int uiWidthPropertyId = 4096;        // int
    static constexpr int uiHeightPropertyId = 4097;       // int
    static constexpr int showTooltipsPropertyId = 4098;   // bool
    static constexpr int uiLanguagePropertyId = 4099;     // zolt::editing::UILanguage
    // Editor properties above this id are processor preferences, passed on to the processor.
    static constexpr int lastEditorPropertyId = 8191;

    // Preset menu items.
    static constexpr int savePresetFileCommandId = 8208;
    static constexpr int loadPresetFileCommandId = 8209;
    static constexpr int copyPresetCommandId = 8210;
    static constexpr int pastePresetCommandId = 8211;
    static constexpr int firstPresetCommandId = 8448; // plus the preset's index

    // Delay before a tooltip shows, in milliseconds.
    static constexpr int tooltipDelay = 700;
    // How often the editor looks for notifications from other threads.
    static constexpr int refreshRateHz = 30;

    // One processor parameter change, on its way to the message thread.
    class ParameterChangeMessage : public juce::Message
    {
    public:
        ParameterChangeMessage(int parameterId, float parameterValue) : id(parameterId), value(parameterValue) {}

        const int id;
        const float value;
    };

    explicit ProcessorUI(BaseAudioProcessor* processorToEdit);
    ~ProcessorUI() override;

    // Processor notifications, on any thread. On the message thread each posts one message to this editor; on
    // another thread they ask for one refresh of every control, made by the refresh timer. A parameter change
    // whose source is this editor does nothing.
    void parameterChanged(int id, float value, void* source) override;
    void settingsChanged() override;
    void formatChanged(const AudioFormat& input, const AudioFormat& output) override;

    // Refreshes every control from the processor.
    virtual void updateParameterControls() = 0;
    // Refreshes the controls of one parameter; the base refreshes all.
    virtual void updateParameterControl(int id, float value);

    // Appends the editor's preference rows (nothing outside plug-in mode).
    virtual void getPreferencesProperties(std::vector<std::shared_ptr<BasePropertyRepresentation>>& properties);
    // Appends the (id, key) pairs of the settings kept in the properties file.
    virtual void getPersistentProperties(std::vector<std::tuple<int, std::string>>& properties);
    // Size, tooltips, language and processor preferences follow the editor's properties.
    void onPropertyChanged(int id, const Variant& value) override;

    // The first parameter, in id order, whose name starts the component's name; -1 when none does.
    virtual int getControlParameterIndex(juce::Component* component);
    // Recolours the direct children named after the parameter, or gives them their theme's colours back.
    virtual void setAutomationHighlight(int id, bool on, const juce::Colour& colour);
    // The theme's editor background; nothing with a look-and-feel that is not a BaseTheme.
    virtual void paintBackground(juce::Graphics& g, int width, int height);
    void handleMessage(const juce::Message& message) override;

    void resized() override;

    // Once, after construction and after the stored settings were reloaded: plug-in mode, tooltips, refresh.
    void setupAsPlugIn();
    bool isPlugIn() const { return plugInMode; }
    BaseAudioProcessor* getProcessor() const { return processor; }
    // The processor as a settings manager, or null.
    ProcessorSettingsManager* getSettingsManager() const;
    void setResizeEnabled(bool enabled);
    bool isResizeEnabled() const { return resizeEnabled; }
    // The input sample rate of the processor, 48000 before it has one.
    double getCurrentSampleRate() const;

    // Shows the preferences (the editor's and the processor's) in a panel below the header strip.
    void showPreferences();

    // The preset menu at the target, then the chosen action.
    void showPresetMenu(juce::Component* target);
    void updatePresetMenu();
    void loadPresetEntries(juce::PopupMenu& menu, const juce::ValueTree& folder);
    // An empty path asks the user for the file.
    void loadPresetFile(const juce::String& path);
    // An empty path asks the user for the file; only files in the user preset folder are written.
    void savePresetFile(const juce::String& path);
    void copyPresetToClipboard();
    // The clipboard's bytes are read as a preset file's are (text::decodeText).
    void pastePresetFromClipboard();

    // The notice on top of the editor (language change, refused preset, missing help), or null.
    juce::AlertWindow* getNotice() const { return notice.getComponent(); }
    // Shows a message box with one button above the editor and returns at once; onClose runs when the user
    // closes it, and never once the editor is gone (closing the editor closes the box). A newer notice closes
    // an older one.
    void showNotice(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                    std::function<void()> onClose = nullptr);

protected:
    // Height of the header strip, above the preferences panel.
    static constexpr int headerHeight = 40;

    // The languages the preferences offer.
    std::set<editing::UILanguage> languages;
    bool minimumSizeSet = false;
    bool plugInMode = false;
    bool resizeEnabled = true;
    BaseAudioProcessor* const processor;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<juce::ResizableCornerComponent> resizableCorner;
    juce::PopupMenu presetMenu;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<PropertyEditor> preferencesPanel;

    // Carries out a result of the preset menu (0: dismissed).
    void performPresetMenuCommand(int result);

private:
    void showLanguageNotice(editing::UILanguage language);
    void applySizeProperty(int id);
    // Everything below the header strip.
    juce::Rectangle<int> getPreferencesArea() const;
    void updateTooltipWindow(bool show);
    // Tells the user that a preset from outside was refused and why (#PLUGINNAME#: the processor's name).
    void tellPresetRefused(const juce::String& refusal);
    void writePresetFile(const juce::File& file);
    // Asks the user for a preset file, starting in the user preset folder; a chosen file goes to then.
    void choosePresetFile(const juce::String& title, int modeFlags, void (ProcessorUI::*then)(const juce::String& path));

    // Refreshes the controls once notifications from another thread have asked for it.
    class RefreshTimer : public juce::Timer
    {
    public:
        explicit RefreshTimer(ProcessorUI& editor) : owner(editor) {}
        void timerCallback() override;

    private:
        ProcessorUI& owner;
    };

    // Notifies from another thread: a refresh is due at the next tick of the timer.
    void requestRefresh() noexcept { refreshRequested.store(true, std::memory_order_release); }

    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::AlertWindow> notice;
    std::atomic<bool> refreshRequested{ false };
    RefreshTimer refreshTimer{ *this };

    JUCE_DECLARE_NON_COPYABLE(ProcessorUI)
};
} // namespace zolt::audio
