/*
 * Builds multichannel analysis windows. generateWindow evaluates a Hann curve in double precision
 * into channel 0 and passes each value through a shape function, the identity or a square root,
 * chosen by the two public generators. It then copies channel 0 into the remaining channels.
 */
#include "foundation/signals/WindowFunctions.h"

#include <cmath>

namespace zolt::audio
{

namespace
{
template <typename Shape>
Signal32 generateWindow(int numChannels, int length, Shape shape)
{
    Signal32 window(numChannels, length);
    // A signal with no channels is returned as it is.
    if (window.getNumChannels() < 1)
        return window;

    // Each value in double precision; channel 0 is computed and copied into the others.
    constexpr double twoPi = 6.283185307179586476925286766559;
    float* first = window.getWritePointer(0);
    for (int i = 0; i < window.getNumSamples(); ++i)
        first[i] = float(shape(0.5 - 0.5 * std::cos(twoPi * (double(i) + 0.5) / double(length))));
    for (int c = 1; c < window.getNumChannels(); ++c)
        vo::copy(first, window.getWritePointer(c), window.getNumSamples());
    return window;
}
} // namespace

Signal32 WindowFunctions::generateHanningWindow(int numChannels, int length)
{
    return generateWindow(numChannels, length, [](double w) { return w; });
}

Signal32 WindowFunctions::generateSqrtHanningWindow(int numChannels, int length)
{
    return generateWindow(numChannels, length, [](double w) { return std::sqrt(w); });
}

} // namespace zolt::audio
