/*
 * Tests Panning, which turns a level, x/y/z pan and x/y/z divergence into one gain per speaker of
 * the format given to setFormat. Helpers build a format from speaker ids alone and use a fresh
 * Panning for each call, so no state carries between cases. The cases check worked gains, level
 * scaling, the low-frequency speaker, per-axis speaker coordinates, spacing, empty formats and
 * format changes.
 */
#include "engine/Panning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zolt::audio;

namespace {

// Only ids and rate are set, so the speaker positions the tests rely on come from Panning itself.
AudioFormat makeFormat(std::vector<SpeakerId> speakers)
{
    AudioFormat format;
    format.speakerIds = std::move(speakers);
    format.sampleRate = 48000.0;
    return format;  // no descriptions yet: Panning builds them on demand
}

// Each call makes its own Panning and format, so one case cannot disturb the next.
std::vector<float> gainsFor(const std::vector<SpeakerId>& speakers, float level, float panX, float panY, float panZ,
                            float divX, float divY, float divZ)
{
    Panning panning;
    panning.setFormat(makeFormat(speakers));
    return panning.getChannelGains(level, panX, panY, panZ, divX, divY, divZ);
}

} // namespace

TEST(Panning, WorkedGains)
{
    using S = SpeakerId;
    struct Case
    {
        const char* what;
        std::vector<SpeakerId> speakers;
        float panX, panY, panZ, divX;
        std::vector<float> gains;
    };
    // Pan runs from -100 to 100 and divergence here is divX alone; for mono only back pan lowers
    // the gain (-50 gives 0.5, -100 gives 0), while left/right and top pan leave it at 1.
    const std::vector<Case> cases = {
        {"stereo, centred, divergence 0", {S::L, S::R}, 0, 0, 0, 0, {1, 1}},
        {"stereo, centred, divergence 100", {S::L, S::R}, 0, 0, 0, 100, {1, 1}},
        {"stereo, hard right", {S::L, S::R}, 100, 0, 0, 0, {0, 1}},
        {"stereo, half right", {S::L, S::R}, 50, 0, 0, 0, {0.5f, 1}},
        {"L C R, divergence 0", {S::L, S::C, S::R}, 0, 0, 0, 0, {0, 1, 0}},
        {"L C R, divergence 100", {S::L, S::C, S::R}, 0, 0, 0, 100, {1, 1, 1}},
        {"L C R, divergence 0, half right", {S::L, S::C, S::R}, 50, 0, 0, 0, {0, 0.5f, 0.5f}},
        {"mono, any left/right and top pan", {S::M}, -100, 0, 100, 0, {1}},
        {"mono, full front", {S::M}, 0, 100, 0, 0, {1}},
        {"mono, half back", {S::M}, 0, -50, 0, 0, {0.5f}},
        {"mono, full back", {S::M}, 0, -100, 0, 0, {0}},
    };
    for (const Case& c : cases)
    {
        // Labels any failure below with the case's description.
        SCOPED_TRACE(c.what);
        const std::vector<float> gains = gainsFor(c.speakers, 1.0f, c.panX, c.panY, c.panZ, c.divX, 0.0f, 0.0f);
        // Stops this case before the loop could index past the shorter vector.
        ASSERT_EQ(gains.size(), c.gains.size());
        for (size_t i = 0; i < gains.size(); ++i)
            EXPECT_NEAR(gains[i], c.gains[i], 1e-6f) << "speaker " << i;
    }
}

TEST(Panning, LevelScalesEveryGainAndEngineDefaultsGiveEverySpeakerTheLevel)
{
    AudioFormat format;
    format.createDefaultChannelMapping(10);  // L R C LFE LS RS SL SR TSL TSR
    Panning panning;
    panning.setFormat(format);

    // With divergence 100 on every axis each of the ten speakers gets exactly the level, 0.5.
    for (float gain : panning.getChannelGains(0.5f, 0, 0, 0, 100, 100, 100))
        EXPECT_FLOAT_EQ(gain, 0.5f);
    // A level of 0 silences every speaker whatever the pan and divergence.
    for (float gain : panning.getChannelGains(0.0f, 30, -20, 10, 50, 50, 50))
        EXPECT_EQ(gain, 0.0f);
}

