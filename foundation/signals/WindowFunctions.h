#pragma once

#include "foundation/signals/Signal.h"

namespace zolt::audio
{

// Analysis and synthesis windows, every channel holding the same window.
class WindowFunctions
{
public:
    WindowFunctions() = delete;

    // w[i] = 0.5 - 0.5 cos(2 pi (i + 0.5) / length): the periodic Hann window sampled half a sample late,
    // so it is symmetric and never 0. numChannels is at least 1; a length of 0 or less gives no samples.
    static Signal32 generateHanningWindow(int numChannels, int length);
    // The square roots of the Hann window above.
    static Signal32 generateSqrtHanningWindow(int numChannels, int length);
};

} // namespace zolt::audio
