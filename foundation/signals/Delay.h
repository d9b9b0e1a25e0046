#pragma once

#include "foundation/signals/SignalQueue.h"

namespace zolt::audio
{

// A whole-sample delay line. When the delay changes, the stored history is re-timed with two
// complementary raised-cosine ramps instead of jumping, so the output has no click. After every
// process the history holds exactly the delay's number of samples.
template <typename T>
class Delay
{
public:
    Delay() = default;
    virtual ~Delay() = default;

    // Takes effect at the next process; 0 or more.
    void setDelay(int samples) { delay = samples; }
    int getDelay() const noexcept { return delay; }

    // The next process starts from an empty history: its output begins with delay zeros.
    void reset() { numChannels = 0; }

    // The input delayed by the delay, in the input's shape. A change of the channel count empties the
    // history first.
    Signal<T> process(const Signal<T>& input);

private:
    void retime();

    SignalQueue<Signal<T>> history;
    int numChannels = 0;
    int delay = 0;
};

extern template class Delay<float>;

} // namespace zolt::audio
