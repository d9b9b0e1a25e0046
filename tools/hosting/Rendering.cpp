/*
 * Makes repeatable test signals, runs a buffer through a prepared processor block by block, and
 * measures the result. render copies input into a block of the instance's channel count, processes
 * it with an empty MIDI buffer and collects the output, timing the process's CPU use around the
 * loop. The measuring functions then read that output: where the signal ends, its peak, how many
 * samples are not finite and how long it rings past the input.
 */
#include "tools/hosting/Rendering.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

namespace zolt::hosting
{
namespace
{
double processCpuSeconds()
{
    timespec time{};
    // This clock counts the CPU time of every thread of the process, not wall time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1.0e-9;
}
} // namespace

bool parseTestSignal(const juce::String& text, TestSignal& signal)
{
    // Names are compared ignoring case, so "Sine" gives TestSignal::sine.
    const std::pair<const char*, TestSignal> names[] = { { "burst", TestSignal::burst },
                                                         { "impulse", TestSignal::impulse },
                                                         { "noise", TestSignal::noise },
                                                         { "sine", TestSignal::sine } };
    for (const auto& [name, kind] : names)
        if (text.equalsIgnoreCase(name))
        {
            signal = kind;
            return true;
        }
    return false;
}

juce::AudioBuffer<float> makeTestSignal(TestSignal signal, int channels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    buffer.clear();
    // No channels or no samples returns the cleared, possibly empty buffer.
    if (channels <= 0 || numSamples <= 0)
        return buffer;

    // A fixed seed gives the same noise in every run.
    std::mt19937 random(2024); // the same signal in every run
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // 20·log10(0.25) is about -12.04 dB.
    const float quarter = 0.25f; // -12 dBFS

    auto* samples = buffer.getWritePointer(0);
    switch (signal)
    {
    case TestSignal::impulse:
        samples[0] = 1.0f;
        break;
    case TestSignal::burst:
    {
        // 50 ms capped at the buffer's length: at 48 kHz, 2400 samples, whose envelope falls to
        // exp(-5), about 0.0067, times 0.5 at its end.
        const int length = std::min(numSamples, static_cast<int>(0.05 * sampleRate));
        for (int i = 0; i < length; ++i)
            samples[i] = 0.5f * noise(random) * std::exp(-5.0f * static_cast<float>(i) / static_cast<float>(length));
        break;
    }
    case TestSignal::noise:
        for (int i = 0; i < numSamples; ++i)
            samples[i] = quarter * noise(random);
        break;
    case TestSignal::sine:
        for (int i = 0; i < numSamples; ++i)
            samples[i] = quarter * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate));
        break;
    }
    // Only channel 0 is generated, and the others are copies of it.
    for (int c = 1; c < channels; ++c)
        buffer.copyFrom(c, 0, buffer, 0, 0, numSamples);
    return buffer;
}

RenderResult render(juce::AudioProcessor& instance, const juce::AudioBuffer<float>& input, int tailSamples,
                    int blockSize)
{
    // The larger channel count, so the block has room for both the input and the output sides.
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    // A negative tail counts as none.
    const int total = input.getNumSamples() + std::max(tailSamples, 0);
    blockSize = std::max(blockSize, 1);

    RenderResult result;
    result.output.setSize(channels, total);
    result.output.clear();
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;

    const double start = processCpuSeconds();
    for (int position = 0; position < total; position += blockSize)
    {
        const int size = std::min(blockSize, total - position);
        // The last block may be shorter: total 1000 with blockSize 256 gives 232; avoiding
        // reallocation keeps the block's memory.
        block.setSize(channels, size, false, false, true);
        block.clear();
        // With input 1000 samples, position 768 and size 256, 232 samples come from input; from
        // position 1024 on, none, so the tail is silence.
        const int fromInput = std::clamp(input.getNumSamples() - position, 0, size);
        if (input.getNumChannels() > 0)
            for (int c = 0; c < channels && fromInput > 0; ++c)
                block.copyFrom(c, 0, input, c % input.getNumChannels(), position, fromInput);

        instance.processBlock(block, midi);

        for (int c = 0; c < channels; ++c)
            result.output.copyFrom(c, position, block, c, 0, size);
    }
    result.cpuSeconds = processCpuSeconds() - start;
    // Uses the instance's sample rate, with 1 as a floor against a zero rate.
    result.audioSeconds = total / std::max(instance.getSampleRate(), 1.0);
    return result;
}

int getSignalEnd(const juce::AudioBuffer<float>& buffer)
{
    int end = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer(c);
        // Each channel is only searched above the end found so far, so the result is the largest
        // end over all channels.
        for (int i = buffer.getNumSamples(); i > end; --i)
            if (samples[i - 1] != 0.0f)
            {
                end = i;
                break;
            }
    }
    return end;
}

float getPeakDecibels(const juce::AudioBuffer<float>& buffer)
{
    return juce::Decibels::gainToDecibels(buffer.getMagnitude(0, buffer.getNumSamples()), -100.0f);
}

std::int64_t countNonFiniteSamples(const juce::AudioBuffer<float>& buffer)
{
    std::int64_t count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer(c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            count += std::isfinite(samples[i]) ? 0 : 1;
    }
    return count;
}

double getTailSeconds(const juce::AudioBuffer<float>& output, int inputEnd, double sampleRate, float rangeDecibels)
{
    // The peak of the whole output times 10^(-range/20): 60 dB gives a threshold of peak/1000.
    const float threshold =
        output.getMagnitude(0, output.getNumSamples()) * juce::Decibels::decibelsToGain(-rangeDecibels);
    int last = inputEnd;
    for (int c = 0; c < output.getNumChannels(); ++c)
    {
        const auto* samples = output.getReadPointer(c);
        // Only samples after the furthest point found so far are searched, so nothing above the
        // threshold past inputEnd gives 0.
        for (int i = output.getNumSamples() - 1; i > last; --i)
            if (std::abs(samples[i]) > threshold)
            {
                last = i;
                break;
            }
    }
    // At 48 kHz, inputEnd 48000 and last 96000 give 1 second.
    return (last - inputEnd) / sampleRate;
}
} // namespace zolt::hosting
