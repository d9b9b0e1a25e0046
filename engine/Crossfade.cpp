/*
 * Mixes an outgoing and an incoming block into a third buffer by a position that runs across
 * blocks. start sets the settling and fade lengths, apply mixes the current block without moving
 * on, and advance must follow it with the same length.
 */
#include "engine/Crossfade.h"

#include "engine/ChannelMixing.h"

#include <algorithm>

namespace zolt::audio
{
void Crossfade::start(int settlingSamples, int fadeSamples)
{
    active = true;
    position = 0;
    settling = std::max(settlingSamples, 0);
    fade = std::max(fadeSamples, 0);
}

void Crossfade::apply(const Signal32& from, const Signal32& to, Signal32& result) const
{
    const int numChannels = from.getNumChannels();
    const int n = from.getNumSamples();
    prepareBuffer(result, numChannels, n);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* a = from.getReadPointer(c);
        const float* b = to.getReadPointer(c);
        float* out = result.getWritePointer(c);
        for (int k = 0; k < n; ++k)
        {
            // With settling 100, fade 200, position 150 and k 0, t is 50 and fadeIn is
            // rampShape(50, 200), about 0.15.
            const int t = position + k - settling;
            const float fadeIn = t < 0 ? 0.0f : t >= fade ? 1.0f : rampShape(t, fade);
            out[k] = b[k] * fadeIn + a[k] * (1.0f - fadeIn);
        }
    }
}

bool Crossfade::advance(int n)
{
    if (! active)
        return false;
    position += n;
    if (position < settling + fade)
        return false;
    active = false;
    return true;
}
} // namespace zolt::audio
