#pragma once

#include "foundation/signals/Signal.h"

#include <algorithm>

namespace zolt::audio
{

// The input history of a block-wise filter: a ring of samples written block by block and read
// relative to the start of the block being processed (the read position). The ring grows when a
// block longer than the largest one seen so far arrives; growing keeps the history, and the new
// samples count as the oldest, silent past.
template <typename SignalType>
class CircularBuffer
{
public:
    // Appends a block at the write position. The first block sets the channel count; channels
    // missing from a block are written as silence.
    void add(const SignalType& x)
    {
        if (numChannels < 0)
            numChannels = x.getNumChannels();

        const int n = x.getNumSamples();
        if (n > maxBlockSize)
        {
            const int newMax = std::max(2 * maxBlockSize, n);
            resize(length + newMax - maxBlockSize);
            maxBlockSize = newMax;
        }
        if (ring.getNumChannels() < numChannels || ring.getNumSamples() < length)
            ring = SignalType(numChannels, length, 0);
        if (n <= 0)
            return;

        // Only the last `length` samples of an over-long block can be kept.
        const int kept = std::min(n, length);
        const int start = (writePosition + n - kept) % length;
        for (int c = 0; c < numChannels; ++c)
        {
            auto* destination = ring.getWritePointer(c);
            const int first = std::min(kept, length - start);
            if (c < x.getNumChannels())
            {
                const auto* source = x.getReadPointer(c) + (n - kept);
                std::copy(source, source + first, destination + start);
                std::copy(source + first, source + kept, destination);
            }
            else
            {
                std::fill(destination + start, destination + start + first, 0);
                std::fill(destination, destination + (kept - first), 0);
            }
        }
        writePosition = (writePosition + n) % length;
    }

    // Appends x as past input, as add does, except that a long x does not make the ring grow: it is
    // not a block to be processed, and of it only the newest getLength() samples are kept.
    void addPast(const SignalType& x)
    {
        writePast(x.getNumSamples(), x.getNumChannels(), [&](int c, int from, auto* destination, int count) {
            const auto* samples = x.getReadPointer(c) + from;
            std::copy(samples, samples + count, destination);
        });
    }

    // As addPast, with the `count` samples of `source` that start `offset` samples from its read
    // position (offset >= -source.getLength()).
    void addPast(const CircularBuffer& source, int offset, int count)
    {
        writePast(count, source.numChannels, [&](int c, int from, auto* destination, int n) {
            if (source.length < 1 || source.ring.getNumChannels() <= c || source.ring.getNumSamples() < source.length)
            {
                std::fill(destination, destination + n, 0);
                return;
            }
            const auto* samples = source.ring.getReadPointer(c);
            int position = ((offset + from + source.readPosition) % source.length + source.length) % source.length;
            for (int done = 0; done < n;)
            {
                const int run = std::min(n - done, source.length - position);
                std::copy(samples + position, samples + position + run, destination + done);
                done += run;
                position = 0;
            }
        });
    }

    // Copies dst's length of samples for each of dst's channels, starting offset samples from the
    // read position (offset >= -length); channels the ring lacks read as silence.
    void peek(int offset, SignalType& dst) const
    {
        for (int c = 0; c < dst.getNumChannels(); ++c)
            peek(offset, c, dst.getWritePointer(c), dst.getNumSamples());
    }

    // As peek, n samples of one channel into destination.
    template <typename Sample>
    void peek(int offset, int channel, Sample* destination, int n) const
    {
        if (channel >= ring.getNumChannels() || ring.getNumSamples() < length)
        {
            std::fill(destination, destination + n, 0);
            return;
        }
        const auto* source = ring.getReadPointer(channel);
        int position = ((offset + length + readPosition) % length + length) % length;
        for (int done = 0; done < n;)
        {
            const int count = std::min(n - done, length - position);
            std::copy(source + position, source + position + count, destination + done);
            done += count;
            position = 0;
        }
    }

