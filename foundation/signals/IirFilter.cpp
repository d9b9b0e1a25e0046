/*
 * Wraps the vector library's IIR states. The coefficients are packed into one tap array, the
 * numerator and then the denominator, and each channel gets a state built in a buffer that
 * IirStateList owns. IirFilter32 keeps one transfer function per channel, and IirFilter64 runs a
 * single one on every channel. Each setFilter either rebuilds everything with zeroed memory when
 * the shape changes, or reads each channel's delay line out of its state into a row of delayLines
 * and re-initialises the state in the same buffer, so the filtering carries on from its present
 * memory.
 */
#include "foundation/signals/IirFilter.h"

#include "foundation/signals/VectorLibrary.h"

#include <algorithm>
#include <utility>

namespace zolt::audio
{

namespace
{
    // The denominator is fitted to the numerator's length n. Missing a entries stay 0, and a
    // entries past n are dropped. With b and a of length 3 the taps are b0 b1 b2 a0 a1 a2.
    template <typename T>
    void writeTaps(const IirCoefficients& c, std::vector<T>& taps)
    {
        const size_t n = c.b.size();
        taps.assign(2 * n, T(0));
        for (size_t k = 0; k < n; ++k)
            taps[k] = static_cast<T>(c.b[k]);
        for (size_t k = 0; k < n && k < c.a.size(); ++k)
            taps[n + k] = static_cast<T>(c.a[k]);
    }

    template <typename T>
    std::vector<T> tapLayout(const IirCoefficients& c)
    {
        std::vector<T> taps;
        writeTaps(c, taps);
        return taps;
    }

    // A zero-order filter gives rows of no samples, and null is then passed in place of a row
    // pointer.
    template <typename SignalType>
    auto* rowOrNull(SignalType& signal, int row)
    {
        return signal.getNumSamples() > 0 ? signal.getWritePointer(row) : nullptr;
    }
} // namespace

// ---------------------------------------------------------------------------------------------
// IirStateList

template <typename State>
void* IirStateList<State>::allocate(int bytes)
{
    // Buffers are kept in the order they were allocated. Each channel makes one allocate and one
    // add call, so buffer(channel) and operator[](channel) refer to the same channel.
    buffers.push_back(vlib::malloc(static_cast<size_t>(bytes)));
    return buffers.back();
}

template <typename State>
void IirStateList<State>::release()
{
    for (void* block : buffers)
        vlib::free(block);
    buffers.clear();
    // The states are cleared along with the buffers they were built in, so the two lists stay
    // index-aligned.
    states.clear();
}

// The member templates are defined in this file, so both state types are instantiated explicitly
// here.
template class IirStateList<vlib::IirState32>;
template class IirStateList<vlib::IirState64>;

// ---------------------------------------------------------------------------------------------
// IirFilter32

std::vector<float> IirFilter32::getIppTaps(const IirCoefficients& c)
{
    return tapLayout<float>(c);
}

void IirFilter32::allocate(const std::vector<IirCoefficients>& cs)
{
    coefficients = cs;
    numChannels = static_cast<int>(cs.size());
    maxOrder = 0;
    for (const auto& c : cs)
        maxOrder = std::max(maxOrder, c.getOrder());
    // One row per channel, as long as the highest order, holds the memory that updateChannel reads
    // back out.
    delayLines = Signal32(numChannels, maxOrder, 0.0f);

    // allocate only appends one buffer and one state per channel. setFilter releases the old list
    // first, so the indices line up with the channels.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const IirCoefficients& c = cs[static_cast<size_t>(channel)];
        void* buffer = states.allocate(vlib::iirGetStateSize32f(c.getOrder()));
        states.add(vlib::iirInit32f(getIppTaps(c).data(), c.getOrder(), rowOrNull(delayLines, channel), buffer));
    }
}

void IirFilter32::setFilter(const std::vector<IirCoefficients>& cs)
{
    // The memory can be kept only when the channel count and every channel's numerator length are
    // unchanged.
    bool sameShape = static_cast<int>(cs.size()) == numChannels;
    for (size_t channel = 0; sameShape && channel < cs.size(); ++channel)
        sameShape = cs[channel].b.size() == coefficients[channel].b.size();

    if (!sameShape)
    {
        states.release();
        allocate(cs);
        return;
    }
    for (int channel = 0; channel < numChannels; ++channel)
        updateChannel(channel, cs[static_cast<size_t>(channel)]);
}

