#include "foundation/signals/Delay.h"

#include "foundation/signals/SignalGenerator.h"

namespace zolt::audio
{

template <typename T>
Signal<T> Delay<T>::process(const Signal<T>& input)
{
    if (input.getNumChannels() != numChannels)
    {
        numChannels = input.getNumChannels();
        history.clear();
    }
    retime();
    history.add(input);
    return history.get(input.getNumSamples());
}

// Brings the history from its current length m to the delay d.
template <typename T>
void Delay<T>::retime()
{
    const auto m = int(history.getNumSamples());
    const int d = delay;

    if (d < m)
    {
        // Shorter: the oldest d samples fade out while the newest d fade in, over d samples.
        const Signal<T> oldest = history.peek(d);
        history.skip(m - d);
        const Signal<T> newest = history.get(d);
        const auto fadeOut = SignalGenerator<T>::generateSinusRamp(numChannels, d, 1.0f, 0.0f);
        const auto fadeIn = SignalGenerator<T>::generateSinusRamp(numChannels, d, 0.0f, 1.0f);
        history.add(oldest * fadeOut + newest * fadeIn);
    }
    else if (m < d)
    {
        if (m == 0)
        {
            history.add(Signal<T>(numChannels, d, T(0)));
            return;
        }
        // Longer: the history fades out at its old place while the same history fades in d - m samples
        // later; both use the first m values of ramps of length d.
        const Signal<T> old = history.get(m);
        const Signal<T> silence(numChannels, d - m, T(0));
        const auto fadeOut = SignalGenerator<T>::generateSinusRamp(numChannels, d, 1.0f, 0.0f);
        const auto fadeIn = SignalGenerator<T>::generateSinusRamp(numChannels, d, 0.0f, 1.0f);
        history.add(Signal<T>::concatenate(old * fadeOut, silence) + Signal<T>::concatenate(silence, old * fadeIn));
    }
}

template class Delay<float>;

} // namespace zolt::audio
