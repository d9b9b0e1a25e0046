/*
 * Builds a sparse linear map from input points to output points, then applies it.
 * createInterpolationMap walks the output points, warps each one's span onto the input scale, and
 * records either an average over several inputs, a single input, or a two-point interpolation. It
 * keeps each entry's weights in one flat vector. apply then takes one dot product per output point
 * and channel over the entry's run of inputs.
 */
#include "foundation/signals/MapScale.h"

#include "foundation/signals/VectorOperations.h"

#include <algorithm>

namespace zolt
{

void MapScale::createInterpolationMap(int numInputs, int numOutputs, const std::function<double(double)>& warp)
{
    inputPoints = numInputs;
    entries.assign(static_cast<size_t>(std::max(numOutputs, 0)), {});
    weights.clear();
    weights.reserve(2 * entries.size()); // most points interpolate between two inputs

    // Worked example with an identity warp: 10 inputs onto 5 outputs gives output 0 the span 0 ..
    // 2 and weights 0.5 and 0.5 on inputs 0 and 1; 4 inputs onto 8 outputs gives output 3 the span
    // 1.5 .. 2 and weights 0.5 and 0.5 on inputs 1 and 2.
    const double I = numInputs;
    const double O = numOutputs;
    for (int i = 0; i < numOutputs; ++i)
    {
        // The decisions use the truncated span ends; the exact products decide near integer bounds,
        // so they are computed in double in this order.
        const double x0 = warp(i / O) * I;
        const double x1 = warp((i + 1) / O) * I;
        const int lo = static_cast<int>(x0);
        const int hi = static_cast<int>(x1);

        LinearMapEntry& entry = entries[static_cast<size_t>(i)];
        entry.firstWeight = static_cast<int>(weights.size());

        // The entry keeps firstInput 0 and no weights, so it has zero length.
        if (lo >= numInputs || hi < 0)
        {
            // Wholly outside the input: the output point is 0.
        }
        else if (hi - lo > 1)
        {
            const int first = std::max(lo, 0);
            // The run is first .. end - 1, with end capped at numInputs - 1, and it gets equal
            // weights.
            const int end = std::min(hi, numInputs - 1);
            const int n = end - first;
            if (n > 0)
            {
                entry.firstInput = first;
                weights.insert(weights.end(), static_cast<size_t>(n), 1.0f / static_cast<float>(n));
            }
        }
        else if (hi >= numInputs - 1)
        {
            // The last input is copied. With 4 inputs onto 8 outputs, output 7 (span 3.5 .. 4)
            // lands here.
            entry.firstInput = numInputs - 1;
            weights.push_back(1.0f);
        }
        else if (x0 <= 0.0)
        {
            // firstInput stays 0, so the first input is copied.
            weights.push_back(1.0f);
        }
        else
        {
            // u is how far x0 lies past input lo, and it weights input lo + 1.
            const double u = std::min(x0, I) - lo;
            entry.firstInput = lo;
            weights.push_back(static_cast<float>(1.0 - u));
            weights.push_back(static_cast<float>(u));
        }
        // endInput - firstInput equals the number of weights pushed for this entry, which is what
        // getNumWeights relies on.
        entry.endInput = entry.firstInput + (static_cast<int>(weights.size()) - entry.firstWeight);
    }
}

audio::Signal32 MapScale::apply(const audio::Signal32& x) const
{
    if (x.getNumChannels() < 1 || x.getNumSamples() < 1)
        return audio::Signal32::empty;

    audio::Signal32 y(x.getNumChannels(), static_cast<int>(entries.size()));
    apply(x, y);
    return y;
}

void MapScale::apply(const audio::Signal32& x, audio::Signal32& y) const
{
    apply(x, y, 0, static_cast<int>(entries.size()));
}

void MapScale::apply(const audio::Signal32& x, audio::Signal32& y, int firstOutput, int count) const
{
    const auto begin = static_cast<size_t>(std::max(firstOutput, 0));
    // The range is clamped to the map. For example, firstOutput -2 with count 5 covers outputs 0
    // .. 2.
    const auto end = std::min(static_cast<size_t>(std::max(firstOutput + count, 0)), entries.size());
    for (int c = 0; c < x.getNumChannels(); ++c)
    {
        const float* in = x.getReadPointer(c);
        float* out = y.getWritePointer(c);
        for (size_t k = begin; k < end; ++k)
        {
            const LinearMapEntry& entry = entries[k];
            // Reads in[firstInput] .. in[endInput - 1], so x must have at least as many samples as
            // the largest endInput.
            out[k] = vo::dotProduct(getWeights(entry), in + entry.firstInput, entry.getNumWeights());
        }
    }
}

} // namespace zolt
