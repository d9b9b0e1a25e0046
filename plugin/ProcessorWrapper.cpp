/*
 * Adapts a processor to the plug-in framework and the host. The constructor fixes the setup order:
 * the properties file, the plug-in name property, localization, one ParameterWrapper per existing
 * processor id, the display that keeps their host view current, then the stored properties; the
 * destructor writes the language and those properties back. A process-wide theme is counted by
 * each wrapper and set as the default look for editors. Once the host gives a VST 3 component
 * handler, a timer watches the tail and writes caught processing errors. Channel sets are
 * translated into speaker formats, and bus layouts are screened with tighter limits for some
 * hosts.
 */
#include "plugin/ProcessorWrapper.h"

#include "plugin/ParameterWrapper.h"
#include "plugin/ProcessorEditorWrapper.h"

#include "foundation/EditingCore.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstring>
#include <iostream>

namespace zolt::theme
{
std::unique_ptr<DarkTheme> themePtr;
int themeRefCount = 0;
} // namespace zolt::theme

namespace zolt
{
namespace
{
// How often the wrapper compares the processor's tail with what the host knows, in milliseconds.
constexpr int tailCheckInterval = 250;
} // namespace

// The first reference creates the theme; each reference raises the count.
ProcessorWrapper::ThemeReference::ThemeReference()
{
    if (theme::themePtr == nullptr)
        theme::themePtr = std::make_unique<DarkTheme>();
    ++theme::themeRefCount;
}

ProcessorWrapper::ThemeReference::~ThemeReference()
{
    // The last reference to go deletes the theme, so a later wrapper creates a new one.
    if (--theme::themeRefCount == 0)
        theme::themePtr.reset();
}

// With a negative major version, "2.2.1" yields 2: the text before the first "." read as an
// integer.
ProcessorWrapper::ProcessorWrapper(std::shared_ptr<audio::BaseAudioProcessor> processorToWrap,
                                   const juce::String& pluginName, const juce::String& pluginShortName,
                                   std::uint32_t code, const juce::String& versionText, int majorVersionNumber,
                                   const BusesProperties& buses)
    : juce::AudioProcessor(buses)
    , processor(std::move(processorToWrap))
    , name(pluginName)
    , shortName(pluginShortName)
    , pluginCode(code)
    , version(versionText)
    , majorVersion(majorVersionNumber >= 0 ? majorVersionNumber
                                           : versionText.upToFirstOccurrenceOf(".", false, false).getIntValue())
{
    // The shared theme is taken by the themeReference member.
    lastStateRestoreTime = 0;
    // Created first, since the destructor writes the language and the properties into it.
    propertiesFile = createPropertiesFile();
    processor->setProperty(plugInNamePropertyId, Variant(name.toStdString()), true);
    initializeLocalization();

    currentOutputDelay = 0;
    reportedLatency = 0;
    maxChannels = 14;

    // Host parameter k is the k-th existing processor parameter in ascending id order.
    for (int id = 0; id < processor->getNumOfParameters(); ++id)
        if (processor->hasParameter(id))
            addParameter(new ParameterWrapper(processor, id));
    // Made only after every parameter has been added, because each tick walks the processor's
    // parameter list; its own timer starts here.
    hostParameterDisplay = std::make_unique<HostParameterDisplay>(*this);

    loadProcessorProperties();
}

ProcessorWrapper::~ProcessorWrapper()
{
    // Stops the timer and releases the handler before the remaining members are destroyed.
    setIComponentHandler(nullptr);
    propertiesFile->setOwnValue("UI-Language", juce::String(editing::properties::getLanguageCode()));
    saveProcessorProperties();
    // The theme reference, then the properties file (which writes what is pending) follow as members.
}

const juce::String ProcessorWrapper::getName() const
{
    return companyName + " " + shortName;
}

juce::String ProcessorWrapper::getShortName() const
{
    return shortName;
}

void ProcessorWrapper::updateTrackProperties(const TrackProperties& properties)
{
    // The name is passed as UTF-8 text and the colour as its 32-bit ARGB value.
    processor->setProperty(trackNamePropertyId, Variant(properties.name.toStdString()), true);
    processor->setProperty(trackColourPropertyId, Variant(static_cast<unsigned int>(properties.colour.getARGB())),
                           true);
}

void ProcessorWrapper::releaseResources() {}

void ProcessorWrapper::reset()
{
    processor->reset();
    // The processor has just been reset, so a render that was about to start needs no second reset
    // from the next block.
    offlineRenderStarts.store(false);
}

// Only a change from real time to offline sets offlineRenderStarts. Consecutive offline blocks
// leave it alone, so three offline blocks after a real-time one start one render.
void ProcessorWrapper::setNonRealtime(bool isNonRealtime) noexcept
{
    // Hosts start an export with setupProcessing and a new activation (then the preparation resets), or only
    // by processing the next block offline (Ardour 7): the VST 3 wrapper passes each block's mode on here.
    if (!offlineProcessing.exchange(isNonRealtime) && isNonRealtime)
        offlineRenderStarts.store(true);
    juce::AudioProcessor::setNonRealtime(isNonRealtime);
    processor->setNonRealtime(isNonRealtime);
}

double ProcessorWrapper::getTailLengthSeconds() const
{
    const double tail = processor->getTailLengthSeconds();
    // Records what the host has just read, so checkTailLength compares against it. The infinity
    // before the first read keeps anything from being announced until then.
    tailKnownToHost.store(tail);
    return tail;
}

void ProcessorWrapper::setIComponentHandler(Steinberg::FUnknown* handler)
{
    // Stopping first means no tail check runs while the handler is being swapped.
    stopTimer();
    if (componentHandler != nullptr)
        componentHandler->release();
    componentHandler = nullptr;
    if (handler == nullptr
        || handler->queryInterface(Steinberg::Vst::IComponentHandler::iid, reinterpret_cast<void**>(&componentHandler))
               != Steinberg::kResultOk)
    {
        // Without a usable handler, the timer stays stopped and checkTailLength returns early.
        componentHandler = nullptr;
        return;
    }
    // The timer, and with it the error report, runs only while a handler is held.
    startTimer(tailCheckInterval);
}

void ProcessorWrapper::checkTailLength()
{
    const double tail = processor->getTailLengthSeconds();
    // Only a longer tail is announced, and a NaN tail never is. With 2.0 known, a tail of 3.5 is
    // announced and becomes known; a later 1.0 is not.
    if (componentHandler == nullptr || !(tail > tailKnownToHost.load()))
        return;
    tailKnownToHost.store(tail);
    // This restart flag makes the host re-read latency and tail alike.
    componentHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
}

void ProcessorWrapper::reportProcessingErrors()
{
    processingErrors.writePending(std::cerr);
}

void ProcessorWrapper::timerCallback()
{
    checkTailLength();
    // Runs after the tail check on each tick of the same timer.
    reportProcessingErrors();
}

bool ProcessorWrapper::acceptsMidi() const
{
    return false;
}

bool ProcessorWrapper::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* ProcessorWrapper::createEditor()
{
    // Every editor component draws with the shared theme and takes its typefaces from it.
    juce::LookAndFeel::setDefaultLookAndFeel(theme::themePtr.get());

    std::unique_ptr<audio::ProcessorUI> editor(processor->createUserInterface());
    // A processor without a user interface gives the framework no editor.
    if (editor == nullptr)
        return nullptr;

    // Stored editor settings are applied before the window takes ownership of the editor.
    reloadUiProperties(*editor);
    return new ProcessorEditorWrapper(std::move(editor), *this);
}

bool ProcessorWrapper::hasEditor() const
{
    return processor->hasUserInterface();
}

juce::pointer_sized_int ProcessorWrapper::handleVstManufacturerSpecific(juce::int32, juce::pointer_sized_int,
                                                                        void*, float)
{
    return 0;
}

juce::pointer_sized_int ProcessorWrapper::handleVstPluginCanDo(juce::int32, juce::pointer_sized_int, void* ptr,
                                                               float)
{
    // An exact, case-sensitive match; a null text answers 0.
    if (ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "wantsChannelCountNotifications") == 0)
        return 1;
    return 0;
}

