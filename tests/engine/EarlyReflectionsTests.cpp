/*
 * Tests the early-reflection stage through its build and process calls, with a stub late reverb in
 * place of the tail. Every build attaches the late reverb, sets the pattern type and room size,
 * and calls setFormat last, so the response is fixed by settings made before it. Impulse responses
 * are gathered block by block and checked for length, repeatability, onset delay, decay balance,
 * speaker routing, silent-block pausing and a late-reverb share of the wrong length. The last test
 * uses a RandomReverb to show its tail onset stretching the response to the late reverb's minimum
 * length.
 */
#include "engine/EarlyReflections.h"

#include "engine/RandomReverb.h"
#include "engine/ReflectionPatterns.h"
#include "engine/ReverbMeasurements.h"
#include "engine/ReverberationParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zolt::audio
{
namespace
{

namespace ids = reverb_parameters;
using measurements::channelSamples;
using measurements::energy;
using measurements::makeFormat;

// Every millisecond figure below is turned into samples at this rate; e.g. 3 ms at room scale 1 is
// 0.003 * 48000 = 144 samples.
constexpr double sampleRate = 48000.0;

// A late reverb with no onset of its own and a chosen minimum length; it can also answer with a share of the
// wrong length, as a late reverb whose format moved on under a running rebuild would.
class QuietLateReverb : public BaseLateReverb
{
public:
    // Returned unchanged, so a test can raise the response length above what a pattern and room
    // size give on their own.
    int getMinimumEarlyReflectionLength() const override { return minimumLength; }

    // Answers each noise IR with a silent buffer of the same channel count, so the reflections get
    // no onset from this reverb; with shortShare the length is halved by integer division, e.g.
    // 1001 samples give 500.
    std::vector<Signal32> getEarlyReflectionsIRs(const std::vector<Signal32>& noiseIRs) override
    {
        std::vector<Signal32> share;
        for (const auto& noise : noiseIRs)
            share.emplace_back(noise.getNumChannels(), noise.getNumSamples() / (shortShare ? 2 : 1), 0.0f);
        return share;
    }

    // Zero leaves the response length to the pattern and room size alone.
    int minimumLength = 0;
    bool shortShare = false;
};

// Holds one late reverb for every EarlyReflections a test builds; each build sets its format again
// before attaching it.
class EarlyReflectionsTest : public ::testing::Test
{
protected:
    // Builds reflections of a pattern and room size for the given formats (stereo by default).
    void build(EarlyReflections& reflections, int type, float roomSize, int numInputs = 2, int numOutputs = 2)
    {
        const AudioFormat input = makeFormat(sampleRate, numInputs);
        const AudioFormat output = makeFormat(sampleRate, numOutputs);
        // The late reverb gets the same formats before the reflections are attached and formatted,
        // so both sides match when the reflections' setFormat runs.
        lateReverb.setFormat(input, output);
        reflections.setLateReverb(&lateReverb);
        // The pattern index travels as a float parameter value; setting it before setFormat is
        // what makes the build use it.
        reflections.setParameterValue(ids::earlyReflectionsType, static_cast<float>(type), nullptr, false);
        reflections.setParameterValue(ids::roomSize, roomSize, nullptr, false);
        ASSERT_TRUE(reflections.setFormat(input, output));
    }

    // The response to a unit impulse on one input channel, in blocks of 500 samples.
    static Signal32 impulseResponse(EarlyReflections& reflections, int inputChannel, int numInputs = 2)
    {
        // One thousand samples past the response length, so its end is fully captured; e.g. 6635
        // samples give 7635, taken in 16 blocks with a last block of 135.
        const int length = reflections.getNumOfSamplesInIR() + 1000;
        const int numOutputs = reflections.getOutputFormat().getNumChannels();
        Signal32 response(numOutputs, length, 0.0f);
        for (int position = 0; position < length; position += 500)
        {
            const int n = std::min(500, length - position);
            Signal32 block(numInputs, n, 0.0f);
            // Only the first block carries the impulse; the rest are silence, so the response
            // crosses block boundaries through the reflections' own state.
            if (position == 0)
                block.getWritePointer(inputChannel)[0] = 1.0f;
            // false asks for normal processing; SilentBlocksLeaveTheConvolverWhereItWas shows what
            // true does.
            const Signal32 out = reflections.process(block, false);
            EXPECT_EQ(out.getNumSamples(), n);
            for (int c = 0; c < numOutputs; ++c)
                std::copy_n(out.getReadPointer(c), n, response.getWritePointer(c) + position);
        }
        return response;
    }

    QuietLateReverb lateReverb;
};

// Expected response length in samples at 48 kHz for a pattern index and a room size in percent.
struct LengthCase
{
    int type;
    float roomSize;
    int length;
};

class EarlyReflectionsLengthTest : public EarlyReflectionsTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(EarlyReflectionsLengthTest, ResponseLengthFollowsPatternAndRoomSize)
{
    EarlyReflections reflections;
    // With no build yet the response is empty.
    EXPECT_EQ(reflections.getNumOfSamplesInIR(), 0);
    build(reflections, GetParam().type, GetParam().roomSize);
    EXPECT_EQ(reflections.getNumOfSamplesInIR(), GetParam().length);
}

// Each of three patterns at room sizes 0, 40 and 100 %; lengths grow with room size but not in
// proportion, e.g. pattern 12 goes from 2045 to 16560 samples while the room scale goes from 1 to
// 5.
INSTANTIATE_TEST_SUITE_P(Patterns, EarlyReflectionsLengthTest,
                         ::testing::Values(LengthCase { 12, 0.0f, 2045 }, LengthCase { 12, 40.0f, 6635 },
                                           LengthCase { 12, 100.0f, 16560 }, LengthCase { 0, 0.0f, 2124 },
                                           LengthCase { 0, 40.0f, 7170 }, LengthCase { 0, 100.0f, 18540 },
                                           LengthCase { 5, 0.0f, 3140 }, LengthCase { 5, 40.0f, 13434 },
                                           LengthCase { 5, 100.0f, 41041 }));

// The late reverb's minimum only lengthens: 12000 replaces the 6635 of pattern 12 at 40 %, while
// pattern 5 at 100 % keeps its own 41041.
TEST_F(EarlyReflectionsTest, LateReverbSetsTheMinimumLength)
{
    lateReverb.minimumLength = 12000;
    EarlyReflections shortPattern;
    build(shortPattern, 12, 40.0f);
    EXPECT_EQ(shortPattern.getNumOfSamplesInIR(), 12000);

    EarlyReflections longPattern;
    build(longPattern, 5, 100.0f);
    EXPECT_EQ(longPattern.getNumOfSamplesInIR(), 41041);
}

// The engine keeps input history for the longest response: a build longer than the bound would make it grow
// on the audio thread.
TEST_F(EarlyReflectionsTest, LongestResponseLengthIsTheLongestBuildOfAnyPatternAndRoom)
{
    // Zero, a value inside the range of pattern lengths, and 60000, above every length in the
    // length cases.
    for (const int minimumLength : { 0, 12000, 60000 })
    {
        lateReverb.minimumLength = minimumLength;
        int longest = 0;
        for (int type = 0; type < numReflectionPatterns; ++type)
            for (const float roomSize : { 0.0f, 40.0f, 100.0f })
            {
                EarlyReflections reflections;
                build(reflections, type, roomSize);
                longest = std::max(longest, reflections.getNumOfSamplesInIR());
            }
        EarlyReflections reflections;
        // Asked of a fresh instance that was never formatted, so the bound comes only from the
        // sample rate and the minimum passed in.
        EXPECT_EQ(reflections.getLongestResponseLength(sampleRate, minimumLength), longest) << minimumLength;
    }
}

TEST_F(EarlyReflectionsTest, IdenticalSettingsGiveIdenticalResponses)
{
    EarlyReflections first;
    EarlyReflections second;
    EarlyReflections otherPattern;
    build(first, 2, 56.0f);
    build(second, 2, 56.0f);
    build(otherPattern, 3, 56.0f);

    const Signal32 a = impulseResponse(first, 0);
    const Signal32 b = impulseResponse(second, 0);
    const Signal32 c = impulseResponse(otherPattern, 0);
    // The energy check comes first so that the equality below cannot pass on two silent responses;
    // EXPECT_EQ on whole vectors asks for bit-identical samples.
    EXPECT_GT(energy(channelSamples(a, 0), 0, a.getNumSamples()), 0.0);
    EXPECT_EQ(channelSamples(a, 0), channelSamples(b, 0));
    EXPECT_EQ(channelSamples(a, 1), channelSamples(b, 1));
    EXPECT_NE(channelSamples(a, 0), channelSamples(c, 0));
}

TEST_F(EarlyReflectionsTest, RoomSizeScalesTheDelays)
{
    // "Wide (medium)" starts with a Hann burst at 3 ms (room scale 1) on the input's own side.
    for (const float roomSize : { 0.0f, 50.0f, 100.0f })
    {
        EarlyReflections reflections;
        build(reflections, 12, roomSize);
        const auto response = channelSamples(impulseResponse(reflections, 0), 0);
        // Room scale runs from 1 to 5 over 0 to 100 %; e.g. 50 % gives 3, so the burst starts at
        // 0.003 * 3 * 48000 = 432 samples and lasts 864.
        const float roomScale = roomSize / 100.0f * 4.0f + 1.0f;
        const int start = static_cast<int>(0.003 * roomScale * sampleRate);
        const int burstLength = static_cast<int>(0.006 * roomScale * sampleRate);

        float peak = 0.0f;
        for (const float x : response)
            peak = std::max(peak, std::abs(x));
        int first = 0;
        // First sample within 100 dB of the peak; a Hann burst rises from zero, so its first
        // samples can sit below that and the onset may show up to a quarter burst late.
        while (std::abs(response[static_cast<std::size_t>(first)]) < 1e-5f * peak)
            ++first;
        EXPECT_GE(first, start) << "room size " << roomSize;
        // e.g. at 50 % the first audible sample must fall in [432, 648).
        EXPECT_LT(first, start + burstLength / 4) << "room size " << roomSize;
    }
}

TEST_F(EarlyReflectionsTest, LongerReverbTimeKeepsTheLaterReflectionsLouder)
{
    // "Digital 2 (long)" spreads its reflections over 2.5 to 50 ms (room scale 2.6 at 40 %).
    const auto lateToEarly = [this](float reverbTime) {
        EarlyReflections reflections;
        // Set before build, so the setFormat inside build sees the reverb time.
        reflections.setParameterValue(ids::reverbTime, reverbTime, nullptr, false);
        build(reflections, 9, 40.0f);
        const auto response = channelSamples(impulseResponse(reflections, 0), 0);
        // Milliseconds to samples at room scale 2.6 (40 %); e.g. 27.5 ms gives 27.5 * 2.6 * 48 =
        // 3432 samples and 55 ms gives 6864.
        const auto at = [](double ms) { return static_cast<std::size_t>(ms * 2.6 * sampleRate / 1000.0); };
        // Energy of the later window over that of everything before it, in decibels; the 55 ms end
        // leaves room past the last reflection at 50 ms.
        return measurements::toDecibels(energy(response, at(27.5), at(55.0)) / energy(response, 0, at(27.5)));
    };
    // A 10 s reverb time must lift that ratio more than 6 dB above a 0.3 s one.
    EXPECT_GT(lateToEarly(10.0f), lateToEarly(0.3f) + 6.0);
}

TEST_F(EarlyReflectionsTest, LowFrequencyEffectsSpeakersGetNoReflections)
{
    EarlyReflections reflections;
    build(reflections, 0, 40.0f, 6, 6); // L, R, C, LFE, LS, RS

    // Input 3 is the LFE speaker: an impulse there must give exactly zero energy on every output,
    // not merely a small amount.
    const Signal32 fromLfe = impulseResponse(reflections, 3, 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(energy(channelSamples(fromLfe, c), 0, fromLfe.getNumSamples()), 0.0) << c;

    const Signal32 fromLeft = impulseResponse(reflections, 0, 6);
    EXPECT_EQ(energy(channelSamples(fromLeft, 3), 0, fromLeft.getNumSamples()), 0.0);
    EXPECT_GT(energy(channelSamples(fromLeft, 0), 0, fromLeft.getNumSamples()), 0.0);
    // A rear speaker hears the front input later (cross delay 9 ms at room scale 2.6).
    const auto rear = channelSamples(fromLeft, 4);
    // Half the scaled 9 ms cross delay, 0.009 * 2.6 * 0.5 * 48000 = 561 samples; the rear output
    // must be silent before this and sound after it.
    const auto delayed = static_cast<std::size_t>(0.009 * 2.6 * 0.5 * sampleRate);
    EXPECT_LT(energy(rear, 0, delayed), 1e-12);
    EXPECT_GT(energy(rear, delayed, rear.size()), 0.0);
}

TEST_F(EarlyReflectionsTest, SilentBlocksLeaveTheConvolverWhereItWas)
{
    // Two identical builds; only the second gets a silent-flagged block between its impulse block
    // and the rest.
    EarlyReflections reference;
    EarlyReflections paused;
    build(reference, 4, 30.0f);
    build(paused, 4, 30.0f);

    Signal32 impulse(2, 300, 0.0f);
    impulse.getWritePointer(0)[0] = 1.0f;
    const Signal32 silence(2, 300, 0.0f);

    std::vector<float> expected = channelSamples(reference.process(impulse, false), 0);
    std::vector<float> actual = channelSamples(paused.process(impulse, false), 0);
    // true gives an all-zero block of the same channel count, and the comparison below shows the
    // reflections' position does not advance, so the paused response resumes exactly where the
    // reference continues.
    const Signal32 muted = paused.process(silence, true);
    EXPECT_EQ(muted.getNumChannels(), 2);
    EXPECT_EQ(energy(channelSamples(muted, 0), 0, 300), 0.0);

    // 6000 further samples from each, compared sample by sample within 1e-6.
    for (int block = 0; block < 20; ++block)
    {
        const auto next = channelSamples(reference.process(silence, false), 0);
        expected.insert(expected.end(), next.begin(), next.end());
        const auto continued = channelSamples(paused.process(silence, false), 0);
        actual.insert(actual.end(), continued.begin(), continued.end());
    }
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], 1e-6f) << i;
}

TEST_F(EarlyReflectionsTest, LateReverbShareOfTheWrongShapeIsNotWrittenPast)
{
    // The stub now returns shares half the length of the noise IRs it gets; the build must still
    // reach its full length and the reflections must still sound.
    lateReverb.shortShare = true;
    EarlyReflections reflections;
    build(reflections, 5, 100.0f);
    EXPECT_EQ(reflections.getNumOfSamplesInIR(), 41041);
    // The reflections of "Mono plate" reach about 13500 samples at room size 100 %.
    EXPECT_GT(energy(channelSamples(impulseResponse(reflections, 0), 0), 7000, 13000), 0.0);
}

// With a real late reverb at its defaults the response length rises to 12000, past the 6635
// samples the default pattern gives alone.
TEST(EarlyReflectionsWithRandomReverb, ResponsesCarryTheTailOnset)
{
    RandomReverb lateReverb;
    // A fixed noise seed makes the tail onset repeatable.
    lateReverb.setNoiseSeed(1);
    const AudioFormat format = makeFormat(sampleRate, 2);
    ASSERT_TRUE(lateReverb.setFormat(format, format));

    EarlyReflections reflections;
    reflections.setLateReverb(&lateReverb);
    ASSERT_TRUE(reflections.setFormat(format, format));
    ASSERT_EQ(reflections.getNumOfSamplesInIR(), 12000);

    // "Wide (medium)" at room size 40 % ends near sample 6635; the tail onset carries on to 12000.
    Signal32 impulse(2, 12500, 0.0f);
    impulse.getWritePointer(0)[0] = 1.0f;
    // One block of 12500 covers the whole 12000-sample response plus 500 samples that must stay
    // silent.
    const auto response = channelSamples(reflections.process(impulse, false), 0);
    EXPECT_GT(energy(response, 8000, 11900), 0.0);
    EXPECT_LT(energy(response, 12000, 12500), 1e-10);
}

} // namespace
} // namespace zolt::audio
