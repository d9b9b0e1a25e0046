#pragma once

#include "foundation/signals/SignalData.h"
#include "foundation/signals/VectorOperations.h"

#include <atomic>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace zolt::audio
{

// A multichannel block of samples (channels x samples) whose storage is shared between copies:
// copying a signal copies no sample, and every write goes through ensureUnique, which copies the
// storage first when another signal also holds it (copy on write). The view (channels, samples) may be
// smaller than the storage's capacity. A signal carries no sample rate.
//
// Shapes are preconditions: the element operations iterate over this signal's shape and read the
// other operand's channels and samples at the same indices without checking them.
template <typename T>
class Signal
{
public:
    using ElementType = T;

    // The empty signal: no channels, no samples, no storage.
    constexpr Signal() noexcept = default;

    // New storage of exactly (numChannels, numSamples); the samples are undefined.
    Signal(int numChannels, int numSamples)
        : numChannels(numChannels > 0 ? numChannels : 0), numSamples(numSamples > 0 ? numSamples : 0),
          data(std::allocate_shared<SignalData<T>>(vlib::Allocator<SignalData<T>>(), numChannels, numSamples))
    {
    }

    // As above, every sample set to value.
    Signal(int numChannels, int numSamples, T value) : Signal(numChannels, numSamples)
    {
        for (int c = 0; c < this->numChannels; ++c)
            vo::setToValue(value, data->getRow(c), this->numSamples);
    }

    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return numSamples; }
    bool hasStorage() const noexcept { return data != nullptr; }
    const std::shared_ptr<SignalData<T>>& getData() const noexcept { return data; }

    const T* getReadPointer(int channel) const noexcept { return data != nullptr ? data->getRow(channel) : nullptr; }
    T* getWritePointer(int channel)
    {
        ensureUnique();
        return data != nullptr ? data->getRow(channel) : nullptr;
    }

    // Copy on write: when another owner holds the storage, this signal switches to a private copy of all
    // of it (every row with its padding). The view does not change.
    void ensureUnique()
    {
        if (data == nullptr)
            return;
        if (data.use_count() <= 1)
        {
            // The last other owner may have let go on another thread: order its reads of the samples
            // before this owner's writes.
            std::atomic_thread_fence(std::memory_order_acquire);
            return;
        }
        auto copy = std::allocate_shared<SignalData<T>>(vlib::Allocator<SignalData<T>>(), data->channelCapacity,
                                                        data->sampleCapacity);
        vo::copy<T>(data->buffer, copy->buffer, data->stride * data->channelCapacity);
        data = std::move(copy);
    }

    // Sets the view to (numChannels, numSamples), keeping the storage (shared or not, with its contents)
    // when it is large enough and otherwise replacing it by new storage of exactly that size, whose
    // samples are undefined. Returns true when the storage was replaced.
    bool ensureDimensions(int newNumChannels, int newNumSamples)
    {
        newNumChannels = newNumChannels > 0 ? newNumChannels : 0;
        newNumSamples = newNumSamples > 0 ? newNumSamples : 0;
        const bool replace = data == nullptr || data->channelCapacity < newNumChannels
                             || data->sampleCapacity < newNumSamples;
        if (replace)
            data = std::allocate_shared<SignalData<T>>(vlib::Allocator<SignalData<T>>(), newNumChannels, newNumSamples);
        numChannels = newNumChannels;
        numSamples = newNumSamples;
        return replace;
    }

    //==============================================================================================
    // Element operations of real signals. Each returns a new signal with its own storage.

    Signal operator+(const Signal& other) const
    {
        return map([&](int c, T* out) { vo::add(getReadPointer(c), other.getReadPointer(c), out, numSamples); });
    }

    // this - other
    Signal operator-(const Signal& other) const
    {
        return map([&](int c, T* out) { vo::subtract(other.getReadPointer(c), getReadPointer(c), out, numSamples); });
    }

    Signal operator*(const Signal& other) const
    {
        return map([&](int c, T* out) { vo::multiply(getReadPointer(c), other.getReadPointer(c), out, numSamples); });
    }

    // this / other; a zero divisor only warns and stores the IEEE quotient.
    Signal operator/(const Signal& other) const
    {
        return map([&](int c, T* out) { vo::divide(other.getReadPointer(c), getReadPointer(c), out, numSamples); });
    }

    Signal operator*(T factor) const
    {
        return map([&](int c, T* out) { vo::constantMultiply(getReadPointer(c), factor, out, numSamples); });
    }

    // Channel c times gains[c]; gains has at least as many entries as there are channels.
    Signal operator*(const std::vector<T>& gains) const
    {
        return map([&](int c, T* out) { vo::constantMultiply(getReadPointer(c), gains[std::size_t(c)], out, numSamples); });
    }

    // A signal without storage or samples becomes a copy of other that shares other's storage; otherwise
    // other is added channel by channel over this signal's shape.
    Signal& operator+=(const Signal& other)
    {
        if (data == nullptr || numSamples == 0)
        {
            numChannels = other.numChannels;
            numSamples = other.numSamples;
            data = other.data;
            return *this;
        }
        for (int c = 0; c < numChannels; ++c)
        {
            T* row = getWritePointer(c);
            vo::add(row, other.getReadPointer(c), row, numSamples);
        }
        return *this;
    }

    // n below 2: a copy of this signal sharing its storage; otherwise n copies of channel 0.
    Signal createMultichannelSignal(int n) const
    {
        if (n < 2)
            return *this;
        Signal result(n, numSamples);
        for (int c = 0; c < n; ++c)
            vo::copy<T>(getReadPointer(0), result.data->getRow(c), numSamples);
        return result;
    }

    // Samples start ... start + length - 1 of every channel.
    Signal extractSection(int start, int length) const
    {
        Signal result(numChannels, length);
        for (int c = 0; c < numChannels; ++c)
        {
            const T* row = getReadPointer(c);
            vo::copy<T>(row != nullptr ? row + start : nullptr, result.data->getRow(c), length);
        }
        return result;
    }

    // Channels first ... first + count - 1.
    Signal extractChannels(int first, int count) const
    {
        Signal result(count, numSamples);
        for (int c = 0; c < count; ++c)
            vo::copy<T>(getReadPointer(first + c), result.data->getRow(c), numSamples);
        return result;
    }

    // Every channel of a followed by the same channel of b (b has at least a's channels).
    static Signal concatenate(const Signal& a, const Signal& b)
    {
        Signal result(a.numChannels, a.numSamples + b.numSamples);
        for (int c = 0; c < a.numChannels; ++c)
        {
            T* row = result.data->getRow(c);
            vo::copy<T>(a.getReadPointer(c), row, a.numSamples);
            vo::copy<T>(b.getReadPointer(c), row + a.numSamples, b.numSamples);
        }
        return result;
    }

    static Signal sqr(const Signal& x)
    {
        return x.map([&](int c, T* out) { vo::sqr(x.getReadPointer(c), out, x.numSamples); });
    }
    static Signal sqrt(const Signal& x)
    {
        return x.map([&](int c, T* out) { vo::sqrt(x.getReadPointer(c), out, x.numSamples); });
    }
    static Signal abs(const Signal& x)
    {
        return x.map([&](int c, T* out) { vo::abs(x.getReadPointer(c), out, x.numSamples); });
    }
    static Signal reverse(const Signal& x)
    {
        return x.map([&](int c, T* out) { vo::reverse(x.getReadPointer(c), out, x.numSamples); });
    }
    static Signal lowerBound(const Signal& x, T lo)
    {
        return x.map([&](int c, T* out) { vo::lowerBound(x.getReadPointer(c), out, lo, x.numSamples); });
    }
    static Signal upperBound(const Signal& x, T hi)
    {
        return x.map([&](int c, T* out) { vo::upperBound(x.getReadPointer(c), out, hi, x.numSamples); });
    }
    // lo above hi throws.
    static Signal bound(const Signal& x, T lo, T hi)
    {
        return x.map([&](int c, T* out) { vo::bound(x.getReadPointer(c), out, lo, hi, x.numSamples); });
    }

    // The root mean square of each channel (0 for no samples).
    std::vector<T> getRmsLevels() const
    {
        std::vector<T> levels(static_cast<std::size_t>(numChannels));
        for (int c = 0; c < numChannels; ++c)
            levels[std::size_t(c)] = vo::calcRms(getReadPointer(c), numSamples);
        return levels;
    }

    // sqrt(C * sum of rms_c^2) over the C channels, in single precision: one channel gives its RMS, C
    // equal channels C times their RMS; no samples give not a number, no channels 0.
    T getRmsLevel() const
    {
        const T n = T(numSamples);
        T sum = 0;
        for (int c = 0; c < numChannels; ++c)
        {
            const T rms = vo::calcRms(getReadPointer(c), numSamples);
            sum += rms * rms * n;
        }
        return std::sqrt(T(numChannels) * (sum / n));
    }

protected:
    // A new signal of this shape whose rows are written by op(channel, row).
    template <typename Op>
    Signal map(Op op) const
    {
        Signal result(numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            op(c, result.data->getRow(c));
        return result;
    }

    int numChannels = 0;
    int numSamples = 0;
    std::shared_ptr<SignalData<T>> data;
};

//==================================================================================================
// The named signal types. Each converts from its base by sharing the storage.

// A real signal with per-channel extremes.
template <typename T>
class RealSignal : public Signal<T>
{
public:
    using Signal<T>::Signal;
    constexpr RealSignal() noexcept = default;
    RealSignal(const Signal<T>& other) : Signal<T>(other) {}
    RealSignal(Signal<T>&& other) noexcept : Signal<T>(std::move(other)) {}

    // The smallest (largest) sample of each channel; no channels give an empty vector, a channel of no
    // samples throws the library's size error (or its null-pointer error when there is no buffer).
    std::vector<T> getMinLevels() const
    {
        std::vector<T> levels(static_cast<std::size_t>(this->numChannels));
        for (int c = 0; c < this->numChannels; ++c)
            levels[std::size_t(c)] = vo::calcMin(this->getReadPointer(c), this->numSamples);
        return levels;
    }

    std::vector<T> getMaxLevels() const
    {
        std::vector<T> levels(static_cast<std::size_t>(this->numChannels));
        for (int c = 0; c < this->numChannels; ++c)
            levels[std::size_t(c)] = vo::calcMax(this->getReadPointer(c), this->numSamples);
        return levels;
    }
};

class Signal64;
class ComplexSignal32;

class Signal32 : public RealSignal<float>
{
public:
    using RealSignal<float>::RealSignal;
    constexpr Signal32() noexcept = default;
    Signal32(const Signal<float>& other) : RealSignal<float>(other) {}
    Signal32(Signal<float>&& other) noexcept : RealSignal<float>(std::move(other)) {}

    // Real part the sample, imaginary part 0.
    ComplexSignal32 toComplex() const;
    Signal64 toSignal64() const;

    static const Signal32 empty;
};

class Signal64 : public Signal<double>
{
public:
    using Signal<double>::Signal;
    constexpr Signal64() noexcept = default;
    Signal64(const Signal<double>& other) : Signal<double>(other) {}
    Signal64(Signal<double>&& other) noexcept : Signal<double>(std::move(other)) {}

    Signal32 toSignal32() const;

    static const Signal64 empty;
};

class ComplexSignal32 : public Signal<std::complex<float>>
{
public:
    using Signal<std::complex<float>>::Signal;
    constexpr ComplexSignal32() noexcept = default;
    ComplexSignal32(const Signal<std::complex<float>>& other) : Signal<std::complex<float>>(other) {}
    ComplexSignal32(Signal<std::complex<float>>&& other) noexcept : Signal<std::complex<float>>(std::move(other)) {}

    // z = magnitude (cos phase + i sin phase), in the magnitude's shape; phase has at least that shape.
    ComplexSignal32(const Signal<float>& magnitude, const Signal<float>& phase);

    Signal<float> getMagnitudeSignal() const;
    // atan2(im, re) in radians.
    Signal<float> getPhaseSignal() const;

    static const ComplexSignal32 empty;
};

class ComplexSignal64 : public Signal<std::complex<double>>
{
public:
    using Signal<std::complex<double>>::Signal;
    constexpr ComplexSignal64() noexcept = default;
    ComplexSignal64(const Signal<std::complex<double>>& other) : Signal<std::complex<double>>(other) {}

    static const ComplexSignal64 empty;
};

} // namespace zolt::audio
