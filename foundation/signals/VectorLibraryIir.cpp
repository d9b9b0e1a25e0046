/*
 * Implements the library's IIR states. A header is placed with new at the start of the caller's
 * buffer and points at the data that follows it: the coefficients divided by a0, then the delay
 * line, all held in double. iirInit builds that header once. The filter and the delay-line getters
 * and setters then reach it by casting the opaque IirState pointers back. Both precisions share
 * one template path: only the sample type of taps, delay line and signal differs, and every value
 * is converted to double on the way in and back on the way out.
 */
#include "foundation/signals/VectorLibraryIir.h"

#include <cstddef>
#include <new>

namespace zolt::vlib
{

namespace
{
    // Layout inside the caller's buffer: the header, then b0..bN and a1..aN divided by a0, then the
    // N delay-line values.
    struct IirStateHeader
    {
        int order;
        double* b;
        double* a;
        double* delay;
    };

    // Rounds the header up to a multiple of 64 bytes, so the coefficient array starts 64-byte
    // aligned whenever the buffer does; a 32-byte header, for example, takes 64.
    constexpr std::size_t headerBytes = (sizeof(IirStateHeader) + 63) / 64 * 64;

    int stateSize(int order)
    {
        // There are order + 1 numerator values and order denominator values (a0 is divided out and
        // not stored), plus order delay values. Order 2 gives 3 + 2 + 2 = 7 doubles, 56 bytes
        // after the header.
        const int values = (order + 1) + order + order;
        return static_cast<int>(headerBytes) + values * static_cast<int>(sizeof(double));
    }

    template <typename T>
    IirStateHeader* init(const T* taps, int order, const T* delayLine, void* buffer)
    {
        auto* state = new (buffer) IirStateHeader;
        auto* values = reinterpret_cast<double*>(static_cast<char*>(buffer) + headerBytes);
        state->order = order;
        state->b = values;
        // a[0] would alias b[order] and is never read; only indices 1 to order are valid.
        state->a = values + order; // a[1] .. a[order] follow b[order]
        state->delay = values + 2 * order + 1;

        // taps[order + 1] is a0; dividing every tap by it makes the stored denominator start with
        // 1.
        const double a0 = static_cast<double>(taps[order + 1]);
        for (int k = 0; k <= order; ++k)
            state->b[k] = static_cast<double>(taps[k]) / a0;
        for (int k = 1; k <= order; ++k)
            state->a[k] = static_cast<double>(taps[order + 1 + k]) / a0;
        for (int k = 0; k < order; ++k)
            state->delay[k] = delayLine != nullptr ? static_cast<double>(delayLine[k]) : 0.0;
        return state;
    }

    template <typename T>
    void getDelayLine(const IirStateHeader* state, T* delayLine)
    {
        for (int k = 0; k < state->order; ++k)
            delayLine[k] = static_cast<T>(state->delay[k]);
    }

    template <typename T>
    void setDelayLine(IirStateHeader* state, const T* delayLine)
    {
        for (int k = 0; k < state->order; ++k)
            state->delay[k] = static_cast<double>(delayLine[k]);
    }

    template <typename T>
    void filterSecondOrder(const T* src, T* dst, int n, IirStateHeader* state)
    {
        const double b0 = state->b[0], b1 = state->b[1], b2 = state->b[2];
        const double a1 = state->a[1], a2 = state->a[2];
        // The delay values are kept in locals for the whole block and written back to the state
        // once at the end.
        double d0 = state->delay[0], d1 = state->delay[1];
        for (int i = 0; i < n; ++i)
        {
            const double x = src[i];
            // The output uses only the current input and d0; each delay value is then rebuilt from
            // x, y and the next one. x is read before dst[i] is written, so src and dst may be the
            // same array.
            const double y = b0 * x + d0;
            d0 = b1 * x - a1 * y + d1;
            d1 = b2 * x - a2 * y;
            dst[i] = static_cast<T>(y);
        }
        state->delay[0] = d0;
        state->delay[1] = d1;
    }

    template <typename T>
    void filter(const T* src, T* dst, int n, IirStateHeader* state)
    {
        const int order = state->order;
        if (order == 2)
            return filterSecondOrder(src, dst, n, state);

        const double* b = state->b;
        const double* a = state->a;
        double* d = state->delay;
        for (int i = 0; i < n; ++i)
        {
            const double x = src[i];
            // Order 0 has no delay line, so the output is just b0 times the input.
            const double y = b[0] * x + (order > 0 ? d[0] : 0.0);
            // Updating in ascending k reads d[k + 1] before it is overwritten for the same sample.
            for (int k = 0; k < order - 1; ++k)
                d[k] = b[k + 1] * x - a[k + 1] * y + d[k + 1];
            if (order > 0)
                d[order - 1] = b[order] * x - a[order] * y;
            dst[i] = static_cast<T>(y);
        }
    }

    // An opaque state pointer is the address of the header placed at the start of the buffer.
    IirStateHeader* header(IirState32* state) { return reinterpret_cast<IirStateHeader*>(state); }
    IirStateHeader* header(IirState64* state) { return reinterpret_cast<IirStateHeader*>(state); }
    const IirStateHeader* header(const IirState32* state) { return reinterpret_cast<const IirStateHeader*>(state); }
    const IirStateHeader* header(const IirState64* state) { return reinterpret_cast<const IirStateHeader*>(state); }
} // namespace

int iirGetStateSize32f(int order) { return stateSize(order); }
int iirGetStateSize64f(int order) { return stateSize(order); }

IirState32* iirInit32f(const float* taps, int order, const float* delayLine, void* buffer)
{
    return reinterpret_cast<IirState32*>(init(taps, order, delayLine, buffer));
}

IirState64* iirInit64f(const double* taps, int order, const double* delayLine, void* buffer)
{
    return reinterpret_cast<IirState64*>(init(taps, order, delayLine, buffer));
}

void iirGetDelayLine32f(const IirState32* state, float* delayLine) { getDelayLine(header(state), delayLine); }
void iirGetDelayLine64f(const IirState64* state, double* delayLine) { getDelayLine(header(state), delayLine); }
void iirSetDelayLine32f(IirState32* state, const float* delayLine) { setDelayLine(header(state), delayLine); }
void iirSetDelayLine64f(IirState64* state, const double* delayLine) { setDelayLine(header(state), delayLine); }

void iir32f(const float* src, float* dst, int n, IirState32* state) { filter(src, dst, n, header(state)); }
void iir64f(const double* src, double* dst, int n, IirState64* state) { filter(src, dst, n, header(state)); }

} // namespace zolt::vlib
