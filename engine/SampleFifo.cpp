/*
 * Keeps equal-length per-channel rows as a ring: readPosition marks the oldest sample and size
 * counts the content, so new samples start at (readPosition + size) modulo the capacity. Adding
 * goes through makeRoom, which grows the ring if needed and reserves the samples before they are
 * written. Reading goes through peekRuns, which splits the oldest samples into the run up to the
 * ring's end and the run from its start, and every write handles the same two runs.
 */
#include "engine/SampleFifo.h"

#include <algorithm>
#include <cstring>

namespace zolt::audio
{

void SampleFifo::configure(int numChannels, int capacity)
{
    // A capacity below 1 becomes 1, so the modulo in makeRoom and skip never divides by zero; a
    // negative channel count gives no rows.
    rows.assign(static_cast<std::size_t>(std::max(numChannels, 0)),
                std::vector<float>(static_cast<std::size_t>(std::max(capacity, 1)), 0.0f));
    clear();
}

void SampleFifo::clear()
{
    readPosition = 0;
    size = 0;
}

void SampleFifo::setCapacity(int numSamples)
{
    const int capacity = getCapacity();
    // Asking for less than the content keeps the content's size, so nothing is dropped.
    numSamples = std::max({ numSamples, size, 1 });
    if (numSamples == capacity)
        return;

    for (auto& row : rows)
    {
        std::vector<float> resized(static_cast<std::size_t>(numSamples), 0.0f);
        // Unrolls the ring into the new row: with capacity 8, readPosition 6 and size 4, samples
        // 6..7 are copied first, then 0..1, so the content starts at 0 afterwards.
        const int first = std::min(size, capacity - readPosition);
        std::memcpy(resized.data(), row.data() + readPosition, sizeof(float) * static_cast<std::size_t>(first));
        std::memcpy(resized.data() + first, row.data(), sizeof(float) * static_cast<std::size_t>(size - first));
        row.swap(resized);
    }
    readPosition = 0;
}

SampleFifo::Span SampleFifo::makeRoom(int numSamples)
{
    if (size + numSamples > getCapacity())
        setCapacity(std::max(size + numSamples, 2 * getCapacity()));
    const int capacity = getCapacity();
    // Computed after any growth, which has reset readPosition to 0.
    const int writePosition = (readPosition + size) % capacity;
    size += numSamples;
    return { writePosition, std::min(numSamples, capacity - writePosition) };
}

void SampleFifo::add(const Signal32& block, int numSamples)
{
    if (numSamples <= 0 || rows.empty())
        return;

    const Span span = makeRoom(numSamples);
    for (std::size_t c = 0; c < rows.size(); ++c)
    {
        float* row = rows[c].data();
        // Channels the block lacks are zero-filled in both runs, so every row keeps the same
        // content length.
        if (static_cast<int>(c) >= block.getNumChannels())
        {
            std::fill_n(row + span.start, span.beforeWrap, 0.0f);
            std::fill_n(row, numSamples - span.beforeWrap, 0.0f);
            continue;
        }
        const float* source = block.getReadPointer(static_cast<int>(c));
        std::memcpy(row + span.start, source, sizeof(float) * static_cast<std::size_t>(span.beforeWrap));
        std::memcpy(row, source + span.beforeWrap,
                    sizeof(float) * static_cast<std::size_t>(numSamples - span.beforeWrap));
    }
}

void SampleFifo::addSilence(int numSamples)
{
    if (numSamples <= 0 || rows.empty())
        return;

    const Span span = makeRoom(numSamples);
    for (auto& row : rows)
    {
        std::fill_n(row.data() + span.start, span.beforeWrap, 0.0f);
        std::fill_n(row.data(), numSamples - span.beforeWrap, 0.0f);
    }
}

template <typename CopyRun>
void SampleFifo::peekRuns(Signal32& destination, int numSamples, CopyRun copy) const
{
    if (numSamples <= 0 || rows.empty())
        return;

    // The second run holds numSamples - first samples, none when there is no wrap; its index
    // starts at first, so the window stays aligned with the oldest sample.
    const int first = std::min(numSamples, getCapacity() - readPosition);
    for (std::size_t c = 0; c < rows.size(); ++c)
    {
        float* target = destination.getWritePointer(static_cast<int>(c));
        const float* row = rows[c].data();
        copy(target, row + readPosition, first, 0);
        copy(target + first, row, numSamples - first, first);
    }
}

void SampleFifo::peek(Signal32& destination, int numSamples) const
{
    peekRuns(destination, numSamples, [](float* target, const float* source, int count, int) {
        std::memcpy(target, source, sizeof(float) * static_cast<std::size_t>(count));
    });
}

void SampleFifo::peekWindowed(Signal32& destination, int numSamples, const float* window) const
{
    peekRuns(destination, numSamples, [window](float* target, const float* source, int count, int index) {
        for (int i = 0; i < count; ++i)
            target[i] = source[i] * window[index + i];
    });
}

void SampleFifo::get(Signal32& destination, int numSamples)
{
    peek(destination, numSamples);
    skip(numSamples);
}

void SampleFifo::skip(int numSamples)
{
    if (numSamples <= 0)
        return;

    // Skipping everything also returns readPosition to 0.
    if (numSamples >= size)
    {
        clear();
        return;
    }
    readPosition = (readPosition + numSamples) % getCapacity();
    size -= numSamples;
}

} // namespace zolt::audio
