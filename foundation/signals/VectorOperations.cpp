/*
 * Element-wise arithmetic, clamps, statistics, conversions, resampling and tone generation over
 * raw float, double and interleaved complex arrays. Most functions first return on a count of zero
 * or less, then check pointers with checkPointers and other arguments with throwStatus, and only
 * then loop. Functions that can meet a warning condition gather it in an integer flag during the
 * loop and pass the resulting status to checkStatus after the destination is written. The sums and
 * dot products share accumulate, which adds in double precision with four partial sums.
 */
#include "foundation/signals/VectorOperations.h"

#include "foundation/signals/MathEx.h"

#include <cmath>
#include <stdexcept>
#include <string>

// The loops below are written so that the compiler vectorises them for the baseline x86-64 target
// (SSE2): plain element loops, complex arithmetic spelled out on float pairs (std::complex
// multiplication goes through a library call for its infinity rules), warning flags gathered as
// integers, and reductions with several independent partial sums. This file is compiled with
// -fno-math-errno so that square roots vectorise (nothing reads errno; IEEE results are unchanged).
//
// The convolution's kernels (complex products, sums) and the element-wise scaling also get an AVX2 build,
// chosen once at load time on processors that have it (GCC's target clones). AVX2 without FMA: every
// element goes through the same IEEE multiplications and additions, so both builds give the same bits.
// Sanitiser builds keep the plain build only, so that their checks cover the code every processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__)
#define ZOLT_VO_WIDE_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define ZOLT_VO_WIDE_KERNEL
#endif

namespace zolt::vo
{

// Builds the exception text from the status's own text, so every thrown error carries the same
// fixed prefix followed by the status description.
void throwStatus(vlib::Status error)
{
    throw std::runtime_error(std::string("IPP exception: ") + vlib::getStatusString(error));
}

// Only statuses that vlib::isError classes as errors throw; success and warnings such as divByZero
// or sqrtNegArg return normally.
void checkStatus(vlib::Status status)
{
    if (vlib::isError(status))
        throwStatus(status);
}

namespace
{
// A fold over all arguments: any null pointer among them throws nullPtrErr. Callers run it after
// their count check, so null pointers with a count of zero or less pass without error.
template <typename... Pointers>
void checkPointers(const Pointers*... pointers)
{
    if (((pointers == nullptr) || ...))
        throwStatus(vlib::status::nullPtrErr);
}

// Sum of f(i) for i = 0 ... n - 1 in double precision with four partial sums.
template <typename Term>
double accumulate(int n, Term term) noexcept
{
    double partial[4] = { 0.0, 0.0, 0.0, 0.0 };
    int i = 0;
    // Four independent sums let each addition proceed without waiting on the previous one. Example
    // n = 10: indices 0 to 7 go in two blocks of four, one term per partial sum.
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
            partial[k] += term(i + k);
    // Leftover terms all go into partial[0]; for n = 10 these are indices 8 and 9. The result is
    // then combined as (p0 + p1) + (p2 + p3).
    for (; i < n; ++i)
        partial[0] += term(i);
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}
} // namespace

// Cloned for AVX2 by ZOLT_VO_WIDE_KERNEL; a plain element loop like this gives the same bits in
// both builds.
ZOLT_VO_WIDE_KERNEL void add(const float* a, const float* b, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(a, b, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = a[i] + b[i];
}

void subtract(const float* a, const float* b, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(a, b, destination);
    // The first operand is subtracted: a = 1 and b = 3 give 2.
    for (int i = 0; i < n; ++i)
        destination[i] = b[i] - a[i];
}

ZOLT_VO_WIDE_KERNEL void multiply(const float* a, const float* b, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(a, b, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = a[i] * b[i];
}

namespace
{
// destination = a * b, or destination += a * b, over interleaved complex floats.
// Inlined into each build of its callers, so that it is compiled for that build's instructions.
template <bool accumulate>
inline __attribute__((always_inline)) void
complexProduct(const Complex32* a, const Complex32* b, Complex32* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(a, b, destination);
    // Each Complex32 is read as two adjacent floats, real then imaginary, so element i's parts sit
    // at 2i and 2i + 1.
    const auto* x = reinterpret_cast<const float*>(a);
    const auto* y = reinterpret_cast<const float*>(b);
    auto* z = reinterpret_cast<float*>(destination);
    // Spelled as single expressions: GCC then vectorises four products per step instead of two.
    for (int i = 0; i < n; ++i)
    {
        if constexpr (accumulate)
        {
            // (xr + i xi)(yr + i yi) = (xr yr - xi yi) + i (xr yi + xi yr), added onto the
            // existing destination element. Example (1 + 2i)(3 + 4i) = -5 + 10i.
            z[2 * i] += x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
            z[2 * i + 1] += x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
        }
        else
        {
            // The same product, overwriting the destination element instead of adding to it.
            z[2 * i] = x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
            z[2 * i + 1] = x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
        }
    }
}
} // namespace

ZOLT_VO_WIDE_KERNEL void multiply(const Complex32* a, const Complex32* b, Complex32* destination, int n)
{
    complexProduct<false>(a, b, destination, n);
}

ZOLT_VO_WIDE_KERNEL void multiplyAndAdd(const Complex32* a, const Complex32* b, Complex32* destination, int n)
{
    complexProduct<true>(a, b, destination, n);
}

void divide(const float* a, const float* b, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(a, b, destination);
    int zeroDivisor = 0;
    for (int i = 0; i < n; ++i)
    {
        // A zero divisor is only recorded: the IEEE division still yields an infinity or NaN, and
        // the flag becomes a divByZero warning, which checkStatus lets pass.
        zeroDivisor |= a[i] == 0.0f;
        destination[i] = b[i] / a[i];
    }
    checkStatus(zeroDivisor ? vlib::status::divByZero : vlib::status::noErr);
}

ZOLT_VO_WIDE_KERNEL void constantMultiply(const float* source, float c, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] * c;
}

ZOLT_VO_WIDE_KERNEL void constantMultiply(const Complex32* source, Complex32 c, Complex32* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    const auto* x = reinterpret_cast<const float*>(source);
    auto* z = reinterpret_cast<float*>(destination);
    const float cr = c.real(), ci = c.imag();
    for (int i = 0; i < n; ++i)
    {
        const float xr = x[2 * i], xi = x[2 * i + 1];
        z[2 * i] = xr * cr - xi * ci;
        z[2 * i + 1] = xr * ci + xi * cr;
    }
}

void constantDivide(const float* source, float c, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    // Checked once before the loop, so a zero constant throws divByZeroErr with the destination
    // untouched.
    if (c == 0.0f)
        throwStatus(vlib::status::divByZeroErr);
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] / c;
}

void sqr(const float* source, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] * source[i];
}

