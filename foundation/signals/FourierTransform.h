#pragma once

#include "foundation/signals/Signal.h"
#include "foundation/signals/VectorLibraryFFT.h"

namespace zolt::audio
{

// Real FFT, forward into and inverse from the packed complex layout (n / 2 + 1 bins per channel; bins 0
// and n / 2 have an imaginary part of 0), without scaling in either direction: an inverse of a forward
// gives n times the input, and callers multiply by 1 / n themselves.
//
// The transform plans itself on first use and again whenever the length changes; a forward and an
// inverse of the same length share one plan. Plans are cached per length for the whole process, so
// re-planning a length seen before costs no planning. One thread uses an object at a time.
class FourierTransform
{
public:
    FourierTransform() = default;

    FourierTransform(const FourierTransform&) = delete;
    FourierTransform& operator=(const FourierTransform&) = delete;

    // Plans a transform of length n. A complex transform (real = false) is never run, so it only records
    // the length; the next real transform plans again.
    void allocate(int n, bool real);

    // Every channel of x into the same row of the destination, which has at least x's channels and
    // x's length / 2 + 1 bins per row.
    void forwardReal(const Signal32& x, ComplexSignal32& destination);
    ComplexSignal32 forwardReal(const Signal32& x);
    // Channel `channel` of x into the same row of the destination; lets a caller spread the transforms of a
    // multichannel signal over several calls.
    void forwardReal(const Signal32& x, int channel, ComplexSignal32& destination);

    // Every row of the spectrum into the same channel of the destination, which has at least the
    // spectrum's channels and 2 * (bins - 1) samples. The spectrum is not modified.
    void inverseReal(const ComplexSignal32& spectrum, Signal32& destination);
    Signal32 inverseReal(const ComplexSignal32& spectrum);
    // Row `channel` of the spectrum into the same channel of the destination, for a caller done with the row:
    // the transform works in it instead of in a copy, and leaves it undefined.
    void inverseRealConsuming(ComplexSignal32& spectrum, int channel, Signal32& destination);

    // The planned length (0 before the first plan).
    int getLength() const noexcept { return length; }

private:
    void planReal(int n);

    vlib::RealFft<float> realTransform;
    int length = 0;
};

} // namespace zolt::audio
