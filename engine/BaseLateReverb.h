#pragma once

#include "engine/BandParameters.h"
#include "foundation/signals/Signal.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/TypedProcessorParameter.h"

#include <vector>

namespace zolt::audio
{

// The base of the engine's late-reverb algorithms. It declares, under the engine's ids and with the
// engine's definitions, every parameter a late reverb reads (reverb time 8, freeze 9, room size 10, the
// decay bands 18 to 36, the output equaliser 37 to 55 and the input equaliser 56 to 74), computes the
// combined magnitude response of the two equalisers and its linear-phase impulse response, and defines how
// a late reverb contributes to the early-reflection impulse responses.
//
// The equaliser operations take no lock: they read the parameters' atomic values and use only local
// objects, so the early-reflection builder may call them on its worker thread while the audio thread
// processes the same late reverb.
class BaseLateReverb : public BaseAudioProcessor
{
public:
    BaseLateReverb();
    ~BaseLateReverb() override;

    // The smallest length in samples, at the current format, that this late reverb needs the early-
    // reflection impulse responses to have; 0 when it needs none.
    virtual int getMinimumEarlyReflectionLength() const = 0;

    // The late reverb's own contribution to the early-reflection impulse responses. noiseIRs holds one
    // signal per output speaker, each with one channel per input speaker and the same length L (at least
    // getMinimumEarlyReflectionLength()), filled with equaliser-shaped Gaussian noise. The result has the
    // same shape: one signal per output speaker, one channel per input speaker, exactly L samples (zeros
    // when the late reverb contributes nothing).
    virtual std::vector<Signal32> getEarlyReflectionsIRs(const std::vector<Signal32>& noiseIRs) = 0;

    // The work of the last processed block that came in uneven steps, as the length transformed (the measure
    // the convolution schedules by); 0 for a late reverb whose work is the same every block.
    virtual long long getTransformedLengthOfLastBlock() const { return 0; }
    // The mean of that over blocks of `samples` samples.
    virtual long long getMeanTransformedLength(int /*samples*/) const { return 0; }

    // The combined linear magnitude of the enabled output- and input-equaliser bands at the frequencies (Hz):
    // a one-channel signal with one value per frequency, 1 where no band is enabled.
    Signal32 getEqFrequencyResponse(const std::vector<float>& frequencies) const;

    // The reverb time (s) at each frequency (Hz): "Reverb Time" shaped by the enabled decay bands, a
    // one-channel signal with one value per frequency.
    Signal32 getDecayTimes(const std::vector<float>& frequencies) const;

    // The longest reverb time over the audible range below the Nyquist frequency of the output format (20 kHz
    // before a format is set): how long the slowest band takes to fall by 60 dB.
    double getLongestDecayTime() const;

    // The zero-phase FIR of getEqFrequencyResponse at the output sample rate, centred on sample length / 2
    // (a linear-phase filter delaying by length / 2), copied into numChannels identical channels (one
    // channel for a count below 2). length must be a power of two of at least 2.
    Signal32 createEqualizerImpulseResponse(int numChannels, int length) const;

protected:
    TypedProcessorParameter<float> reverbTime;
    TypedProcessorParameter<float> roomSize;
    BandParameters inputEqualizer;
    BandParameters outputEqualizer;
    BandParameters decayBands;
    BoolProcessorParameter freeze;
};

} // namespace zolt::audio
