#pragma once

#include "processing/AudioFormat.h"

namespace zolt::testing
{
// The format an analyzer is given: the default speakers of that many channels at the rate.
inline zolt::audio::AudioFormat makeAnalyzerFormat(int channels, double sampleRate)
{
    zolt::audio::AudioFormat format;
    format.createDefaultChannelMapping(channels);
    format.sampleRate = sampleRate;
    return format;
}
} // namespace zolt::testing
