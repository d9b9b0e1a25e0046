// The basic processor on real audio: the mix law heard at the output and the decay of each program.

#include "engine/ReverbMeasurements.h"
#include "engine/ReverberationParameterIds.h"
#include "processing/BaseAudioWriter.h"
#include "product/TamberlynBasicProcessor.h"
#include "product/TamberlynProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

namespace zolt::audio
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Channels = std::vector<std::vector<float>>;

class BasicProcessorAudio : public ::testing::Test
{
protected:
    void setMix(float value) { basic.setParameterValue(TamberlynBasicProcessor::mixParameterId, value, nullptr, true); }
    void setProgram(int value)
    {
        basic.setParameterValue(TamberlynBasicProcessor::programParameterId, static_cast<float>(value), nullptr, true);
    }

    void prepare()
    {
        const AudioFormat format = measurements::makeFormat(sampleRate, 2);
        ASSERT_TRUE(basic.setFormat(format, format));
        generatorAfterFormat = basic.getInnerProcessor().getEarlyReflections();
    }

    // Runs silence until the settings are in the signal path, so that nothing changes under the measured
    // sound: past the first state updates, and until the early reflections that the loaded program asks the
    // update worker to rebuild have been taken over.
    void settle()
    {
        auto& inner = basic.getInnerProcessor();
        const Signal32 silence(2, blockSize, 0.0f);
        for (int k = 0; k < 30; ++k) // 0.32 s: the first state update and the rebuild it starts
            basic.process(silence, false);

        // Not a timing: the limit only keeps a broken worker from hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((inner.isRebuildPending() || inner.getEarlyReflections() == generatorAfterFormat)
               && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            basic.process(silence, false);
        }
    }

    Channels render(const Channels& input)
    {
        const int length = static_cast<int>(input.front().size());
        Channels output(input.size());
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min(blockSize, length - start);
            Signal32 block(static_cast<int>(input.size()), n, 0.0f);
            for (size_t c = 0; c < input.size(); ++c)
                std::copy_n(input[c].begin() + start, n, block.getWritePointer(static_cast<int>(c)));

            const Signal32 result = basic.process(block, false);
            EXPECT_EQ(result.getNumSamples(), n);
            for (size_t c = 0; c < output.size(); ++c)
                output[c].insert(output[c].end(), result.getReadPointer(static_cast<int>(c)),
                                 result.getReadPointer(static_cast<int>(c)) + n);
        }
        return output;
    }

    static Channels noise(int length, unsigned seed)
    {
        std::mt19937 random(seed);
        std::normal_distribution<float> gaussian(0.0f, 0.1f);
        Channels x(2, std::vector<float>(static_cast<size_t>(length)));
        for (auto& channel : x)
            for (auto& sample : channel)
                sample = gaussian(random);
        return x;
    }

    static Channels impulse(int length, int position)
    {
        Channels x(2, std::vector<float>(static_cast<size_t>(length), 0.0f));
        x[0][static_cast<size_t>(position)] = 1.0f;
        x[1][static_cast<size_t>(position)] = 1.0f;
        return x;
    }

    TamberlynBasicProcessor basic;
    std::shared_ptr<EarlyReflections> generatorAfterFormat;
};

TEST_F(BasicProcessorAudio, MixZeroGivesTheInputBack)
{
    setMix(0.0f);
    prepare();
    settle();

    const Channels input = noise(static_cast<int>(sampleRate / 2), 1);
    const Channels output = render(input);
    for (size_t c = 0; c < input.size(); ++c)
        for (size_t k = 0; k < input[c].size(); ++k)
            ASSERT_NEAR(output[c][k], input[c][k], 1e-6f) << "channel " << c << " sample " << k;
}

// The direct sound is the dry path alone: an impulse comes out at once with the dry gain of the law, the
// reverb adds next to nothing at that sample (it starts later and far lower).
TEST_F(BasicProcessorAudio, TheDryGainOfTheMixReachesTheOutput)
{
    const struct
    {
        float mix, direct;
    } rows[] = { { 100.0f, 0.0f }, { 75.0f, 0.5f }, { 50.0f, 0.70711f }, { 25.0f, 0.86603f } };

    prepare();
    settle();
    for (const auto& row : rows)
    {
        // Reset takes the new gains at once and clears the tail of the previous impulse.
        setMix(row.mix);
        basic.reset();

        const int onset = 100;
        const Channels output = render(impulse(4 * blockSize, onset));
        for (const auto& channel : output)
            EXPECT_NEAR(channel[onset], row.direct, 1e-3f) << "mix " << row.mix;
    }
}