TEST(Panning, LowFrequencySpeakerGetsTheLevelWhateverThePanning)
{
    AudioFormat format;
    format.createDefaultChannelMapping(6);  // L R C LFE LS RS
    Panning panning;
    panning.setFormat(format);

    const std::vector<float> gains = panning.getChannelGains(0.7f, -100, 100, 100, 0, 0, 0);
    ASSERT_EQ(gains.size(), 6u);
    EXPECT_FLOAT_EQ(gains[3], 0.7f);
    // Hard left, front and top: the rear and right speakers fall silent while the LFE keeps the level.
    EXPECT_EQ(gains[1], 0.0f);
    EXPECT_EQ(gains[5], 0.0f);
}

TEST(Panning, SpeakersOnAxisFollowTheLineThroughTheSpeaker)
{
    using S = SpeakerId;
    Panning panning;
    // L (-1, 1), LC (-0.5, 1), C and M (0, 1), R (1, 1), LFE (0, -1), LS (-1, -1), TFL (-1, 1, 1)
    panning.setFormat(makeFormat({S::L, S::LC, S::C, S::M, S::R, S::LFE, S::LS, S::TFL}));

    // Coordinates along the axis of the speakers sharing the other two coordinates with L, sorted;
    // C and M both sit at 0 yet give a single entry, while LS and TFL drop out because they differ
    // in y or z.
    EXPECT_EQ(panning.getSpeakersOnAxis(0, 0), (std::vector<float>{-1.0f, -0.5f, 0.0f, 1.0f}));
    // Along y, L at 1 meets LS at -1.
    EXPECT_EQ(panning.getSpeakersOnAxis(0, 1), (std::vector<float>{-1.0f, 1.0f}));
    // Along z, L at 0 meets TFL at 1.
    EXPECT_EQ(panning.getSpeakersOnAxis(0, 2), (std::vector<float>{0.0f, 1.0f}));
    // The LFE is on no line, not even its own.
    EXPECT_EQ(panning.getSpeakersOnAxis(5, 1), (std::vector<float>{1.0f}));
    // Axis indices outside 0 to 2 give an empty list.
    EXPECT_TRUE(panning.getSpeakersOnAxis(0, 3).empty());
    EXPECT_TRUE(panning.getSpeakersOnAxis(0, -1).empty());
}

TEST(Panning, SpacingIsThatOfTheTwoLowestCoordinatesOnTheLine)
{
    using S = SpeakerId;
    // x -1, 0.5 and 1: the spacing is 1.5 for all three speakers (not R's 0.5 to its neighbour), so with
    // divergence 0 the window's half-width is 1.5 rather than 1.
    const std::vector<float> gains = gainsFor({S::L, S::RC, S::R}, 1.0f, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(gains.size(), 3u);
    EXPECT_NEAR(gains[0], 0.5f, 1e-6f);
    EXPECT_NEAR(gains[1], 1.0f, 1e-6f);
    EXPECT_NEAR(gains[2], 0.5f, 1e-6f);
}

TEST(Panning, FormatWithoutSpeakersGivesNoGains)
{
    Panning panning;
    // With no format set yet, and again after an empty one, there are no speakers to give gains
    // to.
    EXPECT_TRUE(panning.getChannelGains(1, 0, 0, 0, 100, 100, 100).empty());
    panning.setFormat(AudioFormat{});
    EXPECT_TRUE(panning.getChannelGains(1, 0, 0, 0, 100, 100, 100).empty());
}

TEST(Panning, FollowsTheLatestFormat)
{
    Panning panning;
    panning.setFormat(makeFormat({SpeakerId::L, SpeakerId::R}));
    EXPECT_EQ(panning.getChannelGains(1, 100, 0, 0, 0, 0, 0), (std::vector<float>{0, 1}));
    panning.setFormat(makeFormat({SpeakerId::M}));
    // The second format replaces the first: one mono gain, silenced by full back pan.
    EXPECT_EQ(panning.getChannelGains(1, 0, -100, 0, 0, 0, 0), (std::vector<float>{0}));
}