    // Makes the ring newLength samples long; a length that is not above the current one changes
    // nothing. Called when the read and write positions coincide.
    void resize(int newLength)
    {
        if (newLength <= length)
            return;
        if (numChannels < 0 || ring.getNumChannels() < numChannels || ring.getNumSamples() < length)
        {
            length = newLength;
            return;
        }

        SignalType grown(numChannels, newLength, 0);
        const int gap = newLength - length;
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* source = ring.getReadPointer(c);
            auto* destination = grown.getWritePointer(c);
            std::copy(source, source + writePosition, destination);
            std::copy(source + writePosition, source + length, destination + writePosition + gap);
        }
        ring = grown;
        length = newLength;
    }

    // Makes room for blocks of up to maximumBlockSize samples and allocates the ring (for
    // numChannels channels unless a block set the count already), so that adding such blocks
    // allocates nothing.
    void reserve(int channels, int maximumBlockSize)
    {
        if (maximumBlockSize > maxBlockSize)
        {
            resize(length + maximumBlockSize - maxBlockSize);
            maxBlockSize = maximumBlockSize;
        }
        if (numChannels < 0)
            numChannels = channels;
        if (ring.getNumChannels() < numChannels || ring.getNumSamples() < length)
            ring = SignalType(numChannels, length, 0);
    }

    // Zeroes every stored sample; positions and length stay.
    void clear()
    {
        for (int c = 0; c < ring.getNumChannels(); ++c)
            std::fill(ring.getWritePointer(c), ring.getWritePointer(c) + ring.getNumSamples(), 0);
    }

    // Drops the samples and the channel count; length and largest block size stay.
    void forget()
    {
        ring = SignalType();
        writePosition = 0;
        readPosition = 0;
        numChannels = -1;
    }

    // Forgets the past as forget does, but keeps the storage and the channel count: the samples become silence,
    // and nothing is freed or allocated (for the audio thread).
    void silence()
    {
        clear();
        writePosition = 0;
        readPosition = 0;
    }

    // Moves the read position past n samples that have been processed.
    void advance(int n)
    {
        readPosition = length < 1 ? 0 : (readPosition + n) % length;
        numAdvanced += n;
    }

    // The samples the read position has moved past since the ring was made: offset t from the read position
    // now is offset t + (numAdvanced now - numAdvanced then) later, whatever the ring's growth in between.
    long long getNumAdvanced() const { return numAdvanced; }

    int getLength() const { return length; }
    int getMaxBlockSize() const { return maxBlockSize; }
    int getNumChannels() const { return numChannels; }
    int getReadPosition() const { return readPosition; }
    int getWritePosition() const { return writePosition; }

private:
    // Writes the newest of n samples at the write position through copy(channel, first sample, destination,
    // count), for the channels the source has (silence in the others), and moves the write position on.
    template <typename Copy>
    void writePast(int n, int sourceChannels, Copy&& copy)
    {
        if (numChannels < 0)
            numChannels = sourceChannels;
        if (ring.getNumChannels() < numChannels || ring.getNumSamples() < length)
            ring = SignalType(numChannels, length, 0);
        if (n <= 0 || length <= 0)
            return;

        const int kept = std::min(n, length);
        const int start = (writePosition + n - kept) % length;
        const int first = std::min(kept, length - start);
        for (int c = 0; c < numChannels; ++c)
        {
            auto* destination = ring.getWritePointer(c);
            if (c < sourceChannels)
            {
                copy(c, n - kept, destination + start, first);
                copy(c, n - kept + first, destination, kept - first);
            }
            else
            {
                std::fill(destination + start, destination + start + first, 0);
                std::fill(destination, destination + (kept - first), 0);
            }
        }
        writePosition = (writePosition + n) % length;
    }

    SignalType ring;
    int maxBlockSize = 4096;
    int length = 4096;
    int writePosition = 0;
    int readPosition = 0;
    long long numAdvanced = 0;
    int numChannels = -1;
};

} // namespace zolt::audio
