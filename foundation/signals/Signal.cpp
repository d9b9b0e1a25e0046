/*
 * Converts signals between precisions and between real, complex and polar forms; each conversion
 * allocates a result of the source's shape and fills it channel by channel through the vector
 * operations.
 */
#include "foundation/signals/Signal.h"

namespace zolt::audio
{

// Constant-initialised, so they are usable before any dynamic initialiser runs.
const Signal32 Signal32::empty;
const Signal64 Signal64::empty;
const ComplexSignal32 ComplexSignal32::empty;
const ComplexSignal64 ComplexSignal64::empty;

ComplexSignal32 Signal32::toComplex() const
{
    // The result's storage is new and unshared, so getWritePointer on it never copies the storage
    // first.
    ComplexSignal32 result(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        vo::convertRealToComplex(getReadPointer(c), result.getWritePointer(c), numSamples);
    return result;
}

Signal64 Signal32::toSignal64() const
{
    Signal64 result(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        vo::convert32To64(getReadPointer(c), result.getWritePointer(c), numSamples);
    return result;
}

Signal32 Signal64::toSignal32() const
{
    Signal32 result(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        vo::convert64To32(getReadPointer(c), result.getWritePointer(c), numSamples);
    return result;
}

ComplexSignal32::ComplexSignal32(const Signal<float>& magnitude, const Signal<float>& phase)
    : ComplexSignal32(magnitude.getNumChannels(), magnitude.getNumSamples())
{
    // The delegated constructor already allocated storage of the magnitude's shape, so rows are
    // written straight through data without a copy-on-write check.
    for (int c = 0; c < numChannels; ++c)
        vo::convertPolarToCartesian(magnitude.getReadPointer(c), phase.getReadPointer(c), data->getRow(c), numSamples);
}

Signal<float> ComplexSignal32::getMagnitudeSignal() const
{
    Signal<float> result(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        vo::calcMagnitudes(getReadPointer(c), result.getWritePointer(c), numSamples);
    return result;
}

Signal<float> ComplexSignal32::getPhaseSignal() const
{
    // The result is a plain Signal<float>; turning it into a Signal32 shares its storage instead
    // of copying samples.
    Signal<float> result(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        vo::calcPhases(getReadPointer(c), result.getWritePointer(c), numSamples);
    return result;
}

} // namespace zolt::audio
