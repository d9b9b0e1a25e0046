#pragma once

#include "foundation/signals/Signal.h"
#include "processing/AudioFormat.h"

#include <vector>

namespace zolt::audio
{
// Block operations of the reverb engine on its dry, early-reflection and late-reverb signals. Each writes
// into a buffer its caller keeps from block to block, so a steady stream of blocks allocates nothing while
// nobody else holds the buffer's storage. Speakers whose LFE cut-off is above 0 are LFE speakers; all others
// are full-range.

// Makes buffer a (numChannels x numSamples) signal whose storage nobody else holds. The contents are
// undefined; storage is replaced only when it is too small or shared.
void prepareBuffer(Signal32& buffer, int numChannels, int numSamples);

// The input mapped onto the output speakers. Equal rates and speaker-id lists return the input itself
// (its storage). Otherwise, into buffer: one input speaker feeds every full-range output; L and R (and C)
// as the only inputs are weighted by left-right distance (span 2 without C, 1 with it); any other layout
// copies each input to the outputs of the same speaker id. Outputs fed by nothing are silent.
Signal32 convertChannelFormat(const Signal32& input, const AudioFormat& inputFormat, const AudioFormat& outputFormat,
                              Signal32& buffer);

// Narrows x (one channel per output speaker) towards its mid signal: every full-range channel becomes
// mid * (1 - s) + x * s with mid = (channel 0 + full-range channels 1...) * sqrt(1 / channels); LFE
// channels pass unchanged. s lies between 0 and 1. result may be x's own buffer.
void applyStereoSpread(const Signal32& x, float s, const AudioFormat& outputFormat, Signal32& result);

// Channel i of x scaled by target[i]; when the gains differ from previous (and all three sizes match) the
// gain moves from previous[i] to target[i] along a raised-cosine ramp over the block. Missing gains count
// as 0. With accumulate the scaled signal is added to result (same shape) instead of replacing it.
void applySmoothScaling(const std::vector<float>& target, const std::vector<float>& previous, const Signal32& x,
                        Signal32& result, bool accumulate = false);

// The rising raised-cosine ramp shared by every crossfade (Crossfade) and gain ramp: (1 - cos(pi k / n)) / 2,
// or 0 for every k when n is below 2. Fade-in and fade-out of one length add up to 1 at every sample.
float rampShape(int k, int n);
} // namespace zolt::audio
