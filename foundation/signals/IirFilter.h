#pragma once

#include "foundation/signals/IirCoefficients.h"
#include "foundation/signals/Signal.h"
#include "foundation/signals/VectorLibraryIir.h"

#include <utility>
#include <vector>

namespace zolt::audio
{

// Library filter states and the aligned buffers behind them, owned and freed together.
template <typename State>
class IirStateList
{
public:
    IirStateList() = default;
    ~IirStateList() { release(); }

    IirStateList(const IirStateList&) = delete;
    IirStateList& operator=(const IirStateList&) = delete;
    IirStateList(IirStateList&& other) noexcept { *this = std::move(other); }
    IirStateList& operator=(IirStateList&& other) noexcept
    {
        if (this != &other)
        {
            release();
            states.swap(other.states);
            buffers.swap(other.buffers);
        }
        return *this;
    }

    // A buffer of the given size, owned by the list from now on.
    void* allocate(int bytes);
    void add(State* state) { states.push_back(state); }
    void release();

    State*& operator[](int channel) { return states[static_cast<size_t>(channel)]; }
    void* buffer(int channel) const { return buffers[static_cast<size_t>(channel)]; }
    const std::vector<State*>& all() const { return states; }

private:
    std::vector<State*> states;
    std::vector<void*> buffers;
};

// Recursive filters on Signal32 blocks, one transfer function per channel. Each channel's filter
// memory survives coefficient changes that keep the channel count and the orders, so a parameter
// change continues from the present state instead of restarting from silence.
class IirFilter32
{
public:
    IirFilter32() = default;

    IirFilter32(IirFilter32&&) noexcept = default;
    IirFilter32& operator=(IirFilter32&&) noexcept = default;

    // New coefficients, one set per channel; the memory is kept when the shape allows.
    void setFilter(const std::vector<IirCoefficients>& cs);
    void setFilter(int numChannels, const IirCoefficients& c);

    // Zeroes every channel's memory.
    void reset();

    // Filters in's length of samples of each channel into out (a different signal with at least
    // as many channels and samples).
    void process(const Signal32& in, Signal32& out);

    // New states with zero memory, one per element (called by setFilter).
    void allocate(const std::vector<IirCoefficients>& cs);

    // The library's tap layout: b0 .. b(n-1), then a0 .. a(n-1), n the numerator length.
    static std::vector<float> getIppTaps(const IirCoefficients& c);

    int getNumChannels() const { return numChannels; }
    const std::vector<IirCoefficients>& getCoefficients() const { return coefficients; }

private:
    void updateChannel(int channel, const IirCoefficients& c);

    std::vector<IirCoefficients> coefficients;
    IirStateList<vlib::IirState32> states;
    int maxOrder = 0;
    int numChannels = 0;
    Signal32 delayLines;
    std::vector<float> taps; // scratch of the tap layout
};

// A recursive filter in double precision that runs one transfer function on every channel of
// Signal64 blocks.
class IirFilter64
{
public:
    IirFilter64() = default;

    IirFilter64(IirFilter64&&) noexcept = default;
    IirFilter64& operator=(IirFilter64&&) noexcept = default;

    // New coefficients for numChannels channels; the memory is kept when order and channel count stay.
    void setFilter(int numChannels, const IirCoefficients& c);

    // The filtered block; a block without samples gives Signal64::empty.
    Signal64 process(const Signal64& x);

    // New states with zero memory (called by setFilter).
    void allocate(int numChannels, const IirCoefficients& c);

    static std::vector<double> getIppTaps(const IirCoefficients& c);

    int getNumChannels() const { return numChannels; }

private:
    IirCoefficients coefficients;
    IirStateList<vlib::IirState64> states;
    int order = 0;
    int numChannels = 0;
    Signal64 delayLines;
    std::vector<double> taps; // scratch of the tap layout
};

} // namespace zolt::audio
