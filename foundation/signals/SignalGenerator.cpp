#include "foundation/signals/SignalGenerator.h"

#include <cmath>

namespace zolt::audio
{

Signal<float> SignalGenerator<float>::generateSinusRamp(int numChannels, int length, float from, float to)
{
    if (numChannels < 1 || length < 2)
        return Signal<float>(numChannels, length, from);

    // from + half - |half| cos(pi i / L) for a rising ramp, from + half + |half| cos(pi i / L) for a
    // falling one: a tone of |half| starting at phase pi, added or subtracted.
    const float half = (to - from) * 0.5f;
    const float base = from + half;
    const auto relativeFrequency = float(0.5 / double(length));

    Signal<float> ramp(numChannels, length);
    float* first = ramp.getWritePointer(0);
    vo::generateSinusoidal(std::fabs(half), relativeFrequency, 3.1415927f, first, length);
    if (half > 0.0f)
    {
        for (int i = 0; i < length; ++i)
            first[i] = base + first[i];
    }
    else
    {
        for (int i = 0; i < length; ++i)
            first[i] = base - first[i];
    }
    for (int c = 1; c < numChannels; ++c)
        vo::copy(first, ramp.getWritePointer(c), length);
    return ramp;
}

} // namespace zolt::audio