void sqrt(const float* source, float* destination, int n)
{
    if (n <= 0)
        return;
    // Switched on for the calling thread before the pointer check, and left on after the function
    // returns.
    vlib::setDenormalsAreZero(true);
    checkPointers(source, destination);
    int negative = 0;
    for (int i = 0; i < n; ++i)
    {
        // A negative element gives NaN from std::sqrt and sets the flag; the resulting sqrtNegArg
        // warning does not throw.
        negative |= source[i] < 0.0f;
        destination[i] = std::sqrt(source[i]);
    }
    checkStatus(negative ? vlib::status::sqrtNegArg : vlib::status::noErr);
}

void abs(const float* source, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = std::fabs(source[i]);
}

void reverse(const float* source, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    // In place, the plain copy below would read elements it had already overwritten, so pairs are
    // swapped from both ends instead. Example n = 5: swaps (0, 4) and (1, 3), and element 2 stays.
    if (source == destination)
    {
        for (int i = 0, j = n - 1; i < j; ++i, --j)
        {
            const float t = destination[i];
            destination[i] = destination[j];
            destination[j] = t;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        destination[i] = source[n - 1 - i];
}

void lowerBound(const float* source, float* destination, float level, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    // A NaN element fails the comparison and passes through unchanged; upperBound below behaves
    // the same way.
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] < level ? level : source[i];
}

void upperBound(const float* source, float* destination, float level, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] > level ? level : source[i];
}

