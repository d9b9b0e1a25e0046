#pragma once

#include "foundation/signals/Signal.h"

namespace zolt::audio
{
// The swap of one source of a signal for another over a fixed time, whatever the length of the blocks: for a
// settling time only the outgoing source is heard while the incoming one settles (a convolution primed with
// past input computes what that input contributes meanwhile), then a raised-cosine crossfade (rampShape)
// moves to the incoming one. Both sources run until the swap is over.
class Crossfade
{
public:
    void start(int settlingSamples, int fadeSamples);
    void stop() { active = false; }
    bool isActive() const { return active; }

    // The next from.getNumSamples() samples of the swap: outgoing `from` and incoming `to` (same shape) mixed
    // into result, which is neither of them.
    void apply(const Signal32& from, const Signal32& to, Signal32& result) const;

    // Moves on by n samples; true when the swap is over, from then on the incoming source alone is heard.
    bool advance(int n);

private:
    bool active = false;
    int position = 0;
    int settling = 0;
    int fade = 0;
};
} // namespace zolt::audio
