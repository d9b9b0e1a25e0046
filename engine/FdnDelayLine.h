#pragma once

#include "foundation/signals/Signal.h"

namespace zolt::audio
{

// One delay line of the feedback delay network: a ring that always holds exactly its length of samples.
// A frame takes the oldest n samples out (read) and puts n new ones in at the same place (write), so the
// line's delay stays constant; n never exceeds the length. The storage is sized once for the longest
// length the line may get, so length changes and processing allocate nothing.
class FdnDelayLine
{
public:
    // Storage for lengths up to capacity samples; drops the content and sets the length to 0.
    void allocate(int capacity);

    // Empties the line and refills it with length zeros (length at most the capacity).
    void setLength(int length);
    int getLength() const { return length; }

    // The oldest n samples times gain, into destination; the line does not change.
    void read(float* destination, int n, float gain) const;

    // Replaces the oldest n samples (the ones read) by source, the newest now.
    void write(const float* source, int n);

    // As write, with the sum a + b.
    void writeSum(const float* a, const float* b, int n);

    // Sum of the squares of every sample the line holds.
    double getEnergy() const;

private:
    // Calls f(ringOffset, sourceOffset, count) for the one or two runs of n samples from the read position.
    template <typename Function>
    void forEachRun(int n, Function&& f) const;
    void advance(int n);

    Signal32 ring;
    int length = 0;
    int position = 0; // the oldest sample
};

} // namespace zolt::audio
