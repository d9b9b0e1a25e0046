#pragma once

#include "foundation/signals/Signal.h"
#include "foundation/signals/VectorLibraryFFT.h"

#include <memory>

namespace zolt::audio
{

// A real FFT of a length n that is a multiple of 4, in the layout and scaling of FourierTransform, made in two
// stages of about half the work each, so that a caller can spread one long transform over two calls: the
// transforms of the even and of the odd samples, each of n / 2 points, joined by one pass over the bins. The
// result equals a transform of n points within float rounding, at about the same cost.
//
// A channel's stages run in order, stage 0 then stage 1, with no other transform of this object between
// them (the first stage leaves part of its result in the object); until stage 1 the destination holds
// intermediate values. Planning (allocate) is the only step that allocates: the stages take their rows as
// they are. One thread uses an object at a time.
class SplitFourierTransform
{
public:
    static constexpr int numStages = 2;
    // As a stage: both at once, as the whole transform of n points (the same within float rounding, and
    // cheaper), for a caller that would run the two one after the other.
    static constexpr int bothStages = -1;

    SplitFourierTransform() = default;
    ~SplitFourierTransform();

    SplitFourierTransform(const SplitFourierTransform&) = delete;
    SplitFourierTransform& operator=(const SplitFourierTransform&) = delete;

    // Plans the two transforms of n / 2 points and the joining factors; n must be a positive multiple of 4
    // (any other length leaves the object without a plan, and its stages do nothing).
    void allocate(int n);
    int getLength() const noexcept { return length; }

    // Stage `stage` of the forward transform of channel `channel` of x (n samples) into the same row of the
    // destination (n / 2 + 1 bins).
    void forwardRealStage(const Signal32& x, int channel, ComplexSignal32& destination, int stage);

    // Stage `stage` of the inverse transform of row `channel` of the spectrum (n / 2 + 1 bins) into the same
    // channel of the destination (n samples). The row is left undefined: the transforms work in it.
    void inverseRealConsumingStage(ComplexSignal32& spectrum, int channel, Signal32& destination, int stage);

private:
    struct Factors;
    static std::shared_ptr<const Factors> getFactors(int n);
    // Forward: the spectrum of the even samples, in the low bins of the row, becomes the whole one with the
    // odd samples' spectrum. Inverse: the reverse, the odd samples' spectrum going to `odd`.
    void joinHalves(float* bins, const float* odd) const;
    void separateHalves(float* bins, float* odd) const;

    vlib::RealFft<float> halfTransform;
    vlib::RealFft<float> wholeTransform;
    int length = 0;
    // exp(-2 pi i k / n) for k = 0 ... n / 4, shared by every transform of the same length.
    std::shared_ptr<const Factors> factors;
    // The even or odd samples of a stage, and the spectrum that waits from stage 0 to stage 1.
    Signal32 halfSamples;
    ComplexSignal32 halfSpectrum;
};

} // namespace zolt::audio
