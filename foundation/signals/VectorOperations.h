#pragma once

#include "foundation/signals/VectorLibrary.h"

#include <complex>
#include <cstring>

// Vector primitives over raw arrays: sources first, then the destination, then the element count.
//
// For a count of zero or less a function does nothing (one that returns a value returns 0), except
// calcMax and calcMin, which report a size error. A library error (negative status, for example a null
// pointer or a zero constant divisor) throws std::runtime_error with the text "IPP exception: "
// followed by the status text; a warning (a zero divisor element, the root of a negative element)
// passes silently.
namespace zolt::vo
{

using Complex32 = std::complex<float>;

// Throws the std::runtime_error of an error status; does nothing for success and warnings.
void checkStatus(vlib::Status status);
// Throws the std::runtime_error of an error status.
[[noreturn]] void throwStatus(vlib::Status error);

// Arithmetic. Note the operand orders of subtract and divide: the first operand is subtracted from,
// and divides, the second.
void add(const float* a, const float* b, float* destination, int n);                          // a + b
void subtract(const float* a, const float* b, float* destination, int n);                     // b - a
void multiply(const float* a, const float* b, float* destination, int n);                     // a * b
void multiply(const Complex32* a, const Complex32* b, Complex32* destination, int n);         // a * b
void multiplyAndAdd(const Complex32* a, const Complex32* b, Complex32* destination, int n);   // += a * b
void divide(const float* a, const float* b, float* destination, int n);                       // b / a
void constantMultiply(const float* source, float c, float* destination, int n);
void constantMultiply(const Complex32* source, Complex32 c, Complex32* destination, int n);
void constantDivide(const float* source, float c, float* destination, int n);                 // c = 0 is an error

// Element functions.
void sqr(const float* source, float* destination, int n);
// Also turns denormals-are-zero on for the calling thread on every call with n >= 1.
void sqrt(const float* source, float* destination, int n);
void abs(const float* source, float* destination, int n);
void reverse(const float* source, float* destination, int n);

// Thresholds: elements below (above) the level become the level; bound clamps to [lo, hi], lo above hi
// being an error.
void lowerBound(const float* source, float* destination, float level, int n);
void upperBound(const float* source, float* destination, float level, int n);
void bound(const float* source, float* destination, float lo, float hi, int n);

// Moves n elements; the ranges may overlap.
template <typename T>
void copy(const T* source, T* destination, int n)
{
    if (n <= 0)
        return;
    if (source == nullptr || destination == nullptr)
        throwStatus(vlib::status::nullPtrErr);
    std::memmove(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(T) * std::size_t(n));
}

void setToValue(float value, float* destination, int n);
void setToValue(double value, double* destination, int n);
void setToValue(Complex32 value, Complex32* destination, int n);
void setToValue(std::complex<double> value, std::complex<double>* destination, int n);
void setToZero(float* destination, int n);

// Statistics.
float calcSum(const float* source, int n);
float calcMax(const float* source, int n); // n <= 0 throws the size error (the null pointer error first)
float calcMin(const float* source, int n); // likewise
float calcRms(const float* source, int n); // L2 norm / sqrt(n)
float dotProduct(const float* a, const float* b, int n);
double dotProduct(const double* a, const double* b, int n);

// Conversions.
void convertRealToComplex(const float* source, Complex32* destination, int n);
void convertPolarToCartesian(const float* magnitude, const float* phase, Complex32* destination, int n);
void calcMagnitudes(const Complex32* source, float* destination, int n);
void calcPhases(const Complex32* source, float* destination, int n); // atan2(im, re)
void convert32To64(const float* source, double* destination, int n);
void convert64To32(const double* source, float* destination, int n);

// Sample-rate changes: zeroPopulate writes srcLength * factor samples, source sample k at
// k * factor + phase and zeros elsewhere, and returns that length (0 when srcLength <= 0).
// decimate keeps source samples k * factor + phase, 0 <= phase < factor.
int zeroPopulate(const float* source, int srcLength, float* destination, int factor, int phase);
void decimate(const float* source, int srcLength, float* destination, int factor, int phase);

// destination[i] = magnitude * cos(2 pi relativeFrequency i + phase), with the phase reduced to
// [0, 2 pi) first; relativeFrequency lies in [0, 0.5). A magnitude of zero or less, or not a number,
// gives zeros.
void generateSinusoidal(float magnitude, float relativeFrequency, float phase, float* destination, int n);

} // namespace zolt::vo
