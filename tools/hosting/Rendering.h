#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zolt::hosting
{
// Generated test signals, the same in every channel. A burst is 50 ms of noise under a fast decay, an
// impulse one full-scale sample, noise and sine (1 kHz) run at -12 dBFS for the whole length.
enum class TestSignal
{
    burst,
    impulse,
    noise,
    sine
};

bool parseTestSignal(const juce::String& text, TestSignal& signal);
juce::AudioBuffer<float> makeTestSignal(TestSignal signal, int channels, int numSamples, double sampleRate);

struct RenderResult
{
    juce::AudioBuffer<float> output;
    double cpuSeconds = 0.0; // CPU time of the whole process while the plug-in processed
    double audioSeconds = 0.0;
};

// Processes the input and then tailSamples of silence in blocks of blockSize through a prepared
// instance; the input's channels are repeated or dropped to fit the instance's channel count.
RenderResult render(juce::AudioProcessor& instance, const juce::AudioBuffer<float>& input, int tailSamples,
                    int blockSize);

// One past the last sample that is not zero in any channel; 0 for silence.
int getSignalEnd(const juce::AudioBuffer<float>& buffer);

// The largest magnitude in the buffer, in dBFS (-100 for silence).
float getPeakDecibels(const juce::AudioBuffer<float>& buffer);

// How many samples of the buffer are NaN or infinite.
std::int64_t countNonFiniteSamples(const juce::AudioBuffer<float>& buffer);

// Seconds from inputEnd to the last sample whose magnitude lies within rangeDecibels of the output's peak:
// how long the output rings on once the input has ended.
double getTailSeconds(const juce::AudioBuffer<float>& output, int inputEnd, double sampleRate,
                      float rangeDecibels = 60.0f);
} // namespace zolt::hosting