void bound(const float* source, float* destination, float lo, float hi, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    // lo equal to hi is allowed and turns every non-NaN element into that value. A NaN element
    // fails both comparisons in the loop and is kept.
    if (lo > hi)
        throwStatus(vlib::status::thresholdErr);
    for (int i = 0; i < n; ++i)
    {
        const float x = source[i];
        destination[i] = x < lo ? lo : (x > hi ? hi : x);
    }
}

namespace
{
// Shared by every setToValue overload and setToZero; a null destination with n of at least 1
// throws nullPtrErr.
template <typename T>
void fill(T value, T* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(destination);
    for (int i = 0; i < n; ++i)
        destination[i] = value;
}
} // namespace

void setToValue(float value, float* destination, int n) { fill(value, destination, n); }
void setToValue(double value, double* destination, int n) { fill(value, destination, n); }
void setToValue(Complex32 value, Complex32* destination, int n) { fill(value, destination, n); }
void setToValue(std::complex<double> value, std::complex<double>* destination, int n) { fill(value, destination, n); }
void setToZero(float* destination, int n) { fill(0.0f, destination, n); }

float calcSum(const float* source, int n)
{
    if (n <= 0)
        return 0.0f;
    checkPointers(source);
    // Summed in double through accumulate and rounded to float once, at the end.
    return float(accumulate(n, [source](int i) { return double(source[i]); }));
}

float calcMax(const float* source, int n)
{
    checkPointers(source);
    // The size check follows the pointer check, so a null pointer with n <= 0 reports nullPtrErr
    // rather than sizeErr.
    if (n <= 0)
        throwStatus(vlib::status::sizeErr);
    float m = source[0];
    for (int i = 1; i < n; ++i)
        m = source[i] > m ? source[i] : m;
    return m;
}

float calcMin(const float* source, int n)
{
    checkPointers(source);
    if (n <= 0)
        throwStatus(vlib::status::sizeErr);
    float m = source[0];
    // The same rules as calcMax, with the comparison reversed.
    for (int i = 1; i < n; ++i)
        m = source[i] < m ? source[i] : m;
    return m;
}

float calcRms(const float* source, int n)
{
    if (n <= 0)
        return 0.0f;
    checkPointers(source);
    const double sumOfSquares = accumulate(n, [source](int i) { return double(source[i]) * double(source[i]); });
    // The square root of the double sum is rounded to float and then divided by sqrt(n) in float.
    // Example {3, 4}: the sum of squares is 25, the norm 5, and dividing by sqrt(2) gives about
    // 3.5355.
    const float norm = float(std::sqrt(sumOfSquares));
    return norm / std::sqrt(float(n));
}

float dotProduct(const float* a, const float* b, int n)
{
    if (n <= 0)
        return 0.0f;
    checkPointers(a, b);
    // Each product is formed in double from the float inputs, so no product is rounded to float
    // before summing.
    return float(accumulate(n, [a, b](int i) { return double(a[i]) * double(b[i]); }));
}

double dotProduct(const double* a, const double* b, int n)
{
    if (n <= 0)
        return 0.0;
    checkPointers(a, b);
    return accumulate(n, [a, b](int i) { return a[i] * b[i]; });
}

void convertRealToComplex(const float* source, Complex32* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    auto* z = reinterpret_cast<float*>(destination);
    for (int i = 0; i < n; ++i)
    {
        z[2 * i] = source[i];
        z[2 * i + 1] = 0.0f;
    }
}

void convertPolarToCartesian(const float* magnitude, const float* phase, Complex32* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(magnitude, phase, destination);
    auto* z = reinterpret_cast<float*>(destination);
    for (int i = 0; i < n; ++i)
    {
        const float m = magnitude[i], p = phase[i];
        // Magnitude m and phase p in radians give the point (m cos p, m sin p).
        z[2 * i] = m * std::cos(p);
        z[2 * i + 1] = m * std::sin(p);
    }
}

void calcMagnitudes(const Complex32* source, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    const auto* x = reinterpret_cast<const float*>(source);
    for (int i = 0; i < n; ++i)
    {
        const float re = x[2 * i], im = x[2 * i + 1];
        destination[i] = std::sqrt(re * re + im * im);
    }
}

void calcPhases(const Complex32* source, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    const auto* x = reinterpret_cast<const float*>(source);
    for (int i = 0; i < n; ++i)
        destination[i] = std::atan2(x[2 * i + 1], x[2 * i]);
}

