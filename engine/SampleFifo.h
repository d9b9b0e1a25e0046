#pragma once

#include "foundation/signals/Signal.h"

#include <vector>

namespace zolt::audio
{

// A multichannel first-in first-out buffer of samples over a ring of fixed storage. Adding, reading and
// skipping copy samples but allocate nothing while the content fits the capacity; a larger content grows
// the ring, keeping what it holds. Used by one thread at a time.
class SampleFifo
{
public:
    // Empties the buffer and sets its channel count and capacity.
    void configure(int numChannels, int capacity);
    // Drops every sample; channel count and capacity stay.
    void clear();
    // Makes the capacity numSamples (or the content, if that is more), keeping the content: adding up to
    // that allocates nothing.
    void setCapacity(int numSamples);

    int getNumChannels() const { return static_cast<int>(rows.size()); }
    int getNumSamples() const { return size; }
    // How many samples fit before adding grows the ring.
    int getCapacity() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }

    // Appends the first numSamples samples of each channel of block; channels the block lacks are added as
    // silence.
    void add(const Signal32& block, int numSamples);
    void add(const Signal32& block) { add(block, block.getNumSamples()); }
    // Appends numSamples zeros to every channel.
    void addSilence(int numSamples);

    // Copies the first numSamples samples into samples 0 .. numSamples - 1 of each channel of destination,
    // without consuming them; numSamples is at most getNumSamples().
    void peek(Signal32& destination, int numSamples) const;
    // As peek, each copied sample multiplied by the window's sample of the same index (window has at least
    // numSamples samples).
    void peekWindowed(Signal32& destination, int numSamples, const float* window) const;
    // As peek, then consumes them.
    void get(Signal32& destination, int numSamples);
    // Consumes numSamples samples (everything when numSamples exceeds the content).
    void skip(int numSamples);

private:
    // Where newly added samples start in the ring and how many of them fit before it wraps.
    struct Span
    {
        int start;
        int beforeWrap;
    };

    // Grows the ring as needed and counts numSamples more samples in; the caller writes them.
    Span makeRoom(int numSamples);

    // Hands copy(target, source, count, index) the oldest numSamples samples of every channel in the (at
    // most two) runs the ring holds them in; index is where the run starts among those samples.
    template <typename CopyRun>
    void peekRuns(Signal32& destination, int numSamples, CopyRun copy) const;

    std::vector<std::vector<float>> rows;
    int readPosition = 0;
    int size = 0;
};

} // namespace zolt::audio
