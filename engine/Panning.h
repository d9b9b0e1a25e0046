#pragma once

#include "processing/AudioFormat.h"

#include <array>
#include <vector>

namespace zolt::audio
{

// Speaker gains from a level, three pans and three divergences, over the speaker positions of an output
// format. Per axis the law is a clamped triangular window: a speaker gets full gain within the window
// around the pan position and falls off linearly outside it. The window's half-width grows from 1 to 2
// with the divergence and is never narrower than the speaker spacing on that axis, so neighbouring
// speakers always share the signal. The LFE speaker is not panned: it gets the level.
//
// Not thread-safe: owners set the format and query gains from the same context.
class Panning
{
public:
    // Keeps a copy of the output format (its speaker descriptions are shared, not copied) and works out
    // the speaker spacings that the gains need.
    void setFormat(const AudioFormat& format);

    // The ascending distinct coordinates on an axis (0 x, 1 y, 2 z) of the non-LFE speakers that lie on the
    // line through the given speaker along that axis. Any other axis gives an empty vector. The speaker
    // index must be valid.
    std::vector<float> getSpeakersOnAxis(int speakerIndex, int axis);

    // One linear gain per speaker of the format. Pans run from -100 (left, back, bottom) to 100 (right,
    // front, top), divergences from 0 to 100, both in percent.
    std::vector<float> getChannelGains(float level, float panX, float panY, float panZ, float divergenceX,
                                       float divergenceY, float divergenceZ);
    // The same into `gains`, which allocates nothing once it has held as many gains and the format was set.
    void getChannelGains(float level, float panX, float panY, float panZ, float divergenceX, float divergenceY,
                         float divergenceZ, std::vector<float>& gains);

private:
    void ensureSpeakerDescriptions();
    void ensureSpacings();

    AudioFormat format;
    // Per speaker and axis: the spacing of the two lowest coordinates on its line (2 for a speaker alone on
    // it); empty until worked out.
    std::vector<std::array<float, 3>> spacings;
};

} // namespace zolt::audio
