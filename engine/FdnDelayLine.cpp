/*
 * Keeps one delay line of the network in a one-channel ring. read copies the oldest n samples out
 * without moving; write or writeSum then overwrite those same samples and move the oldest-sample
 * position on, so each read must come before its write of equal n. Both split the n samples into
 * at most two runs at the ring's wrap.
 */
#include "engine/FdnDelayLine.h"

#include "foundation/signals/VectorOperations.h"

namespace zolt::audio
{

void FdnDelayLine::allocate(int capacity)
{
    ring = Signal32(1, capacity);
    length = 0;
    position = 0;
}

void FdnDelayLine::setLength(int newLength)
{
    length = newLength;
    position = 0;
    vo::setToZero(ring.getWritePointer(0), length);
}

template <typename Function>
void FdnDelayLine::forEachRun(int n, Function&& f) const
{
    // Length 10, position 7, n 5: first is 3, so f(7, 0, 3) then f(0, 3, 2).
    const int first = n < length - position ? n : length - position;
    f(position, 0, first);
    if (first < n)
        f(0, first, n - first);
}

void FdnDelayLine::advance(int n)
{
    position += n;
    // One subtraction wraps, as n never exceeds the length.
    if (position >= length)
        position -= length;
}

void FdnDelayLine::read(float* destination, int n, float gain) const
{
    const float* samples = ring.getReadPointer(0);
    forEachRun(n, [&](int at, int from, int count) {
        vo::constantMultiply(samples + at, gain, destination + from, count);
    });
}

void FdnDelayLine::write(const float* source, int n)
{
    float* samples = ring.getWritePointer(0);
    forEachRun(n, [&](int at, int from, int count) { vo::copy(source + from, samples + at, count); });
    advance(n);
}

void FdnDelayLine::writeSum(const float* a, const float* b, int n)
{
    float* samples = ring.getWritePointer(0);
    forEachRun(n, [&](int at, int from, int count) { vo::add(a + from, b + from, samples + at, count); });
    advance(n);
}

double FdnDelayLine::getEnergy() const
{
    const float* samples = ring.getReadPointer(0);
    double energy = 0.0;
    for (int i = 0; i < length; ++i)
        energy += double(samples[i]) * double(samples[i]);
    return energy;
}

} // namespace zolt::audio