void convert32To64(const float* source, double* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = double(source[i]);
}

void convert64To32(const double* source, float* destination, int n)
{
    if (n <= 0)
        return;
    checkPointers(source, destination);
    for (int i = 0; i < n; ++i)
        destination[i] = float(source[i]);
}

int zeroPopulate(const float* source, int srcLength, float* destination, int factor, int phase)
{
    if (srcLength <= 0)
        return 0;
    checkPointers(source, destination);
    if (factor < 1)
        throwStatus(vlib::status::sampleFactorErr);
    if (phase < 0 || phase >= factor)
        throwStatus(vlib::status::samplePhaseErr);
    // The destination must hold srcLength * factor floats. Example: srcLength 3, factor 2 and
    // phase 1 give 6 samples, with s0, s1 and s2 at indices 1, 3 and 5.
    const int length = srcLength * factor;
    // Zeroed first, so that every position other than k * factor + phase ends up zero.
    for (int i = 0; i < length; ++i)
        destination[i] = 0.0f;
    for (int k = 0; k < srcLength; ++k)
        destination[k * factor + phase] = source[k];
    return length;
}

void decimate(const float* source, int srcLength, float* destination, int factor, int phase)
{
    if (srcLength <= 0)
        return;
    checkPointers(source, destination);
    if (factor < 1)
        throwStatus(vlib::status::sampleFactorErr);
    if (phase < 0 || phase >= factor)
        throwStatus(vlib::status::samplePhaseErr);
    // Example: srcLength 7, factor 3 and phase 1 copy source samples 1 and 4 into destination 0
    // and 1, and j = 7 ends the loop. A phase at or beyond srcLength writes nothing.
    for (int k = 0, j = phase; j < srcLength; ++k, j += factor)
        destination[k] = source[j];
}

void generateSinusoidal(float magnitude, float relativeFrequency, float phase, float* destination, int n)
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    if (n <= 0)
        return;
    // The negated comparison also catches NaN, so a NaN magnitude yields zeros. This path returns
    // before the frequency and phase checks.
    if (! (magnitude > 0.0f))
    {
        setToZero(destination, n);
        return;
    }

    // The tone takes start phases in [0, 2 pi): reduce to [-pi, pi], then lift negative phases.
    float startPhase = MathEx::toMinusPiToPi(phase);
    // Adds the float nearest 2 pi to lift negative phases. Example: a phase of -pi/2 becomes about
    // 4.712.
    if (startPhase < 0.0f)
        startPhase += 6.2831855f;

    checkPointers(destination);
    if (! (relativeFrequency >= 0.0f && relativeFrequency < 0.5f))
        throwStatus(vlib::status::relFreqErr);
    if (! (startPhase >= 0.0f && double(startPhase) < twoPi))
        throwStatus(vlib::status::phaseErr);

    // A rotating phasor in double precision, re-anchored to the exact value every block of samples
    // so that rounding cannot build up over long tones.
    constexpr int anchorInterval = 256;
    // The phasor advances step radians per sample. A relativeFrequency of 0.25 gives step = pi/2,
    // so the outputs are m cos(phase), m cos(phase + pi/2), and so on.
    const double step = twoPi * double(relativeFrequency);
    const double stepCos = std::cos(step), stepSin = std::sin(step);
    const double m = double(magnitude);
    for (int start = 0; start < n; start += anchorInterval)
    {
        // Each block restarts from the cosine and sine of its exact first angle; for example,
        // start = 256 uses 256 * step + startPhase. Rounding from the rotation therefore never
        // carries past 256 samples.
        const double angle = step * double(start) + double(startPhase);
        double re = std::cos(angle), im = std::sin(angle);
        const int end = std::min(n, start + anchorInterval);
        for (int i = start; i < end; ++i)
        {
            // Only the real part is written out, so the samples are cosines; the imaginary part
            // exists only to drive the rotation.
            destination[i] = float(m * re);
            // Multiplies by (cos step + i sin step). nextRe holds the new real part because the
            // update of im still needs the old re.
            const double nextRe = re * stepCos - im * stepSin;
            im = re * stepSin + im * stepCos;
            re = nextRe;
        }
    }
}

} // namespace zolt::vo
