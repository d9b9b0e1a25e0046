// The hosted plug-in given input that no real signal holds (another plug-in's fault, a damaged file): samples
// that are NaN, infinite or far beyond full scale. The output stays finite and the reverb goes on sounding.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <thread>

namespace zolt::testing
{
namespace
{
constexpr double rate = 48000.0;
constexpr int badAt = 9600;     // 0.2 s of noise before the bad samples
constexpr int burstLength = 300; // a burst of bad samples
constexpr int total = 19200;    // 0.4 s in all

float rms(const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            sum += double(buffer.getSample(c, i)) * double(buffer.getSample(c, i));
    return float(std::sqrt(sum / double(buffer.getNumChannels() * length)));
}

class HostedTamberlynBasicBadInput : public ::testing::Test
{
protected:
    // One instance per program, in real time as a host plays, with the program's early reflections built.
    juce::AudioPluginInstance& instanceFor(const juce::String& program)
    {
        auto& instance = instances[program];
        if (instance != nullptr)
            return *instance;
        juce::String error;
        instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, 512, error);
        EXPECT_NE(instance, nullptr) << error;
        instance->prepareToPlay(rate, 512);
        float value = 0.0f;
        auto* parameter = findParameter(*instance, "Program");
        EXPECT_TRUE(parameter != nullptr && getValueForText(*parameter, program, value)) << program;
        parameter->setValueNotifyingHost(value);
        // The program's settings reach the engine within 0.1 s of audio; its early reflections are then
        // built on the engine's worker and taken over at a later block.
        juce::AudioBuffer<float> silence(2, int(rate / 2));
        silence.clear();
        processInBlocks(*instance, silence, 512);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        processInBlocks(*instance, silence, 512);
        return *instance;
    }

    PrivateUserFolders folders;
    std::map<juce::String, std::unique_ptr<juce::AudioPluginInstance>> instances;
};

TEST_F(HostedTamberlynBasicBadInput, OutputStaysFiniteAndTheReverbSoundsOnAfterBadSamples)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float value;
        bool burst;
        bool bothChannels;
        int blockSize;
        const char* program;
    } cases[] = {
        { "NaN", nan, false, false, 1, "Plate" },       { "NaN", nan, false, true, 64, "Room" },
        { "NaN", nan, true, false, 512, "Hall" },       { "NaN", nan, true, true, 64, "Lush hall" },
        { "+inf", inf, false, false, 64, "Hall" },      { "+inf", inf, false, true, 512, "Lush hall" },
        { "+inf", inf, true, false, 1, "Room" },        { "+inf", inf, true, true, 512, "Plate" },
        { "-inf", -inf, false, false, 512, "Room" },    { "-inf", -inf, false, true, 1, "Hall" },
        { "-inf", -inf, true, false, 64, "Plate" },     { "-inf", -inf, true, true, 1, "Lush hall" },
        { "1e30", 1.0e30f, false, false, 512, "Lush hall" }, { "1e30", 1.0e30f, false, true, 64, "Plate" },
        { "1e30", 1.0e30f, true, false, 64, "Room" },   { "1e30", 1.0e30f, true, true, 1, "Hall" },
    };

    const auto noise = makeTestSignal(TestSignal::noise, 2, total, rate);
    for (const auto& c : cases)
    {
        const auto what = juce::String(c.what) + (c.burst ? " burst" : " sample") + (c.bothChannels ? ", both" : ", left")
                          + " channels, blocks of " + juce::String(c.blockSize) + ", " + c.program;
        auto& instance = instanceFor(c.program);

        auto input = noise;
        for (int i = badAt; i < badAt + (c.burst ? burstLength : 1); ++i)
            for (int channel = 0; channel < (c.bothChannels ? 2 : 1); ++channel)
                input.setSample(channel, i, c.value);
        instance.reset();
        const auto output = processInBlocks(instance, input, c.blockSize);

        // The same noise with silence for the bad samples, as the reverb should have heard it.
        auto clean = noise;
        for (int i = badAt; i < badAt + (c.burst ? burstLength : 1); ++i)
            for (int channel = 0; channel < (c.bothChannels ? 2 : 1); ++channel)
                clean.setSample(channel, i, 0.0f);
        instance.reset();
        const auto expected = processInBlocks(instance, clean, c.blockSize);

        ASSERT_TRUE(isFinite(output)) << what;
        // The first block after the bad samples, or 1024 samples of blocks, and the end of the run.
        const int badEnd = badAt + (c.burst ? burstLength : 1);
        const int next = (badEnd + c.blockSize - 1) / c.blockSize * c.blockSize;
        const int window = std::max(c.blockSize, 1024);
        for (const int start : { next, total - 4800 })
        {
            const float level = rms(output, start, std::min(window, total - start));
            const float expectedLevel = rms(expected, start, std::min(window, total - start));
            EXPECT_GT(level, 0.5f * expectedLevel) << what << ", from sample " << start;
            // What is not finite enters as silence; a finite sample far beyond full scale is heard, limited.
            if (!std::isfinite(c.value))
            {
                EXPECT_LT(level, 2.0f * expectedLevel) << what << ", from sample " << start;
            }
        }
    }
}

// What is not finite reaches the reverb as silence: offline, where the reverb's noise and rebuilds are the same
// in every run, the output is the one of the same input with zeros in its place.
TEST_F(HostedTamberlynBasicBadInput, OfflineNonFiniteSamplesSoundExactlyAsSilence)
{
    juce::String error;
    auto instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, 256, error);
    ASSERT_NE(instance, nullptr) << error;
    instance->setNonRealtime(true);
    instance->prepareToPlay(rate, 256);
    // The settings of the first blocks reach the engine once; from then on a reset starts every run alike.
    processInBlocks(*instance, makeTestSignal(TestSignal::noise, 2, int(rate), rate), 256);

    const auto noise = makeTestSignal(TestSignal::noise, 2, 8192, rate);
    auto clean = noise;
    auto bad = noise;
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    for (int i = 1000; i < 1300; ++i)
    {
        clean.setSample(i % 2, i, 0.0f);
        bad.setSample(i % 2, i, values[i % 3]);
    }
    instance->reset();
    const auto expected = processInBlocks(*instance, clean, 256);
    instance->reset();
    const auto output = processInBlocks(*instance, bad, 256);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ(output.getSample(channel, i), expected.getSample(channel, i)) << channel << ", " << i;
}

// The bad samples are dealt with on the host's audio thread without a heap call.
TEST_F(HostedTamberlynBasicBadInput, BadSamplesMakeNoHeapCall)
{
    auto& instance = instanceFor("Hall");
    instance.reset();
    const auto noise = makeTestSignal(TestSignal::noise, 2, 512, rate);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;

    AllocationCounter allocations;
    ASSERT_TRUE(allocations.countOnlyFrom(juce::File(ZOLT_TAMBERLYN_BASIC_MODULE).getFileName().toStdString()));
    int calls = 0;
    for (int block = 0; block < 200; ++block, ++calls)
    {
        buffer.makeCopyOf(noise, true);
        if (block % 3 == 0)
            buffer.setSample(block % 2, block % 512, block % 6 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f);
        const AllocationCounter::Scope counting(allocations);
        instance.processBlock(buffer, midi);
    }
    EXPECT_EQ(allocations.getHeapCalls(), 0) << calls << " calls: " << allocations.describe();
}
} // namespace
} // namespace zolt::testing
