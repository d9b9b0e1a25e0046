// The editor base: binding to the processor, messages from it, layout, plug-in set-up and the host's
// parameter lookup and highlight.

#include "ui/editors/ProcessorUI.h"

#include "foundation/EditingCore.h"
#include "processing/ProcessorSettingsManager.h"
#include "ui/widgets/BaseTheme.h"
#include "ui/widgets/PropertyEditor.h"

namespace zolt::audio
{
namespace
{
// When there is no message manager at all, every notification takes the flag path.
bool isOnMessageThread()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

ProcessorUI::ProcessorUI(BaseAudioProcessor* processorToEdit) : processor(processorToEdit)
{
    jassert(processor != nullptr);
    setName(juce::String::fromUTF8(processor->getName().c_str()));

    resizableCorner = std::make_unique<juce::ResizableCornerComponent>(this, &constrainer);
    addAndMakeVisible(*resizableCorner);

    // Size and tooltip defaults are set only when absent, so values already in the container
    // survive; the language is taken from the global editing settings on each construction.
    if (PropertyContainer::properties.count(uiWidthPropertyId) == 0)
        setProperty(uiWidthPropertyId, 0, true);
    if (PropertyContainer::properties.count(uiHeightPropertyId) == 0)
        setProperty(uiHeightPropertyId, 0, true);
    if (PropertyContainer::properties.count(showTooltipsPropertyId) == 0)
        setProperty(showTooltipsPropertyId, true, true);
    setProperty(uiLanguagePropertyId,
                editing::properties::getContainer()->getProperty<editing::UILanguage>(
                    editing::properties::languagePropertyId, editing::English),
                true);

    // Messages hold a weak reference to this listener. Its shared part is made on first use, which must not
    // happen on two threads at once: make it here, before any notification can arrive.
    const juce::WeakReference<juce::MessageListener> messageTarget(this);

    // The editor starts listening only after the weak reference above exists, and the timer starts
    // with it to pick up flags set on other threads.
    processor->addListener(this);
    refreshTimer.startTimerHz(refreshRateHz);

    languages = { editing::English, editing::German };
}

ProcessorUI::~ProcessorUI()
{
    // The timer stops first, so no tick refreshes controls while the editor is being torn down.
    refreshTimer.stopTimer();
    preferencesPanel.reset();

    // Once this returns, no notification of any thread reaches this editor; messages already posted are
    // dropped with the message listener.
    processor->removeListener(this);

    // The box and its callback go with the editor.
    delete notice.getComponent();
}

void ProcessorUI::parameterChanged(int id, float value, void* source)
{
    // A change this editor made itself is not sent back to it.
    if (source == this)
        return;
    // On the message thread a message is posted rather than refreshing at once, so the update runs
    // after the current callback returns.
    if (isOnMessageThread())
        postMessage(new ParameterChangeMessage(id, value));
    else
        requestRefresh();
}

void ProcessorUI::settingsChanged()
{
    if (isOnMessageThread())
        postMessage(new juce::Message());
    else
        requestRefresh();
}

void ProcessorUI::formatChanged(const AudioFormat&, const AudioFormat&)
{
    if (isOnMessageThread())
        postMessage(new juce::Message());
    else
        requestRefresh();
}

void ProcessorUI::RefreshTimer::timerCallback()
{
    // exchange reads and clears the flag in one step: any number of requests between two ticks
    // make one refresh, and a request that arrives after the read waits for the next tick. The
    // acquire pairs with the release in requestRefresh.
    if (owner.refreshRequested.exchange(false, std::memory_order_acquire))
        owner.updateParameterControls();
}

void ProcessorUI::handleMessage(const juce::Message& message)
{
    // Only parameter messages carry an id; the plain messages from settings and format changes
    // refresh every control.
    if (const auto* change = dynamic_cast<const ParameterChangeMessage*>(&message))
        updateParameterControl(change->id, change->value);
    else
        updateParameterControls();
}

void ProcessorUI::updateParameterControl(int, float)
{
    updateParameterControls();
}

ProcessorSettingsManager* ProcessorUI::getSettingsManager() const
{
    return dynamic_cast<ProcessorSettingsManager*>(processor);
}

void ProcessorUI::setResizeEnabled(bool enabled)
{
    resizeEnabled = enabled;
    resizableCorner->setVisible(enabled);
}

double ProcessorUI::getCurrentSampleRate() const
{
    const AudioFormat input = processor->getInputFormat();
    // An input rate of zero or below counts as not yet known.
    return input.sampleRate > 0.0 ? input.sampleRate : 48000.0;
}

void ProcessorUI::setupAsPlugIn()
{
    plugInMode = true;
    // The editor is drawn by the software renderer: an OpenGL context would be attached on macOS only.
    updateTooltipWindow(getProperty<bool>(showTooltipsPropertyId, true));
    // Refreshes at once, so the controls show the processor's state after the stored settings were
    // reloaded.
    updateParameterControls();
}

void ProcessorUI::updateTooltipWindow(bool show)
{
    // The old window goes first, so at most one exists and hiding tooltips leaves none.
    tooltipWindow.reset();
    if (show)
        tooltipWindow = std::make_unique<juce::TooltipWindow>(this, tooltipDelay);
}

void ProcessorUI::resized()
{
    // The first layout fixes the minimum size, which is the size the concrete editor set in its
    // constructor.
    if (!minimumSizeSet)
    {
        constrainer.setMinimumSize(getWidth(), getHeight());
        minimumSizeSet = true;
    }

    if (preferencesPanel != nullptr)
        preferencesPanel->setBounds(getPreferencesArea());

    setProperty(uiWidthPropertyId, getWidth(), true);
    setProperty(uiHeightPropertyId, getHeight(), true);

    // The 16 by 16 corner sits at the bottom right.
    resizableCorner->setBounds(getWidth() - 16, getHeight() - 16, 16, 16);
}

void ProcessorUI::paintBackground(juce::Graphics& g, int width, int height)
{
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()))
        theme->paintBackground(g, width, height);
}

