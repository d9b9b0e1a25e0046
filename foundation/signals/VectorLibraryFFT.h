#pragma once

#include "foundation/signals/VectorLibrary.h"

#include <complex>
#include <vector>

namespace zolt::vlib
{

namespace detail
{
template <typename T>
struct RealFftPlans;
}

// Real FFT of any length n >= 1 in the packed complex (CCS) layout: n / 2 + 1 complex bins,
// bin k = sum of x[j] * exp(-2 pi i j k / n); bins 0 and n / 2 (n even) have an imaginary part of 0.
// Neither direction scales, so an inverse of a forward gives n times the input.
//
// Plans are made once per length and precision without measuring, cached for the life of the process
// and shared by every RealFft of that length; planning is serialised by a lock, execution is not
// (FFTW's new-array execution is safe from several threads on one plan).
// An object is used by one thread at a time. Any source and destination pointers work (aligned or not, even
// overlapping); the source is never modified, except by inverseConsuming, which spares the copy of the
// spectrum that inverse makes. Calls that stage their arrays (an unaligned or overlapping array, or inverse,
// which copies the spectrum) go through scratch buffers of the object, which the first such call allocates:
// an object used only on aligned, separate arrays, forward and inverseConsuming, holds none.
template <typename T>
class RealFft
{
public:
    RealFft() noexcept = default;
    ~RealFft();

    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    RealFft(RealFft&& other) noexcept;
    RealFft& operator=(RealFft&& other) noexcept;

    // Plans a transform of `length` samples (fetched from the cache when it exists); a length below 1 gives
    // sizeErr, a failed allocation memAllocErr.
    Status init(int length);
    void release() noexcept;

    // Plans the transforms of these lengths on a thread of the library's own, one after the other, and returns
    // at once: for what a program will need shortly (its first preparation). An init meanwhile waits for the
    // plan in progress only, and plans what is not reached yet itself. Lengths already planned or queued are
    // skipped. Unloading the library stops the thread after the plan in progress.
    static void planAhead(const std::vector<int>& lengths);

    bool isReady() const noexcept { return plans != nullptr; }
    int getLength() const noexcept { return length; }

    // source: length samples; destination: length / 2 + 1 bins.
    Status forward(const T* source, std::complex<T>* destination) noexcept;
    // source: length / 2 + 1 bins; destination: length samples.
    Status inverse(const std::complex<T>* source, T* destination) noexcept;
    // As inverse, but the source spectrum is left undefined: an aligned source apart from the destination is
    // transformed where it is, without a copy.
    Status inverseConsuming(std::complex<T>* source, T* destination) noexcept;

private:
    // The scratch buffers, allocated on first need; false when that fails.
    bool ensureScratch() noexcept;

    const detail::RealFftPlans<T>* plans = nullptr; // owned by the process-wide cache
    int length = 0;
    T* realScratch = nullptr;
    std::complex<T>* complexScratch = nullptr;
};

extern template class RealFft<float>;
extern template class RealFft<double>;

} // namespace zolt::vlib
