#pragma once

#include "foundation/signals/Signal.h"

#include <functional>
#include <vector>

namespace zolt
{

// A precomputed linear map that resamples a sampled curve (a magnitude spectrum, say) from one
// scale onto another through a warp function. Output points that span several input points
// average them; points that fall between two input points interpolate linearly.
class MapScale
{
public:
    // One output point: the weights of input points firstInput .. endInput - 1, which start at
    // firstWeight in the map's weights.
    struct LinearMapEntry
    {
        int firstInput = 0;
        int endInput = 0;
        int firstWeight = 0;

        int getNumWeights() const { return endInput - firstInput; }
    };

    MapScale() = default;
    virtual ~MapScale() = default;

    // Builds the map from inputPoints to outputPoints. The warp maps a position on the output
    // scale (a fraction 0 .. 1) to a position on the input scale (a fraction 0 .. 1).
    void createInterpolationMap(int inputPoints, int outputPoints, const std::function<double(double)>& warp);

    // Maps every channel of x (at least inputPoints samples each) onto a new signal of output
    // points; a signal without samples gives the empty signal.
    audio::Signal32 apply(const audio::Signal32& x) const;

    // As above into y, which has x's channel count and the number of output points.
    void apply(const audio::Signal32& x, audio::Signal32& y) const;

    // As above for output points firstOutput .. firstOutput + count - 1 only, so that a long map can
    // run in pieces; the other points of y are left as they are.
    void apply(const audio::Signal32& x, audio::Signal32& y, int firstOutput, int count) const;

    int getNumInputPoints() const { return inputPoints; }
    const std::vector<LinearMapEntry>& getEntries() const { return entries; }
    const float* getWeights(const LinearMapEntry& entry) const { return weights.data() + entry.firstWeight; }

private:
    int inputPoints = 0;
    std::vector<LinearMapEntry> entries;
    // The weights of every entry, one after the other: a map onto thousands of points is built with a few
    // allocations and read in order.
    std::vector<float> weights;
};

} // namespace zolt
