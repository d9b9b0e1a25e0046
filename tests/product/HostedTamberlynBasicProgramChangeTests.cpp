// Program changes as a DAW makes them while audio runs: the host plays, so JUCE's VST 3 hosting delivers each
// change inside the next process call, and the plug-in takes it on the audio thread. Whatever a change swaps
// in the reverb must not click, whenever the early reflections the new program needs come from the engine's
// update worker.

#include "plugin/HostedPlugIn.h"
#include "plugin/ManagedTestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace zolt::testing
{
namespace
{
constexpr double rate = 48000.0;

enum class Tone
{
    sine,    // 440 Hz
    twoTone, // 440 Hz and 1 kHz
};

struct SwitchCase
{
    int blockSize;
    Tone tone;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << "block " << c.blockSize << (c.tone == Tone::sine ? ", sine" : ", two tones");
}

// The largest step from one output sample to the next since the last reading.
class StepMeter
{
public:
    float read()
    {
        const float largest = largestStep;
        largestStep = 0.0f;
        return largest;
    }

    void add(const juce::AudioBuffer<float>& block)
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < block.getNumSamples(); ++k)
            {
                const float sample = block.getSample(c, k);
                largestStep = std::max(largestStep, std::fabs(sample - last[c]));
                last[c] = sample;
            }
    }

private:
    float last[2] = { 0.0f, 0.0f };
    float largestStep = 0.0f;
};

class HostedProgramSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

// Every ordered pair of programs once, as one walk: 0 1 2 3 0 2 1 3 2 0 3 1 0.
constexpr int programWalk[] = { 0, 1, 2, 3, 0, 2, 1, 3, 2, 0, 3, 1, 0 };
const char* const programNames[] = { "Plate", "Room", "Hall", "Lush hall" };

// At Mix 100, on a steady tone: the output moves no faster in the half second after a switch than twice what
// it does in steady state before the switch or once the new program has settled. A click is far larger; the
// mixture of both programs' reverb during a crossfade is not.
TEST_P(HostedProgramSwitch, NoOrderedPairOfProgramsClicks)
{
    const auto [n, tone] = GetParam();
    const PrivateUserFolders folders;
    juce::String error;
    auto instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), rate, n, error);
    ASSERT_NE(instance, nullptr) << error;
    PlayingTransport transport(rate);
    instance->setPlayHead(&transport);
    instance->prepareToPlay(rate, n);
    auto* program = findParameter(*instance, "Program");
    auto* mix = findParameter(*instance, "Mix");
    ASSERT_TRUE(program != nullptr && mix != nullptr);
    mix->setValueNotifyingHost(1.0f);
    program->setValueNotifyingHost(float(programWalk[0]) / 3.0f);

    StepMeter meter;
    long long position = 0;
    juce::AudioBuffer<float> buffer(2, n);
    juce::MidiBuffer midi;
    const auto run = [&](double seconds) {
        for (int b = 0; b < int(seconds * rate) / n; ++b)
        {
            for (int k = 0; k < n; ++k, ++position)
            {
                const double t = double(position) / rate;
                double x = 0.25 * std::sin(2.0 * M_PI * 440.0 * t);
                if (tone == Tone::twoTone)
                    x = 0.125 * std::sin(2.0 * M_PI * 440.0 * t) + 0.125 * std::sin(2.0 * M_PI * 1000.0 * t);
                buffer.setSample(0, k, float(x));
                buffer.setSample(1, k, float(x));
            }
            transport.advance(n);
            instance->processBlock(buffer, midi);
            meter.add(buffer);
        }
        return meter.read();
    };

    run(1.5);
    float steady = run(0.5);
    for (size_t s = 1; s < std::size(programWalk); ++s)
    {
        const int from = programWalk[s - 1], to = programWalk[s];
        program->setValueNotifyingHost(float(to) / 3.0f);
        const float afterSwitch = run(0.5);
        run(1.0);
        const float settled = run(0.5);
        EXPECT_LE(afterSwitch, 2.0f * std::max(steady, settled))
            << programNames[from] << " to " << programNames[to] << ": steps " << steady << ", " << afterSwitch
            << ", " << settled;
        steady = settled;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, HostedProgramSwitch,
                         ::testing::Values(SwitchCase{ 32, Tone::sine }, SwitchCase{ 32, Tone::twoTone },
                                           SwitchCase{ 64, Tone::sine }, SwitchCase{ 64, Tone::twoTone },
                                           SwitchCase{ 256, Tone::sine }, SwitchCase{ 256, Tone::twoTone },
                                           SwitchCase{ 1024, Tone::sine }, SwitchCase{ 1024, Tone::twoTone }),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             return std::to_string(info.param.blockSize)
                                    + (info.param.tone == Tone::sine ? "Sine" : "TwoTones");
                         });
} // namespace
} // namespace zolt::testing