class RecordingWriter : public BaseAudioWriter
{
public:
    void write(const Signal32& block) override
    {
        blocks.emplace_back(block.getReadPointer(0), block.getReadPointer(0) + block.getNumSamples());
    }

    std::vector<std::vector<float>> blocks; // channel 0 of each block
};

TEST_F(BasicProcessorAudio, LevelWritersGetEveryOutputBlockUntilRemoved)
{
    prepare();
    RecordingWriter writer;
    basic.addLevelAnalyzerOutput(&writer);

    const Channels output = render(noise(3 * blockSize, 2));
    ASSERT_EQ(writer.blocks.size(), 3u);
    for (size_t b = 0; b < writer.blocks.size(); ++b)
        EXPECT_TRUE(std::equal(writer.blocks[b].begin(), writer.blocks[b].end(), output[0].begin() + b * blockSize))
            << "block " << b;

    basic.removeLevelAnalyzerOutput(&writer);
    render(noise(blockSize, 3));
    EXPECT_EQ(writer.blocks.size(), 3u);
}

// At the lowest rate served every program (and the other late reverb) rings and dies away; below it the
// processor refuses the format and stays silent.
TEST(BasicProcessorRates, TheLowestRateServedSoundsForEveryProgram)
{
    const double rate = Reverberation::minimumSampleRate;
    for (int setting = 0; setting < 5; ++setting)
    {
        TamberlynBasicProcessor basic;
        basic.setParameterValue(TamberlynBasicProcessor::programParameterId, float(setting % 4), nullptr, true);
        if (setting == 4)
            basic.getInnerProcessor().setParameterValue(reverb_parameters::algorithm, 1.0f, nullptr, true);
        const AudioFormat format = measurements::makeFormat(rate, 2);
        ASSERT_TRUE(basic.setFormat(format, format));
        basic.reset();

        // An impulse once the settings are in, then 8 s: the last half second lies 40 dB below the peak.
        float peak = 0.0f, end = 0.0f;
        const int n = 80;
        const int impulseBlock = static_cast<int>(0.5 * rate) / n;
        const int blocks = static_cast<int>(8.5 * rate) / n;
        for (int b = 0; b < blocks; ++b)
        {
            Signal32 x(2, n, 0.0f);
            if (b == impulseBlock)
                x.getWritePointer(0)[0] = x.getWritePointer(1)[0] = 1.0f;
            const Signal32 y = basic.process(x, false);
            float& level = b >= blocks - static_cast<int>(0.5 * rate) / n ? end : peak;
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < n; ++k)
                {
                    const float v = y.getReadPointer(c)[k];
                    ASSERT_TRUE(std::isfinite(v)) << "setting " << setting;
                    level = std::max(level, std::fabs(v));
                }
        }
        EXPECT_GT(peak, 1e-3f) << "setting " << setting;
        EXPECT_LT(end, peak * 0.01f) << "setting " << setting;

        const AudioFormat tooLow = measurements::makeFormat(rate - 1.0, 2);
        EXPECT_FALSE(basic.setFormat(tooLow, tooLow)) << "setting " << setting;
    }
}

// The largest step from one output sample to the next, over everything processed since the last reading.
class StepMeter
{
public:
    float read()
    {
        const float largest = largestStep;
        largestStep = 0.0f;
        return largest;
    }

    void add(const Signal32& y)
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < y.getNumSamples(); ++k)
            {
                const float sample = y.getReadPointer(c)[k];
                largestStep = std::max(largestStep, std::fabs(sample - last[c]));
                last[c] = sample;
            }
    }

private:
    float last[2] = { 0.0f, 0.0f };
    float largestStep = 0.0f;
};

