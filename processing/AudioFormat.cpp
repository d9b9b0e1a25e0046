/*
 * Holds a format's speaker ids and a parallel list of shared descriptions, which are rebuilt from
 * the ids whenever the layout changes; standard layouts are filled in for 1 to 10 channels.
 */
#include "processing/AudioFormat.h"

#include <algorithm>

namespace zolt::audio
{
namespace
{
using S = SpeakerId;

// Indexed by channel count minus one, so entry 5 is the six-channel layout with LFE.
const std::vector<SpeakerId> defaultLayouts[] = {
    { S::M },
    { S::L, S::R },
    { S::L, S::R, S::C },
    { S::L, S::R, S::LS, S::RS },
    { S::L, S::R, S::C, S::LS, S::RS },
    { S::L, S::R, S::C, S::LFE, S::LS, S::RS },
    { S::L, S::R, S::C, S::LS, S::RS, S::SL, S::SR },
    { S::L, S::R, S::C, S::LFE, S::LS, S::RS, S::SL, S::SR },
    { S::L, S::R, S::C, S::LS, S::RS, S::SL, S::SR, S::TSL, S::TSR },
    { S::L, S::R, S::C, S::LFE, S::LS, S::RS, S::SL, S::SR, S::TSL, S::TSR },
};

constexpr int numDefaultLayouts = int(sizeof(defaultLayouts) / sizeof(defaultLayouts[0]));
} // namespace

void AudioFormat::createDefaultChannelMapping(int numChannels)
{
    // Resizing first keeps the earlier ids and gives counts above 10 undefined entries at the end;
    // 0 or a negative count empties the list.
    speakerIds.resize(static_cast<size_t>(std::max(numChannels, 0)), SpeakerId::Undefined);

    if (numChannels >= 1 && numChannels <= numDefaultLayouts)
        speakerIds = defaultLayouts[numChannels - 1];

    updateSpeakerDescriptions();
}

void AudioFormat::updateSpeakerDescriptions() const
{
    // Each id gets a fresh description, so copies that shared the old ones keep them.
    speakerDescriptions.resize(speakerIds.size());
    for (size_t i = 0; i < speakerIds.size(); ++i)
        speakerDescriptions[i] = std::make_shared<SpeakerDescription>(speakerIds[i]);
}

void AudioFormat::setSpeakerId(int index, SpeakerId speakerId)
{
    const auto i = static_cast<size_t>(index);
    speakerIds[i] = speakerId;
    speakerDescriptions[i] = std::make_shared<SpeakerDescription>(speakerId);
}

bool AudioFormat::operator==(const AudioFormat& other) const
{
    // A NaN rate on either side compares unequal, as intended.
    return sampleRate == other.sampleRate && speakerIds == other.speakerIds;
}
} // namespace zolt::audio
