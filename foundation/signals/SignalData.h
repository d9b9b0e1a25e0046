#pragma once

#include "foundation/signals/VectorLibrary.h"

#include <new>

namespace zolt::audio
{

// The sample storage of signals: channelCapacity rows of sampleCapacity elements, every row starting
// on a 64-byte boundary and padded to a whole number of 64-byte blocks (the stride). The elements are
// not initialised; the padding is never read as signal content.
template <typename T>
struct SignalData
{
    SignalData(int numChannels, int numSamples)
        : sampleCapacity(numSamples > 0 ? numSamples : 0),
          channelCapacity(numChannels > 0 ? numChannels : 0),
          stride(strideFor(sampleCapacity))
    {
        const std::size_t bytes = sizeof(T) * std::size_t(stride) * std::size_t(channelCapacity);
        if (bytes > 0 && (buffer = static_cast<T*>(vlib::malloc(bytes))) == nullptr)
            throw std::bad_alloc();
    }

    ~SignalData() { vlib::free(buffer); }

    SignalData(const SignalData&) = delete;
    SignalData& operator=(const SignalData&) = delete;

    // The sample count rounded up to whole 64-byte blocks: a multiple of 16 floats, 8 doubles or
    // complex floats, 4 complex doubles.
    static int strideFor(int numSamples) noexcept
    {
        constexpr int perBlock = int(vlib::alignment / sizeof(T));
        static_assert(perBlock * sizeof(T) == vlib::alignment, "elements must tile a 64-byte block");
        return (numSamples + perBlock - 1) / perBlock * perBlock;
    }

    // Storage without a buffer has a stride of 0 or no channels, so its rows are null.
    T* getRow(int channel) const noexcept { return buffer + std::size_t(channel) * std::size_t(stride); }

    const int sampleCapacity;
    const int channelCapacity;
    const int stride; // in elements
    const int alignment = int(vlib::alignment);
    T* buffer = nullptr; // stride * channelCapacity elements; null when that is 0
};

} // namespace zolt::audio
