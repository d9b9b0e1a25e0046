/*
 * Test doubles for processor code: a processor with four typed parameters whose ids skip 1, and a
 * listener that turns each callback into a line of text. ExampleProcessor fills in and registers
 * each parameter in its constructor. It counts every setParameterValue call before handing it to
 * the base class. RecordingListener appends tagged lines to a vector it holds by reference, so
 * that vector has to outlive the listener.
 */
#pragma once

#include "processing/BaseAudioProcessor.h"
#include "processing/TypedProcessorParameter.h"

#include <string>
#include <vector>

namespace zolt::audio::testing
{
enum class Program
{
    plate,
    room,
    hall,
    lushHall
};

// A processor with a gap in its ids: 0 "Mix" (float 0..100 %, 1 decimal), 2 "Program" (four choices),
// 3 "Steps" (int -10..10), 4 "Freeze" (switch). Counts its setParameterValue calls.
class ExampleProcessor : public BaseAudioProcessor
{
public:
    // Id 1 is never registered, so anything that goes by id meets a gap between mixId and
    // programId.
    enum ParameterIds
    {
        mixId = 0,
        programId = 2,
        stepsId = 3,
        freezeId = 4
    };

    ExampleProcessor()
    {
        mix.name = "Mix";
        mix.unit = "%";
        mix.minValue = 0.0f;
        mix.maxValue = 100.0f;
        mix.defaultValue = 100.0f;
        mix.value = 100.0f;
        mix.decimals = 1;
        registerParameter(mixId, mix);

        // The four names follow the enum's order, and the default Program::hall is the third of
        // them, "Hall".
        program.initialize("Program", "", { "Plate", "Room", "Hall", "Lush hall" }, Program::hall);
        registerParameter(programId, program);

        // Only the name and range are set here; the default and starting value are whatever
        // TypedProcessorParameter<int> begins with.
        steps.name = "Steps";
        steps.minValue = -10;
        steps.maxValue = 10;
        registerParameter(stepsId, steps);

        freeze.initialize("Freeze", "", false);
        registerParameter(freezeId, freeze);
    }

    void setParameterValue(int id, float value, void* source, bool notify) override
    {
        // The count goes up before the call is passed on, so it includes every call whatever the
        // base class then does with it.
        ++setParameterCalls;
        BaseAudioProcessor::setParameterValue(id, value, source, notify);
    }

    TypedProcessorParameter<float> mix;
    TypedProcessorParameter<Program> program;
    TypedProcessorParameter<int> steps;
    BoolProcessorParameter freeze;
    int setParameterCalls = 0;
};

// Records every listener call as text, in order, with the listener's tag.
class RecordingListener : public BaseAudioProcessor::Listener
{
public:
    RecordingListener(std::vector<std::string>& logToFill, std::string listenerTag)
        : log(logToFill)
        , tag(std::move(listenerTag))
    {
    }

    void parameterChanged(int id, float value, void* source) override
    {
        // The source pointer is compared with this listener: its own pointer logs self, nullptr
        // logs null and anything else logs other.
        log.push_back(tag + " changed " + std::to_string(id) + " " + std::to_string(value) + " " +
                      (source == this      ? "self"
                       : source == nullptr ? "null"
                                           : "other"));
    }
    void parameterStartGesture(int id) override { log.push_back(tag + " start " + std::to_string(id)); }
    void parameterEndGesture(int id) override { log.push_back(tag + " end " + std::to_string(id)); }
    void settingsChanged() override { log.push_back(tag + " settings"); }
    void formatChanged(const AudioFormat& input, const AudioFormat& output) override
    {
        // Only the channel counts of both formats and the input's sample rate are logged; the
        // output's rate is left out.
        log.push_back(tag + " format " + std::to_string(input.getNumChannels()) + " " +
                      std::to_string(output.getNumChannels()) + " " + std::to_string(input.sampleRate));
    }

private:
    // Held by reference; the caller's vector must live at least as long as this listener.
    std::vector<std::string>& log;
    std::string tag;
};
} // namespace zolt::audio::testing
