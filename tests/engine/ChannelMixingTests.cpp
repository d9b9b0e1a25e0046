#include "engine/ChannelMixing.h"
#include "engine/Crossfade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zolt::audio;

namespace
{
using Ids = std::vector<SpeakerId>;

AudioFormat makeFormat(const Ids& ids, double sampleRate = 48000.0)
{
    AudioFormat format;
    format.speakerIds = ids;
    format.updateSpeakerDescriptions();
    format.sampleRate = sampleRate;
    return format;
}

// One sample per channel, channel c holding values[c].
Signal32 frame(const std::vector<float>& values)
{
    Signal32 x(int(values.size()), 1);
    for (std::size_t c = 0; c < values.size(); ++c)
        x.getWritePointer(int(c))[0] = values[c];
    return x;
}

std::vector<float> firstSamples(const Signal32& x)
{
    std::vector<float> values;
    for (int c = 0; c < x.getNumChannels(); ++c)
        values.push_back(x.getReadPointer(c)[0]);
    return values;
}

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << ", entry " << i;
}

const SpeakerId L = SpeakerId::L, R = SpeakerId::R, C = SpeakerId::C, M = SpeakerId::M, LFE = SpeakerId::LFE,
                LS = SpeakerId::LS, RS = SpeakerId::RS;
} // namespace

TEST(ChannelMixingTest, SameLayoutAndRatePassesTheInputStorageThrough)
{
    const Signal32 input(2, 64, 0.5f);
    Signal32 buffer;
    const Signal32 output = convertChannelFormat(input, makeFormat({ L, R }), makeFormat({ L, R }), buffer);
    EXPECT_EQ(output.getData(), input.getData());

    // Another rate is another format: the samples are mapped, not shared.
    const Signal32 mapped = convertChannelFormat(input, makeFormat({ L, R }, 44100.0), makeFormat({ L, R }), buffer);
    EXPECT_NE(mapped.getData(), input.getData());
    EXPECT_EQ(firstSamples(mapped), (std::vector<float>{ 0.5f, 0.5f }));
}

TEST(ChannelMixingTest, ConvertsBetweenLayouts)
{
    struct Case
    {
        Ids inputs;
        Ids outputs;
        std::vector<float> input;
        std::vector<float> expected;
    };
    // Inputs L = 1, R = 2, C = 4 where present; left-right positions L -1, R +1, C and M 0, LS -1, RS +1.
    const Case cases[] = {
        { { M }, { L, R }, { 3 }, { 3, 3 } },
        { { M }, { L, R, C, LFE, LS, RS }, { 3 }, { 3, 3, 3, 0, 3, 3 } },
        { { L, R }, { M }, { 1, 2 }, { 1.5f } },
        { { L, R }, { L, R, C, LFE, LS, RS }, { 1, 2 }, { 1, 2, 1.5f, 0, 1, 2 } },
        { { R, L }, { L, R }, { 2, 1 }, { 1, 2 } },
        { { L, R, C }, { L, R }, { 1, 2, 4 }, { 1, 2 } },
        { { L, R, C }, { M }, { 1, 2, 4 }, { 4 } },
        { { L, LS }, { L, R, C, LFE, LS, RS }, { 1, 5 }, { 1, 0, 0, 0, 5, 0 } },
        { { L, R, LS, RS }, { L, R }, { 1, 2, 5, 6 }, { 1, 2 } },
    };
    for (const Case& c : cases)
    {
        Signal32 buffer;
        const Signal32 output = convertChannelFormat(frame(c.input), makeFormat(c.inputs), makeFormat(c.outputs), buffer);
        expectNear(firstSamples(output), c.expected,
                   std::to_string(c.inputs.size()) + " to " + std::to_string(c.outputs.size()) + " speakers");
    }
}