// Whatever a program switch changes (early reflections, dispersion, decay) is crossfaded: on a steady two-tone
// signal the output moves no faster around the switch than before it or once the new program settled (the
// mixture of both programs' reverb in between has somewhat larger peaks; a click has far larger ones).
TEST(BasicProcessorProgramSwitch, NoOrderedPairOfProgramsClicks)
{
    for (int n : { 64, 256 })
        for (int from = 0; from < 4; ++from)
            for (int to = 0; to < 4; ++to)
            {
                if (from == to)
                    continue;
                TamberlynBasicProcessor basic;
                basic.setParameterValue(TamberlynBasicProcessor::programParameterId, float(from), nullptr, true);
                basic.setNonRealtime(true); // the same noise and the same rebuild timing in every run
                const AudioFormat format = measurements::makeFormat(sampleRate, 2);
                ASSERT_TRUE(basic.setFormat(format, format));
                basic.reset();

                StepMeter meter;
                long position = 0;
                const auto run = [&](double seconds) {
                    for (int b = 0; b < static_cast<int>(seconds * sampleRate) / n; ++b, position += n)
                    {
                        Signal32 x(2, n);
                        for (int k = 0; k < n; ++k)
                        {
                            const double t = double(position + k) / sampleRate;
                            x.getWritePointer(0)[k] = x.getWritePointer(1)[k] =
                                float(0.125 * std::sin(2.0 * M_PI * 440.0 * t) + 0.125 * std::sin(2.0 * M_PI * 1000.0 * t));
                        }
                        meter.add(basic.process(x, false));
                    }
                    return meter.read();
                };

                run(1.5);
                const float before = run(0.5);
                basic.setParameterValue(TamberlynBasicProcessor::programParameterId, float(to), nullptr, true);
                // The change lands within 0.1 s; its swap lasts a fixed fraction of a second from there.
                const float afterSwitch = run(0.5);
                run(1.0);
                const float settled = run(0.5);
                EXPECT_LT(afterSwitch, 2.0f * std::max(before, settled))
                    << "program " << from << " to " << to << ", blocks of " << n << ": steps " << before << ", "
                    << afterSwitch << ", " << settled;
            }
}

struct DecayCase
{
    const char* name;
    int program;
    double reverbTime;
    // The program's decay shaping at 500 Hz, as a factor of the reverb time (its decay bands' time curve).
    // Lush hall's decay peak (171 % at 1568 Hz, 3.1 octaves wide) reaches down to 500 Hz and lengthens the
    // decay there by nearly half; the other programs' bands leave it within 5 %.
    double shapingAt500Hz;
};

void PrintTo(const DecayCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramDecay : public BasicProcessorAudio, public ::testing::WithParamInterface<DecayCase>
{
};

INSTANTIATE_TEST_SUITE_P(Programs, ProgramDecay,
                         ::testing::Values(DecayCase{ "Plate", 0, 1.7, 0.958 }, DecayCase{ "Room", 1, 0.8, 0.988 },
                                           DecayCase{ "Hall", 2, 2.4, 1.022 },
                                           DecayCase{ "LushHall", 3, 2.7, 1.455 }),
                         [](const auto& info) { return std::string(info.param.name); });

// T30 in the octave around 500 Hz, from the Schroeder integral of the impulse response.
TEST_P(ProgramDecay, TailDecaysWithTheProgramsReverbTime)
{
    const auto& p = GetParam();
    setProgram(p.program);
    setMix(100.0f);
    prepare();
    settle();

    const int onset = 100;
    // Long enough to reach -90 dB, so that cutting the tail does not bend the integral above -35 dB.
    const int length = onset + static_cast<int>((1.5 * p.reverbTime * p.shapingAt500Hz + 0.3) * sampleRate);
    const Channels output = render(impulse(length, onset));

    const double expected = p.reverbTime * p.shapingAt500Hz;
    for (const auto& channel : output)
    {
        const std::vector<float> tail(channel.begin() + onset, channel.end());
        const double t30 = measurements::measureT30(measurements::band(tail, sampleRate, 500.0), sampleRate);
        EXPECT_NEAR(t30, expected, 0.15 * expected);
    }
}
} // namespace
} // namespace zolt::audio
