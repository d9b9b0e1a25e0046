#pragma once

#include "foundation/signals/Signal.h"

namespace zolt::audio
{

template <typename T>
class SignalGenerator;

// Generators of deterministic control signals.
template <>
class SignalGenerator<float>
{
public:
    SignalGenerator() = delete;

    // A raised-cosine ramp in every channel: x[i] = from + (to - from) (1 - cos(pi i / length)) / 2 for
    // i = 0 ... length - 1, so it starts at from and reaches to one sample after its end. A fade-out
    // (1 to 0) and a fade-in (0 to 1) of one length add up to 1 at every sample. A length below 2 gives
    // from in every sample; numChannels below 1 gives no channels.
    static Signal<float> generateSinusRamp(int numChannels, int length, float from, float to);
};

} // namespace zolt::audio
