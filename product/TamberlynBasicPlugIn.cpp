#include "product/TamberlynBasicPlugIn.h"

#include "engine/Reverberation.h"
#include "product/TamberlynBasicProcessor.h"

namespace
{
constexpr std::uint32_t tamberlynBasicCode = 0x54515258; // 'TQRX'

// When the module loads, long before a host prepares the first instance.
const bool transformsPlannedAhead = (zolt::audio::Reverberation::planTransformsAhead(), true);

zolt::ProcessorWrapper::BusesProperties stereoInAndOut()
{
    return zolt::ProcessorWrapper::BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}
} // namespace

TamberlynBasicWrapper::TamberlynBasicWrapper(std::shared_ptr<zolt::audio::BaseAudioProcessor> processorToWrap)
    : ProcessorWrapper(std::move(processorToWrap), "Tamberlyn Basic 2", "Tamberlyn Basic 2", tamberlynBasicCode,
                       "2.2.1",
                       -1, stereoInAndOut())
{
    maxChannels = 2;
}

TamberlynBasicWrapper::~TamberlynBasicWrapper() = default;

// The framework calls it once for every instance a host creates, and owns what it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_shared<zolt::audio::TamberlynBasicProcessor>();
    return new TamberlynBasicWrapper(processor);
}