int ProcessorUI::getControlParameterIndex(juce::Component* component)
{
    if (component == nullptr)
        return -1;

    const auto name = component->getName();
    for (int id = 0; id < processor->getNumOfParameters(); ++id)
    {
        // An id without a parameter has an empty name, which would start every name.
        if (!processor->hasParameter(id))
            continue;
        // With parameters "Gain" at id 0 and "Gain 2" at id 1, a control named "Gain 2 Knob" maps
        // to id 0, because the lower id wins.
        if (name.startsWith(juce::String::fromUTF8(processor->getParameterDescription(id).name.c_str())))
            return id;
    }
    return -1;
}

void ProcessorUI::setAutomationHighlight(int id, bool on, const juce::Colour& colour)
{
    if (!processor->hasParameter(id))
        return;

    const auto name = juce::String::fromUTF8(processor->getParameterDescription(id).name.c_str());
    // Turning the highlight off takes the colour from the look-and-feel, dropping any colour set
    // on the child before.
    const auto recolour = [&](juce::Component& child, int colourId)
    { child.setColour(colourId, on ? colour : getLookAndFeel().findColour(colourId)); };

    for (auto* child : getChildren())
    {
        if (!child->getName().startsWith(name))
            continue;

        // Only sliders, toggle buttons and text buttons change; other children named after the
        // parameter stay as they are.
        if (dynamic_cast<juce::Slider*>(child) != nullptr)
            recolour(*child, juce::Slider::rotarySliderFillColourId);
        else if (dynamic_cast<juce::ToggleButton*>(child) != nullptr)
            recolour(*child, juce::ToggleButton::textColourId);
        else if (dynamic_cast<juce::TextButton*>(child) != nullptr)
        {
            recolour(*child, juce::TextButton::textColourOnId);
            recolour(*child, juce::TextButton::textColourOffId);
        }
    }
}

void ProcessorUI::showNotice(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                             std::function<void()> onClose)
{
    // One notice at a time: a newer one closes an older one.
    delete notice.getComponent();

    // The window gets one button, and this editor is passed as its associated component.
    auto* window = getLookAndFeel().createAlertWindow(title, message, juce::translate("OK"), {}, {}, icon, 1, this);
    notice = window;
    // The last argument makes the window delete itself when dismissed, which clears the safe
    // pointer notice.
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [editor = juce::Component::SafePointer<ProcessorUI>(this),
                                 onClose = std::move(onClose)](int)
                                {
                                    // The safe pointer turns null once the editor is deleted, so
                                    // onClose never runs after that.
                                    if (editor != nullptr && onClose)
                                        onClose();
                                }),
                            true);
}
} // namespace zolt::audio
