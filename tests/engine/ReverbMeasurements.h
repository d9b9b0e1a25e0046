#pragma once

// Acoustic measurements on impulse responses for the reverb tests.

#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/Signal.h"
#include "processing/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zolt::audio::measurements
{

inline AudioFormat makeFormat(double sampleRate, int numChannels)
{
    AudioFormat format;
    format.sampleRate = sampleRate;
    format.createDefaultChannelMapping(numChannels);
    return format;
}

inline std::vector<float> channelSamples(const Signal32& signal, int channel)
{
    const float* samples = signal.getReadPointer(channel);
    return std::vector<float>(samples, samples + signal.getNumSamples());
}

// The signal band-limited to `octaves` around centreHz: flat over the middle half of the band, with
// raised-cosine skirts (in log frequency) reaching as far again on each side, so that it rings only briefly.
inline std::vector<float> band(const std::vector<float>& x, double sampleRate, double centreHz, double octaves = 1.0)
{
    int n = 1;
    while (n < static_cast<int>(x.size()))
        n *= 2;
    Signal32 padded(1, n, 0.0f);
    std::copy(x.begin(), x.end(), padded.getWritePointer(0));

    FourierTransform transform;
    ComplexSignal32 spectrum(1, n / 2 + 1);
    transform.forwardReal(padded, spectrum);
    auto* bins = spectrum.getWritePointer(0);
    for (int k = 0; k <= n / 2; ++k)
    {
        const double f = k * sampleRate / n;
        const double distance = f > 0.0 ? std::abs(std::log2(f / centreHz)) : 100.0;
        double weight = 0.0;
        const double flat = octaves / 4.0;
        if (distance <= flat)
            weight = 1.0;
        else if (distance < 3.0 * flat)
            weight = 0.5 + 0.5 * std::cos(3.14159265358979323846 * (distance - flat) / (2.0 * flat));
        bins[k] *= static_cast<float>(weight / n);
    }
    Signal32 filtered(1, n);
    transform.inverseReal(spectrum, filtered);
    return std::vector<float>(filtered.getReadPointer(0), filtered.getReadPointer(0) + x.size());
}

// Reverberation time from the Schroeder backward integral: the -5 to -35 dB range of the decay curve, fitted
// by least squares and extrapolated to 60 dB. 0 when the curve never reaches -35 dB.
inline double measureT30(const std::vector<float>& x, double sampleRate)
{
    std::vector<double> curve(x.size());
    double sum = 0.0;
    for (std::size_t i = x.size(); i-- > 0;)
    {
        sum += static_cast<double>(x[i]) * x[i];
        curve[i] = sum;
    }
    if (sum <= 0.0)
        return 0.0;

    double st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0, count = 0.0;
    bool reached = false;
    bool started = false;
    for (std::size_t i = 0; i < curve.size(); ++i)
    {
        const double level = 10.0 * std::log10(curve[i] / sum);
        if (level <= -5.0)
            started = true;
        if (level < -35.0)
        {
            reached = true;
            break;
        }
        if (!started)
            continue;
        const double t = static_cast<double>(i) / sampleRate;
        st += t;
        sl += level;
        stt += t * t;
        stl += t * level;
        count += 1.0;
    }
    if (!reached || count < 2.0)
        return 0.0;
    const double slope = (count * stl - st * sl) / (count * stt - st * st);
    return -60.0 / slope;
}

// Energy of samples [begin, end) of x between the frequencies low and high, from the spectrum of that
// section.
inline double bandEnergy(const std::vector<float>& x, std::size_t begin, std::size_t end, double sampleRate, double low,
                         double high)
{
    int n = 1;
    while (n < static_cast<int>(end - begin))
        n *= 2;
    Signal32 section(1, n, 0.0f);
    std::copy(x.begin() + static_cast<std::ptrdiff_t>(begin), x.begin() + static_cast<std::ptrdiff_t>(end),
              section.getWritePointer(0));
    FourierTransform transform;
    ComplexSignal32 spectrum(1, n / 2 + 1);
    transform.forwardReal(section, spectrum);
    double sum = 0.0;
    for (int k = 0; k <= n / 2; ++k)
    {
        const double f = k * sampleRate / n;
        if (f >= low && f <= high)
            sum += std::norm(spectrum.getReadPointer(0)[k]);
    }
    return sum;
}

// Energy of samples [begin, end) of x.
inline double energy(const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < std::min(end, x.size()); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

inline double toDecibels(double powerRatio)
{
    return 10.0 * std::log10(powerRatio);
}

} // namespace zolt::audio::measurements
