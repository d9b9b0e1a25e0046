/*
 * Runs the real transforms declared in the header. Each forward or inverse call first checks the
 * plan against the length it implies and re-plans through planReal when they differ, then
 * transforms row by row. The length is the sample count going forward and 2 * (bins - 1) going
 * back. allocate plans only for real requests. The value-returning overloads size their result and
 * delegate.
 */
#include "foundation/signals/FourierTransform.h"

namespace zolt::audio
{

void FourierTransform::allocate(int n, bool real)
{
    if (real)
    {
        planReal(n);
        return;
    }
    realTransform.release();
    length = n;
}

void FourierTransform::planReal(int n)
{
    // Lengths below 1 leave the transform without a plan; its calls then do nothing.
    realTransform.init(n);
    length = n;
}

void FourierTransform::forwardReal(const Signal32& x, ComplexSignal32& destination)
{
    // Re-plans only when the length differs, so calls alternating between two lengths re-plan on
    // every call.
    if (! realTransform.isReady() || x.getNumSamples() != length)
        planReal(x.getNumSamples());

    for (int c = 0; c < x.getNumChannels(); ++c)
        realTransform.forward(x.getReadPointer(c), destination.getWritePointer(c));
}

void FourierTransform::forwardReal(const Signal32& x, int channel, ComplexSignal32& destination)
{
    if (! realTransform.isReady() || x.getNumSamples() != length)
        planReal(x.getNumSamples());
    realTransform.forward(x.getReadPointer(channel), destination.getWritePointer(channel));
}

ComplexSignal32 FourierTransform::forwardReal(const Signal32& x)
{
    // For 128 samples this gives 128 / 2 + 1 = 65 bins.
    ComplexSignal32 spectrum(x.getNumChannels(), x.getNumSamples() / 2 + 1);
    forwardReal(x, spectrum);
    return spectrum;
}

void FourierTransform::inverseReal(const ComplexSignal32& spectrum, Signal32& destination)
{
    const int bins = spectrum.getNumSamples();
    // With 65 bins the test is 65 == 128 / 2 + 1, which holds for a plan of length 128. With 33
    // bins it fails, and planReal(64) runs.
    if (! realTransform.isReady() || bins != length / 2 + 1)
        planReal(2 * bins - 2);

    for (int c = 0; c < spectrum.getNumChannels(); ++c)
        realTransform.inverse(spectrum.getReadPointer(c), destination.getWritePointer(c));
}

void FourierTransform::inverseRealConsuming(ComplexSignal32& spectrum, int channel, Signal32& destination)
{
    const int bins = spectrum.getNumSamples();
    if (! realTransform.isReady() || bins != length / 2 + 1)
        planReal(2 * bins - 2);
    realTransform.inverseConsuming(spectrum.getWritePointer(channel), destination.getWritePointer(channel));
}

Signal32 FourierTransform::inverseReal(const ComplexSignal32& spectrum)
{
    Signal32 result(spectrum.getNumChannels(), 2 * spectrum.getNumSamples() - 2);
    inverseReal(spectrum, result);
    return result;
}

} // namespace zolt::audio