TEST(ChannelMixingTest, StereoSpreadNarrowsFullRangeChannelsTowardsTheMid)
{
    const float half = std::sqrt(0.5f);
    struct Case
    {
        Ids speakers;
        std::vector<float> input;
        float s;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { { L, R }, { 1, 0 }, 0.5f, { 0.5f * half + 0.5f, 0.5f * half } },
        { { L, R }, { 1, 3 }, 0.0f, { 4 * half, 4 * half } },
        { { L, R }, { 1, 3 }, 1.0f, { 1, 3 } },
        { { M }, { 2 }, 0.0f, { 2 } },
        // 5.1: the LFE channel neither feeds the mid nor changes; the mid is scaled by sqrt(1 / 6).
        { { L, R, C, LFE, LS, RS }, { 1, 1, 1, 9, 1, 1 }, 0.0f,
          { 5 / std::sqrt(6.0f), 5 / std::sqrt(6.0f), 5 / std::sqrt(6.0f), 9, 5 / std::sqrt(6.0f), 5 / std::sqrt(6.0f) } },
    };
    for (const Case& c : cases)
    {
        const Signal32 x = frame(c.input);
        Signal32 result;
        applyStereoSpread(x, c.s, makeFormat(c.speakers), result);
        expectNear(firstSamples(result), c.expected, "spread " + std::to_string(c.s));
        EXPECT_EQ(firstSamples(x), c.input) << "the input is left alone";

        // In place on a buffer that nobody else holds gives the same.
        Signal32 inPlace = frame(c.input);
        applyStereoSpread(inPlace, c.s, makeFormat(c.speakers), inPlace);
        expectNear(firstSamples(inPlace), c.expected, "in place");
    }
}

TEST(ChannelMixingTest, ChangedGainsRampOverExactlyOneBlock)
{
    const Signal32 x(2, 4, 1.0f);
    Signal32 result;
    applySmoothScaling({ 0.0f, 1.0f }, { 1.0f, 1.0f }, x, result);
    const float* ramp = result.getReadPointer(0);
    EXPECT_NEAR(ramp[0], 1.0f, 1e-6f);
    EXPECT_NEAR(ramp[1], 0.8536f, 1e-4f);
    EXPECT_NEAR(ramp[2], 0.5f, 1e-6f);
    EXPECT_NEAR(ramp[3], 0.1464f, 1e-4f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(result.getReadPointer(1)[k], 1.0f);

    // The next block starts from the target: a plain gain.
    applySmoothScaling({ 0.0f, 1.0f }, { 0.0f, 1.0f }, x, result);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(result.getReadPointer(0)[k], 0.0f);

    // Previous gains of another length (a new output layout) give the target at once.
    applySmoothScaling({ 0.5f, 0.25f }, { 1.0f }, x, result);
    EXPECT_EQ(firstSamples(result), (std::vector<float>{ 0.5f, 0.25f }));
}

TEST(ChannelMixingTest, AccumulatedScalingAddsToTheResult)
{
    Signal32 result(2, 3, 1.0f);
    applySmoothScaling({ 2.0f, 3.0f }, { 2.0f, 3.0f }, Signal32(2, 3, 0.5f), result, true);
    EXPECT_EQ(firstSamples(result), (std::vector<float>{ 2.0f, 2.5f }));

    // Missing gains count as silence.
    applySmoothScaling({ 1.0f }, { 1.0f }, Signal32(2, 3, 0.5f), result, true);
    EXPECT_EQ(firstSamples(result), (std::vector<float>{ 2.5f, 2.5f }));
}

// A swap sounds the same whatever the blocks it is cut into: the outgoing source alone for the settling time,
// then the raised-cosine crossfade (fade-out + fade-in = 1, every sample on the line between the two), then
// the incoming source alone, and it is over once the last sample of the crossfade has passed.
TEST(ChannelMixingTest, ASwapLastsItsTimeWhateverTheBlocks)
{
    constexpr int settling = 100, fade = 60;
    for (const int n : { 1, 7, 64, 100, 1000 })
    {
        Crossfade swap;
        swap.start(settling, fade);
        int position = 0;
        for (bool over = false; !over;)
        {
            ASSERT_LT(position, settling + fade) << "blocks of " << n;
            Signal32 result;
            swap.apply(Signal32(2, n, 1.0f), Signal32(2, n, 3.0f), result);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < n; ++k)
                {
                    const int t = position + k - settling;
                    const float fadeIn = t < 0 ? 0.0f : t >= fade ? 1.0f : rampShape(t, fade);
                    ASSERT_NEAR(result.getReadPointer(c)[k], 1.0f + 2.0f * fadeIn, 1e-5f) << "blocks of " << n;
                }
            position += n;
            over = swap.advance(n);
            EXPECT_EQ(over, position >= settling + fade) << "blocks of " << n;
            EXPECT_EQ(swap.isActive(), ! over) << "blocks of " << n;
        }
    }
    EXPECT_EQ(rampShape(0, 1), 0.0f);
}
