#pragma once

// Recursive (IIR) filter states of the vector library.
//
// A state realises H(z) = (b0 + ... + bN z^-N) / (a0 + ... + aN z^-N) from taps laid out as
// b0 ... bN followed by a0 ... aN (2 (N + 1) values); the taps are divided by a0 when the state is
// initialised. The state lives in a caller-owned buffer of iirGetStateSize bytes (from the library's
// aligned allocator) and runs in transposed direct form II with double-precision arithmetic. Its
// delay line holds N values: reading it and initialising a state with it lets a stream continue
// across a change of taps of the same order.

namespace zolt::vlib
{

struct IirState32;
struct IirState64;

// Bytes a state of the given order needs (order >= 0).
int iirGetStateSize32f(int order);
int iirGetStateSize64f(int order);

// Builds a state inside buffer; a null delay line starts from silence. a0 must not be 0.
IirState32* iirInit32f(const float* taps, int order, const float* delayLine, void* buffer);
IirState64* iirInit64f(const double* taps, int order, const double* delayLine, void* buffer);

// Copies the order values of the delay line out of, or into, the state.
void iirGetDelayLine32f(const IirState32* state, float* delayLine);
void iirGetDelayLine64f(const IirState64* state, double* delayLine);
void iirSetDelayLine32f(IirState32* state, const float* delayLine);
void iirSetDelayLine64f(IirState64* state, const double* delayLine);

// Filters n samples from src into dst (they may be the same array).
void iir32f(const float* src, float* dst, int n, IirState32* state);
void iir64f(const double* src, double* dst, int n, IirState64* state);

} // namespace zolt::vlib