audio::AudioFormat ProcessorWrapper::getFormatFromChannelSet(const juce::AudioChannelSet& channelSet,
                                                             double sampleRate)
{
    using Channel = juce::AudioChannelSet::ChannelType;
    using audio::SpeakerId;

    audio::AudioFormat format;
    // A default mapping for the channel count comes first; the loop then sets each channel's
    // speaker.
    format.createDefaultChannelMapping(channelSet.size());
    format.sampleRate = sampleRate;

    for (int i = 0; i < channelSet.size(); ++i)
    {
        SpeakerId id = SpeakerId::Undefined;
        switch (channelSet.getTypeOfChannel(i))
        {
            case Channel::left:
                id = SpeakerId::L;
                break;
            case Channel::right:
                id = SpeakerId::R;
                break;
            case Channel::centre:
                id = SpeakerId::C;
                break;
            case Channel::LFE:
                id = SpeakerId::LFE;
                break;
            case Channel::leftSurround:
                id = SpeakerId::LS;
                break;
            case Channel::rightSurround:
                id = SpeakerId::RS;
                break;
            case Channel::leftCentre:
                id = SpeakerId::LC;
                break;
            case Channel::rightCentre:
                id = SpeakerId::RC;
                break;
            case Channel::centreSurround:
                id = SpeakerId::S;
                break;
            case Channel::leftSurroundSide:
                id = SpeakerId::SL;
                break;
            case Channel::rightSurroundSide:
                id = SpeakerId::SR;
                break;
            case Channel::topMiddle:
                id = SpeakerId::TM;
                break;
            case Channel::topFrontLeft:
                id = SpeakerId::TFL;
                break;
            case Channel::topFrontCentre:
                id = SpeakerId::TFC;
                break;
            case Channel::topFrontRight:
                id = SpeakerId::TFR;
                break;
            case Channel::topRearLeft:
                id = SpeakerId::TRL;
                break;
            case Channel::topRearCentre:
                id = SpeakerId::TRC;
                break;
            case Channel::topRearRight:
                id = SpeakerId::TRR;
                break;
            // The rear surrounds take the same LS and RS as the plain surrounds.
            case Channel::leftSurroundRear:
                id = SpeakerId::LS;
                break;
            case Channel::rightSurroundRear:
                id = SpeakerId::RS;
                break;
            case Channel::topSideLeft:
                id = SpeakerId::TSL;
                break;
            case Channel::topSideRight:
                id = SpeakerId::TSR;
                break;
            // Channel types not listed keep SpeakerId::Undefined.
            default:
                break;
        }
        format.setSpeakerId(i, id);
    }
    return format;
}

