#pragma once

#include "engine/BaseLateReverb.h"
#include "engine/Panning.h"
#include "engine/PanningParameters.h"
#include "engine/ReverberationEnums.h"
#include "foundation/signals/FirFilter.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/TypedProcessorParameter.h"

#include <atomic>
#include <mutex>

namespace zolt::audio
{

// The engine's early reflections: one impulse response from every input speaker to every output speaker,
// made of equaliser-shaped noise bursts placed at the delays of one of fifteen reflection patterns (scaled
// by the room size, weighted by speaker distance, decaying with the reverb time) on top of the late
// reverb's own onset, and convolved with the input without latency.
//
// Only setFormat builds the responses; a parameter change alone never does. The engine builds a fresh
// object on its update worker and swaps it in on the audio thread.
class EarlyReflections : public BaseAudioProcessor
{
public:
    EarlyReflections();
    ~EarlyReflections() override;

    // Stores the formats; with equal sample rates and speakers on both sides builds the responses, resets
    // and clears the parameters' changed flags (true). Otherwise false, the responses as they were. The late
    // reverb must be set before.
    bool setFormat(const AudioFormat& input, const AudioFormat& output) override;
    // Clears the convolver's history.
    void reset() override;
    // Clears it and starts the convolver over, as for a render whose output must not depend on what the
    // generator processed before (FirFilter::restart).
    void restart();
    // One channel per output speaker, the input's length: the sum over the input channels of each input
    // convolved with its response to that output. Silence when `silent` is true (the convolver does not see
    // the block) or before the first build.
    Signal32 process(const Signal32& input, bool silent) override;

    // Readies the convolver, now and for every build, for blocks of up to `samples`: blocks of any length
    // up to it then allocate nothing.
    void setMaximumBlockSize(int samples);

    // See FirFilter::setWorkDoneElsewhere: the late reverb's uneven work in the coming block, and its mean.
    void setWorkDoneElsewhere(long long transformedLength, long long meanTransformedLength)
    {
        convolver.setWorkDoneElsewhere(transformedLength, meanTransformedLength);
    }

    // Builds the responses from the current parameters, formats and late reverb.
    void updateEarlyReflections();

    // The late reverb consulted by the next build; not owned.
    void setLateReverb(BaseLateReverb* newLateReverb) { lateReverb = newLateReverb; }
    // The convolver continues as if the `count` samples of `history` (input channels) that start `offset`
    // samples from its read position had just been processed, exactly from `settling` samples on (see
    // FirFilter::setDelayLine).
    void setDelayLine(const CircularBuffer<Signal32>& history, int offset, int count, int settling = 0);
    // The longest response a build can make at this sample rate, whatever the pattern and room size, with a
    // late reverb whose minimum early-reflection length is minimumLength.
    int getLongestResponseLength(double sampleRate, int minimumLength) const;
    // The response length in samples, 0 before the first build.
    int getNumOfSamplesInIR() const { return numSamplesInIR.load(); }

private:
    std::recursive_mutex mutex;
    BaseLateReverb* lateReverb = nullptr;
    FirFilter convolver;
    std::atomic<int> numSamplesInIR { 0 };
    Panning panning;

    TypedProcessorParameter<float> reverbTime;
    TypedProcessorParameter<float> roomSize;
    TypedProcessorParameter<float> level;
    TypedProcessorParameter<EarlyReflectionsType> patternType;
    PanningParameters reflectionsPanning;
};

} // namespace zolt::audio
