#pragma once

#include "foundation/signals/Signal.h"
#include "foundation/signals/SignalQueue.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/TypedProcessorParameter.h"

#include <mutex>
#include <string>

namespace zolt::audio
{
// A streaming resampler and pitch scaler: blocks at the input format's rate become blocks at the output
// format's rate by windowed-sinc interpolation from a polyphase table of UpSamplingFactor phases, optionally
// with linear interpolation between neighbouring phases. All interpolation runs in double precision.
//
// The input history is primed with half a filter of zeros, so the output lags the input by half the filter
// (getProcessingInfo reports it, in input samples) and the first block after a reset comes out short.
class SampleRateConversion : public BaseAudioProcessor
{
public:
    enum ParameterId
    {
        pitchScaleId = 0,          // "%", 0 to 1000
        filterLengthId = 1,        // "ms", 0.1 to 100
        cutOffScalingId = 2,       // "%", 50 to 100
        upSamplingFactorId = 3,    // phases of the table, 1 to 4096
        linearInterpolationId = 4  // switch
    };

    SampleRateConversion();

    // Same speaker count on both sides: stores the formats, rebuilds the table, resets and returns true.
    // Otherwise nothing changes and the result is false.
    bool setFormat(const AudioFormat& input, const AudioFormat& output) override;
    // outputDelay: half the filter plus one, in input samples; sampleRateRatio: output per input sample.
    ProcessingInfo getProcessingInfo() override;
    // Restarts the stream: read position 0, history primed with half a filter of zeros.
    void reset() override;
    // The resampled block; empty while too little input is queued. bypassed copies the queued input
    // unfiltered, as a step of exactly 1 does.
    Signal32 process(const Signal32& input, bool bypassed) override;
    std::string getName() override;

    // Recomputes the polyphase table from the formats and parameters.
    void updateSincTables();

    int getNumOfTaps() const { return numTaps; }
    // The phase whose row is a unit impulse at the centre tap, -1 when there is none.
    int getIdentityPhase() const { return identityPhase; }
    const Signal64& getSincTable() const { return sincTable; }

private:
    double getStep() const;
    double getRatio() const;
    double interpolate(const double* x, int phase, int offset) const;

    std::recursive_mutex mutex;

    TypedProcessorParameter<float> pitchScale;
    TypedProcessorParameter<float> filterLength;
    TypedProcessorParameter<float> cutOffScaling;
    TypedProcessorParameter<int> upSamplingFactor;
    BoolProcessorParameter linearInterpolation;

    int maxPhase = 0;        // UpSamplingFactor - 1
    int numTaps = 0;
    int identityPhase = -1;
    Signal64 sincTable;      // one row per phase, numTaps taps
    SignalQueue<Signal32> history;
    double position = 0.0;   // read position in input samples, 0 <= position < 1 between calls

    // Working storage reused from call to call.
    Signal32 queuedSamples;
    Signal64 historySamples;
    Signal64 outputSamples;
};
} // namespace zolt::audio