bool ProcessorWrapper::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return isBusesLayoutSupportedByHost(layouts, juce::File::getSpecialLocation(juce::File::hostApplicationPath));
}

bool ProcessorWrapper::isBusesLayoutSupportedByHost(const BusesLayout& layouts,
                                                    const juce::File& hostApplication) const
{
    // The host may offer fewer buses than the processor has, but not more.
    if (layouts.inputBuses.size() > processor->getNumOfInputs())
        return false;
    if (layouts.outputBuses.size() > processor->getNumOfOutputs())
        return false;

    // These hosts offer more channels than they can feed.
    const juce::String hostName = hostApplication.getFileNameWithoutExtension().toLowerCase();
    // Matched on the lower-cased file name of the host application; the second name also needs
    // "cs" in the full lower-cased path.
    const bool limitedHost =
        hostName.contains("edius") ||
        (hostName.contains("adobe premiere") && hostApplication.getFullPathName().toLowerCase().contains("cs"));
    // Those hosts get 2 channels; others get maxChannels, which the constructor sets to 14.
    const int channelLimit = limitedHost ? 2 : maxChannels;

    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    // A layout with an empty main input or output is refused.
    if (input.size() < 1 || output.size() < 1)
        return false;
    // Different input and output sets, such as mono in and stereo out, are refused for a host
    // whose name contains "live" and for a processor that does not allow a channel-count change.
    if (input != output && (hostName.contains("live") || !processor->allowChannelCountChange()))
        return false;
    // A non-negative ambisonic order marks an ambisonic set, and those are refused.
    if (input.getAmbisonicOrder() >= 0 || output.getAmbisonicOrder() >= 0)
        return false;
    if (input.size() > channelLimit || output.size() > channelLimit)
        return false;
    // Discrete layouts name no speakers and are refused; whatever passes every check is accepted.
    if (input.isDiscreteLayout() || output.isDiscreteLayout())
        return false;
    return true;
}
} // namespace zolt
