#include "foundation/signals/SplitFourierTransform.h"

#include <xmmintrin.h>

#include <cmath>
#include <map>
#include <mutex>

namespace zolt::audio
{

// Bin k of the n-point spectrum X joins bin k of the spectra E and O of the even and odd samples (m = n / 2
// points each): X[k] = E[k] + w^k O[k] and X[m - k] = conj(E[k] - w^k O[k]) for k = 0 ... m / 2, with
// w = exp(-2 pi i / n). The inverse undoes it: E[k] = X[k] + conj(X[m - k]) and
// O[k] = (X[k] - conj(X[m - k])) conj(w^k); unscaled, like the transforms themselves.
struct SplitFourierTransform::Factors
{
    ComplexSignal32 powers; // w^k = cos(2 pi k / n) - i sin(2 pi k / n)
};

namespace
{
std::mutex factorsMutex;
} // namespace

SplitFourierTransform::~SplitFourierTransform() = default;

void SplitFourierTransform::allocate(int n)
{
    if (n < 4 || n % 4 != 0)
    {
        halfTransform.release();
        wholeTransform.release();
        factors.reset();
        length = 0;
        return;
    }
    const int half = n / 2;
    if (halfTransform.init(half) != vlib::status::noErr || wholeTransform.init(n) != vlib::status::noErr)
    {
        length = 0;
        return;
    }
    factors = getFactors(n);
    halfSamples.ensureDimensions(1, half);
    halfSpectrum.ensureDimensions(1, half / 2 + 1);
    length = n;
}

void SplitFourierTransform::forwardRealStage(const Signal32& x, int channel, ComplexSignal32& destination, int stage)
{
    if (length == 0)
        return;
    if (stage == bothStages)
    {
        wholeTransform.forward(x.getReadPointer(channel), destination.getWritePointer(channel));
        return;
    }
    const int m = length / 2;
    const float* in = x.getReadPointer(channel);
    float* samples = halfSamples.getWritePointer(0);
    for (int i = 0; i < m; ++i)
        samples[i] = in[2 * i + stage];

    if (stage == 0)
    {
        // The even samples' spectrum waits in the low bins of the destination.
        halfTransform.forward(samples, destination.getWritePointer(channel));
        return;
    }

    halfTransform.forward(samples, halfSpectrum.getWritePointer(0));
    joinHalves(reinterpret_cast<float*>(destination.getWritePointer(channel)),
               reinterpret_cast<const float*>(halfSpectrum.getReadPointer(0)));
}

// Two bins at a time in SSE (the baseline of x86-64), with the same products and sums as one at a time. Bin
// k <= m / 2 is read before it is written, and bin m - k is written only from bin k, so the bins can be
// worked in place in pairs up to the middle, where the last ones go singly.
namespace
{
inline __m128 multiply(__m128 w, __m128 x)
{
    // (wr xr - wi xi, wr xi + wi xr) for both bins; a - b as a + (-b), which is the same in IEEE.
    const __m128 wr = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 wi = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 swapped = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(wr, x), _mm_xor_ps(_mm_mul_ps(wi, swapped), _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f)));
}

inline __m128 multiplyConjugate(__m128 w, __m128 x)
{
    // (wr xr + wi xi, wr xi - wi xr)
    const __m128 wr = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 wi = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 swapped = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(wr, x), _mm_xor_ps(_mm_mul_ps(wi, swapped), _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f)));
}

// Bins k + 1 and k of a pair stored at k, k + 1, conjugated: the mirror image of a pair.
inline __m128 mirrorConjugate(__m128 x)
{
    return _mm_xor_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2)), _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f));
}
} // namespace

void SplitFourierTransform::joinHalves(float* bins, const float* odd) const
{
    const int m = length / 2;
    const auto* const w = reinterpret_cast<const float*>(factors->powers.getReadPointer(0));
    int k = 0;
    for (; k + 1 < m / 2; k += 2)
    {
        const __m128 e = _mm_loadu_ps(bins + 2 * k);
        const __m128 t = multiply(_mm_loadu_ps(w + 2 * k), _mm_loadu_ps(odd + 2 * k));
        _mm_storeu_ps(bins + 2 * k, _mm_add_ps(e, t));
        _mm_storeu_ps(bins + 2 * (m - k - 1), mirrorConjugate(_mm_sub_ps(e, t)));
    }
    for (; k <= m / 2; ++k)
    {
        const float er = bins[2 * k], ei = bins[2 * k + 1];
        const float orr = odd[2 * k], oi = odd[2 * k + 1];
        const float wr = w[2 * k], wi = w[2 * k + 1];
        const float tr = wr * orr + -(wi * oi);
        const float ti = wr * oi + wi * orr;
        bins[2 * (m - k)] = er - tr;
        bins[2 * (m - k) + 1] = -(ei - ti);
        bins[2 * k] = er + tr;
        bins[2 * k + 1] = ei + ti;
    }
    // The imaginary parts of bins 0 and m are 0 by the layout (not -0 from the conjugate).
    bins[1] = 0.0f;
    bins[2 * m + 1] = 0.0f;
}

