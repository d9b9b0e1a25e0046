/*
 * Screens input blocks for the engine. limitInput passes a block through untouched when isWithin
 * finds every sample within largestInputSample, else fills the caller's buffer with a limited
 * copy. isFinite reuses the same scan with the largest float as the limit.
 */
#include "engine/InputLimits.h"

#include "engine/ChannelMixing.h"

#include <cmath>
#include <limits>

namespace zolt::audio
{
namespace
{
// Whether every sample of the block lies within +-limit; a NaN lies nowhere.
bool isWithin(const Signal32& block, float limit)
{
    const int n = block.getNumSamples();
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        const float* samples = block.getReadPointer(c);
        bool within = true;
        for (int k = 0; k < n; ++k)
            within &= std::fabs(samples[k]) <= limit;
        if (! within)
            return false;
    }
    return true;
}
} // namespace

const Signal32& limitInput(const Signal32& block, Signal32& buffer)
{
    if (isWithin(block, largestInputSample))
        return block;

    const int numChannels = block.getNumChannels();
    const int n = block.getNumSamples();
    prepareBuffer(buffer, numChannels, n);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* source = block.getReadPointer(c);
        float* destination = buffer.getWritePointer(c);
        for (int k = 0; k < n; ++k)
        {
            const float x = source[k];
            // The isfinite test comes first because fmin and fmax would pass a NaN over for the
            // other argument. For example, 3e8 becomes 1e8, -inf becomes 0 and NaN becomes 0.
            destination[k] = std::isfinite(x) ? std::fmax(-largestInputSample, std::fmin(x, largestInputSample)) : 0.0f;
        }
    }
    return buffer;
}

bool isFinite(const Signal32& block)
{
    return isWithin(block, std::numeric_limits<float>::max());
}
} // namespace zolt::audio
