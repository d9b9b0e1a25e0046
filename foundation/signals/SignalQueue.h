#pragma once

#include "foundation/signals/Signal.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zolt::audio
{

// A first-in first-out queue of signal blocks, read back by sample count however the blocks were cut.
// Blocks are held by reference (their storage is shared, never copied on add); get and peek copy the
// samples they hand out. The queue has no lock: its owner serialises access.
//
// Preconditions that are not checked: get never asks for more than getNumSamples(), a destination has
// at most the queue's channel count, counts are not negative. (Should get or peek run out of queued
// samples, the rest of the destination is left unwritten.)
template <typename B>
class SignalQueue
{
public:
    SignalQueue() = default;

    // Appends a block. A block without storage or samples is ignored; a block with another channel count
    // than the queued ones first empties the queue.
    void add(const B& block)
    {
        if (! block.hasStorage() || block.getNumSamples() == 0)
            return;
        if (numChannels != block.getNumChannels())
        {
            if (numChannels >= 0)
                dropEntries();
            numChannels = block.getNumChannels();
        }
        entries.pushBack(block);
        total += block.getNumSamples();
    }

    // The next n samples, consumed; an empty signal when no block was ever accepted.
    B get(int n)
    {
        if (numChannels < 1)
            return B();
        B result(numChannels, n);
        get(result);
        return result;
    }

    // Fills the destination's channels over its whole length and consumes that many samples.
    void get(B& destination)
    {
        const int n = destination.getNumSamples();
        int written = 0;
        while (written < n && ! entries.isEmpty())
        {
            const B& front = entries.front();
            const int available = front.getNumSamples() - readOffset;
            const int count = available < n - written ? available : n - written;
            copySamples(front, readOffset, destination, written, count);
            written += count;
            if (count < available)
            {
                readOffset += count;
            }
            else
            {
                entries.popFront();
                readOffset = 0;
            }
        }
        total -= written;
    }

    // As get, without consuming anything.
    B peek(int n) const
    {
        if (numChannels < 1)
            return B();
        B result(numChannels, n);
        peek(result);
        return result;
    }

    void peek(B& destination) const
    {
        const int n = destination.getNumSamples();
        int written = 0;
        int offset = readOffset;
        for (std::size_t i = 0; written < n && i < entries.size(); ++i)
        {
            const B& entry = entries[i];
            const int available = entry.getNumSamples() - offset;
            const int count = available < n - written ? available : n - written;
            copySamples(entry, offset, destination, written, count);
            written += count;
            offset = 0;
        }
    }

    // Consumes n samples without copying them; n at or above the total empties the queue but keeps its
    // channel count.
    void skip(int n)
    {
        if (n >= total)
        {
            dropEntries();
            return;
        }
        int remaining = n;
        while (remaining > 0)
        {
            const int available = entries.front().getNumSamples() - readOffset;
            if (available > remaining)
            {
                readOffset += remaining;
                break;
            }
            entries.popFront();
            readOffset = 0;
            remaining -= available;
        }
        total -= n;
    }

    // Back to the start state: no entries, nothing queued, channel count unset.
    void clear()
    {
        dropEntries();
        numChannels = -1;
    }

    std::int64_t getNumSamples() const noexcept { return total; }
    // -1 while unset.
    int getNumChannels() const noexcept { return numChannels; }

private:
    static void copySamples(const B& source, int sourceOffset, B& destination, int destinationOffset, int count)
    {
        for (int c = 0; c < destination.getNumChannels(); ++c)
            vo::copy(source.getReadPointer(c) + sourceOffset, destination.getWritePointer(c) + destinationOffset, count);
    }

    void dropEntries()
    {
        entries.clear();
        total = 0;
        readOffset = 0;
    }

    // A ring of entries that keeps its slots, so a steady flow of blocks allocates nothing.
    class Entries
    {
    public:
        bool isEmpty() const noexcept { return count == 0; }
        std::size_t size() const noexcept { return count; }
        const B& front() const noexcept { return slots[head]; }
        const B& operator[](std::size_t i) const noexcept { return slots[(head + i) % slots.size()]; }

        void pushBack(const B& block)
        {
            if (count == slots.size())
                grow();
            slots[(head + count) % slots.size()] = block;
            ++count;
        }

        void popFront()
        {
            slots[head] = B(); // releases the storage
            head = (head + 1) % slots.size();
            --count;
        }

        void clear()
        {
            while (count > 0)
                popFront();
            head = 0;
        }

    private:
        void grow()
        {
            std::vector<B> larger(slots.empty() ? 8 : slots.size() * 2);
            for (std::size_t i = 0; i < count; ++i)
                larger[i] = std::move(slots[(head + i) % slots.size()]);
            slots = std::move(larger);
            head = 0;
        }

        std::vector<B> slots;
        std::size_t head = 0;
        std::size_t count = 0;
    };

    std::int64_t total = 0;
    Entries entries;
    int readOffset = 0;
    int numChannels = -1;
};

} // namespace zolt::audio