void SplitFourierTransform::separateHalves(float* bins, float* odd) const
{
    const int m = length / 2;
    const auto* const w = reinterpret_cast<const float*>(factors->powers.getReadPointer(0));
    int k = 0;
    for (; k + 1 < m / 2; k += 2)
    {
        const __m128 a = _mm_loadu_ps(bins + 2 * k);
        const __m128 b = mirrorConjugate(_mm_loadu_ps(bins + 2 * (m - k - 1)));
        _mm_storeu_ps(bins + 2 * k, _mm_add_ps(a, b));
        _mm_storeu_ps(odd + 2 * k, multiplyConjugate(_mm_loadu_ps(w + 2 * k), _mm_sub_ps(a, b)));
    }
    for (; k <= m / 2; ++k)
    {
        const float ar = bins[2 * k], ai = bins[2 * k + 1];
        const float br = bins[2 * (m - k)], bi = -bins[2 * (m - k) + 1];
        const float dr = ar - br, di = ai - bi;
        const float wr = w[2 * k], wi = w[2 * k + 1];
        bins[2 * k] = ar + br;
        bins[2 * k + 1] = ai + bi;
        odd[2 * k] = wr * dr + wi * di;
        odd[2 * k + 1] = wr * di + -(wi * dr);
    }
}

void SplitFourierTransform::inverseRealConsumingStage(ComplexSignal32& spectrum, int channel, Signal32& destination,
                                                      int stage)
{
    if (length == 0)
        return;
    if (stage == bothStages)
    {
        wholeTransform.inverseConsuming(spectrum.getWritePointer(channel), destination.getWritePointer(channel));
        return;
    }
    const int m = length / 2;
    std::complex<float>* row = spectrum.getWritePointer(channel);
    if (stage == 0)
    {
        // The even samples' spectrum goes into the low bins of the row, the odd samples' into the object.
        separateHalves(reinterpret_cast<float*>(row), reinterpret_cast<float*>(halfSpectrum.getWritePointer(0)));
    }

    // The even samples wait in the upper half of the destination; the odd ones join them there. Sample i goes
    // to 2 i and 2 i + 1 after m + i is read, and no later read is below m + i + 4: the pairs go in place.
    float* out = destination.getWritePointer(channel);
    if (stage == 0)
    {
        halfTransform.inverseConsuming(row, out + m);
        return;
    }
    float* odd = halfSamples.getWritePointer(0);
    halfTransform.inverseConsuming(halfSpectrum.getWritePointer(0), odd);
    const float* even = out + m;
    int i = 0;
    for (; i + 4 <= m; i += 4)
    {
        const __m128 e = _mm_loadu_ps(even + i);
        const __m128 o = _mm_loadu_ps(odd + i);
        _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(e, o));
        _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(e, o));
    }
    for (; i < m; ++i)
    {
        const float e = even[i];
        out[2 * i] = e;
        out[2 * i + 1] = odd[i];
    }
}

std::shared_ptr<const SplitFourierTransform::Factors> SplitFourierTransform::getFactors(int n)
{
    static std::map<int, std::shared_ptr<const Factors>> cacheOfLibrary;
    std::lock_guard<std::mutex> guard(factorsMutex);
    if (const auto found = cacheOfLibrary.find(n); found != cacheOfLibrary.end())
        return found->second;

    const int count = n / 4 + 1;
    auto factors = std::make_shared<Factors>();
    factors->powers = ComplexSignal32(1, count);
    auto* const w = factors->powers.getWritePointer(0);
    for (int k = 0; k < count; ++k)
    {
        // From the nearer axis, so that k = 0 and k = n / 4 give 1 and -i exactly.
        const bool nearReal = 8 * k <= n;
        const double angle = 2.0 * M_PI * double(nearReal ? k : n / 4 - k) / double(n);
        w[k] = { float(nearReal ? std::cos(angle) : std::sin(angle)), float(-(nearReal ? std::sin(angle) : std::cos(angle))) };
    }
    return cacheOfLibrary.emplace(n, std::move(factors)).first->second;
}

} // namespace zolt::audio
