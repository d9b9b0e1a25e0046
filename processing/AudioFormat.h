#pragma once

#include "processing/SpeakerDescription.h"

#include <memory>
#include <vector>

namespace zolt::audio
{
// Sample rate and speaker layout of one side of a processor. Copies share the speaker descriptions.
// Two formats are equal when their sample rates and speaker-id lists are; descriptions are not compared,
// and a NaN sample rate makes formats differ.
class AudioFormat
{
public:
    AudioFormat() = default;

    // Resizes the speaker list to numChannels (new entries undefined) and writes the default layout
    // for 1 to 10 channels; other counts keep the ids. Refreshes the descriptions.
    void createDefaultChannelMapping(int numChannels);

    // Rebuilds one description per speaker id. Allowed on a read-only format: the descriptions are a cache.
    void updateSpeakerDescriptions() const;

    // Stores the id at index and replaces its description; the index lies within both lists.
    void setSpeakerId(int index, SpeakerId speakerId);

    int getNumChannels() const { return static_cast<int>(speakerIds.size()); }

    bool operator==(const AudioFormat& other) const;
    bool operator!=(const AudioFormat& other) const { return !(*this == other); }

    std::vector<SpeakerId> speakerIds;
    mutable std::vector<std::shared_ptr<SpeakerDescription>> speakerDescriptions;
    double sampleRate = 0.0;
};
} // namespace zolt::audio
