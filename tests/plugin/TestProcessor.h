/*
 * Provides a processor whose behaviour a test sets through public fields: the processing info it
 * reports, its input count, whether the channel count may change, and what process returns. Its
 * constructor registers four parameters. It counts calls to setFormat, reset and process so a test
 * can check what the wrapper forwarded. Each process call records the bypass flag and runs
 * onProcess before it returns the input or a leading section of it.
 */
#pragma once

#include "processing/BaseAudioProcessor.h"
#include "processing/TypedProcessorParameter.h"

#include <functional>
#include <stdexcept>

namespace zolt::testing
{
// Listed in the same order as the labels given in the constructor, from "Plate" to "Lush hall".
enum class Program
{
    plate,
    room,
    hall,
    lushHall
};

// A processor a test can steer: parameters 0 "Mix" (0..100 %, linear), 1 "Frequency" (20..20000 Hz,
// logarithmic), 3 "Program" (four choices; id 2 is a gap), 4 "Freeze"; a reported output delay and latency; processing
// that copies its input, or a shorter result, or throws. It counts the calls the host bridge makes.
class TestProcessor : public audio::BaseAudioProcessor
{
public:
    enum ParameterIds
    {
        mixId = 0,
        frequencyId = 1,
        programId = 3,
        freezeId = 4
    };

    double getTailLengthSeconds() override { return tailLength; }

    TestProcessor()
    {
        mix.name = "Mix";
        mix.unit = "%";
        mix.maxValue = 100.0f;
        mix.defaultValue = 50.0f;
        mix.value = 50.0f;
        mix.decimals = 1;
        registerParameter(mixId, mix);

        frequency.name = "Frequency";
        frequency.unit = "Hz";
        frequency.minValue = 20.0f;
        frequency.maxValue = 20000.0f;
        frequency.defaultValue = 1000.0f;
        frequency.value = 1000.0f;
        frequency.decimals = 3;
        frequency.scale = audio::ProcessorParameter::logarithmicScale;
        registerParameter(frequencyId, frequency);

        // The default choice is hall, the third label.
        program.initialize("Program", "", { "Plate", "Room", "Hall", "Lush hall" }, Program::hall);
        registerParameter(programId, program);

        freeze.initialize("Freeze", "", false);
        registerParameter(freezeId, freeze);
    }

    bool setFormat(const audio::AudioFormat& input, const audio::AudioFormat& output) override
    {
        ++setFormatCalls;
        // The call is counted before it is handed on, so a format the base class rejects still
        // counts.
        return BaseAudioProcessor::setFormat(input, output);
    }

    // Nothing is kept between blocks, so reset only counts.
    void reset() override { ++resetCalls; }

    audio::ProcessingInfo getProcessingInfo() override
    {
        audio::ProcessingInfo info;
        // Both values are read from the public fields on every call, so a test can change them
        // between calls.
        info.outputDelay = outputDelay;
        info.latency = latency;
        return info;
    }

    int getNumOfInputs() override { return numInputs; }
    bool allowChannelCountChange() override { return channelCountChange; }

    using BaseAudioProcessor::process;

    audio::Signal32 process(const audio::Signal32& input, bool bypassed) override
    {
        ++processCalls;
        lastBypassed = bypassed;
        // This runs after the counters are updated, so a callback that throws still leaves
        // processCalls and lastBypassed showing the call.
        if (onProcess)
            onProcess();
        // For example, resultLength 256 with a 1024-sample input returns the first 256 samples,
        // and 0 returns an empty section.
        if (resultLength >= 0)
            return input.extractSection(0, resultLength);
        return input;
    }

    audio::TypedProcessorParameter<float> mix;
    audio::TypedProcessorParameter<float> frequency;
    audio::TypedProcessorParameter<Program> program;
    audio::BoolProcessorParameter freeze;

    int outputDelay = 0;
    int latency = 0;
    double tailLength = 0.0;
    int numInputs = 1;
    bool channelCountChange = false;
    // Below 0: the result is the input itself.
    int resultLength = -1;
    // Empty by default, and then process skips it.
    std::function<void()> onProcess;

    int setFormatCalls = 0;
    int resetCalls = 0;
    int processCalls = 0;
    bool lastBypassed = false;
};
} // namespace zolt::testing
