#pragma once

#include "foundation/signals/Signal.h"

namespace zolt::audio
{
// What the reverb engine takes from its input, and how it checks what comes out.

// The largest input magnitude taken as it is: +160 dBFS, far above any real signal and far below what the
// signal path's single-precision arithmetic holds (its transforms sum and square thousands of samples).
constexpr float largestInputSample = 1.0e8f;

// The block itself when every sample is finite and within +-largestInputSample. Otherwise buffer, made a
// copy of the block (prepareBuffer, ChannelMixing.h) in which a sample that is not finite is 0 and a larger
// one is limited to largestInputSample with its sign.
const Signal32& limitInput(const Signal32& block, Signal32& buffer);

// Whether every sample of the block is finite.
bool isFinite(const Signal32& block);
} // namespace zolt::audio