void IirFilter32::setFilter(int count, const IirCoefficients& c)
{
    bool sameShape = count == numChannels;
    for (int channel = 0; sameShape && channel < numChannels; ++channel)
        sameShape = c.b.size() == coefficients[static_cast<size_t>(channel)].b.size();

    if (!sameShape)
    {
        // A negative count becomes an empty list, which leaves no channels.
        setFilter(std::vector<IirCoefficients>(static_cast<size_t>(std::max(count, 0)), c));
        return;
    }
    for (int channel = 0; channel < numChannels; ++channel)
        updateChannel(channel, c);
}

void IirFilter32::updateChannel(int channel, const IirCoefficients& c)
{
    // Re-initialise the state in its own buffer with its present memory; the scratch vectors keep
    // their capacity, so a coefficient change allocates nothing.
    float* memory = rowOrNull(delayLines, channel);
    // The current memory is copied out of the old state first, so that the new initialisation
    // starts from it instead of from silence.
    if (memory != nullptr)
        vlib::iirGetDelayLine32f(states[channel], memory);
    writeTaps(c, taps);
    // operator[] returns a reference, so the new state pointer replaces the old one in the list.
    states[channel] = vlib::iirInit32f(taps.data(), c.getOrder(), memory, states.buffer(channel));
    coefficients[static_cast<size_t>(channel)] = c;
}

void IirFilter32::reset()
{
    // maxOrder + 1 zeros cover every channel, since no channel's order exceeds maxOrder.
    const std::vector<float> zeros(static_cast<size_t>(maxOrder + 1), 0.0f);
    for (auto* state : states.all())
        vlib::iirSetDelayLine32f(state, zeros.data());
}

void IirFilter32::process(const Signal32& in, Signal32& out)
{
    const int n = in.getNumSamples();
    // An empty block leaves out untouched.
    if (n <= 0)
        return;
    for (int channel = 0; channel < numChannels; ++channel)
        vlib::iir32f(in.getReadPointer(channel), out.getWritePointer(channel), n, states[channel]);
}

// ---------------------------------------------------------------------------------------------
// IirFilter64

std::vector<double> IirFilter64::getIppTaps(const IirCoefficients& c)
{
    return tapLayout<double>(c);
}

void IirFilter64::allocate(int count, const IirCoefficients& c)
{
    coefficients = c;
    order = c.getOrder();
    // A negative count is treated as no channels; all channels share one tap layout and one state
    // size.
    numChannels = std::max(count, 0);
    delayLines = Signal64(numChannels, order, 0.0);

    const auto taps = getIppTaps(c);
    const int stateSize = vlib::iirGetStateSize64f(order);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        void* buffer = states.allocate(stateSize);
        states.add(vlib::iirInit64f(taps.data(), order, rowOrNull(delayLines, channel), buffer));
    }
}

void IirFilter64::setFilter(int count, const IirCoefficients& c)
{
    // The order stands for the numerator length, which is the only shape check here besides the
    // channel count.
    if (c.getOrder() != order || count != numChannels)
    {
        states.release();
        allocate(count, c);
        return;
    }

    writeTaps(c, taps);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        double* memory = rowOrNull(delayLines, channel);
        if (memory != nullptr)
            vlib::iirGetDelayLine64f(states[channel], memory);
        states[channel] = vlib::iirInit64f(taps.data(), order, memory, states.buffer(channel));
    }
    coefficients = c;
}

Signal64 IirFilter64::process(const Signal64& x)
{
    const int n = x.getNumSamples();
    if (n <= 0 || x.getNumChannels() <= 0)
        return Signal64::empty;

    // The output always has numChannels channels, read from x's first rows, so x needs at least
    // that many.
    Signal64 y(numChannels, n);
    for (int channel = 0; channel < numChannels; ++channel)
        vlib::iir64f(x.getReadPointer(channel), y.getWritePointer(channel), n, states[channel]);
    return y;
}

} // namespace zolt::audio
