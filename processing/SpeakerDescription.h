#pragma once

#include <string>

namespace zolt::audio
{
// Speaker positions a channel of an audio format can feed. The values are stored and compared as integers.
enum class SpeakerId : int
{
    Undefined = 0,
    M = 1,
    L = 2,
    R = 3,
    C = 4,
    LFE = 5,
    LS = 6,
    RS = 7,
    LC = 8,
    RC = 9,
    S = 10,
    SL = 11,
    SR = 12,
    TM = 13,
    TFL = 14,
    TFC = 15,
    TFR = 16,
    TRL = 17,
    TRC = 18,
    TRR = 19,
    TSL = 20,
    TSR = 21
};

// Position and names of one speaker. x runs from left -1 to right +1, y from rear -1 to front +1, z is 0 at
// ear level and 1 for top speakers. Ids without a row of their own describe the undefined speaker.
class SpeakerDescription
{
public:
    explicit SpeakerDescription(SpeakerId speakerId);

    SpeakerId id;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Cut-off frequency of a low-frequency channel in Hz, -1 for every other channel.
    float lfeCutoff = -1.0f;
    std::string shortName;
    // Passed through the translation hook, except for the undefined speaker.
    std::string longName;
};
} // namespace zolt::audio
