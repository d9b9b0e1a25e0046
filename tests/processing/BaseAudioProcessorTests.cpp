/*
 * Tests the base audio processor through the example processor. The tests cover when a requested
 * parameter value is applied, clamped, rounded or ignored, and the order, values and source each
 * listener hears. They also cover which calls throw for ids outside the parameter list and which
 * answer with defaults, when setFormat counts as a change, and that base processing passes its
 * input through. The remaining tests check the default speaker layouts per channel count, the
 * speaker descriptions, and which speaker names go through the translation hook.
 */
#include "processing/ExampleProcessor.h"

#include "foundation/Localization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace zolt::audio;
using zolt::audio::testing::ExampleProcessor;
using zolt::audio::testing::RecordingListener;

namespace
{
// Requested values that are not numbers or are unbounded, to check that they are ignored or
// clamped.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A format with the default speaker mapping for that many channels and the given rate.
AudioFormat makeFormat(int channels, double sampleRate)
{
    AudioFormat format;
    format.createDefaultChannelMapping(channels);
    format.sampleRate = sampleRate;
    return format;
}
} // namespace

// With d decimals the threshold is half of 10^-d, and a change must exceed it. With 1 decimal, 50
// to 50.04 differs by 0.04 and is dropped, while 50.06 is applied and stored unrounded. With 0
// decimals, 50.5 sits exactly on the half step and is dropped. NaN is ignored and ±infinity clamps
// mix to 100 or 0. The steps parameter stores 2.7 as 3 but keeps 2 for 2.4, and clamps 1e10 to 10.
TEST(BaseAudioProcessorTest, ChangesBeyondHalfADisplayStepAreApplied)
{
    struct Case
    {
        int id;
        int decimals;
        float start;
        float requested;
        bool applied;
        float stored;
    };
    const Case cases[] = {
        { ExampleProcessor::mixId, 1, 50.0f, 50.0f, false, 50.0f },
        { ExampleProcessor::mixId, 1, 50.0f, 50.04f, false, 50.0f },
        { ExampleProcessor::mixId, 1, 50.0f, 50.06f, true, 50.06f },
        { ExampleProcessor::mixId, 1, 50.0f, 49.94f, true, 49.94f },
        { ExampleProcessor::mixId, 0, 50.0f, 50.5f, false, 50.0f },
        { ExampleProcessor::mixId, 0, 50.0f, 50.6f, true, 50.6f },
        { ExampleProcessor::mixId, 2, 50.0f, 50.004f, false, 50.0f },
        { ExampleProcessor::mixId, 2, 50.0f, 50.006f, true, 50.006f },
        { ExampleProcessor::mixId, 1, 50.0f, notANumber, false, 50.0f },
        { ExampleProcessor::mixId, 1, 50.0f, infinity, true, 100.0f },
        { ExampleProcessor::mixId, 1, 50.0f, -infinity, true, 0.0f },
        { ExampleProcessor::stepsId, 0, 2.0f, 2.4f, false, 2.0f },
        { ExampleProcessor::stepsId, 0, 2.0f, 2.7f, true, 3.0f },
        { ExampleProcessor::stepsId, 0, 2.0f, 1e10f, true, 10.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "id " << c.id << ", decimals " << c.decimals << ", " << c.start << " -> " << c.requested);
        ExampleProcessor processor;
        // The decimals are set and the start value seeded first. The changed flag is then cleared
        // so that only the request under test can raise it.
        processor.parameters[static_cast<size_t>(c.id)]->decimals = c.decimals;
        processor.parameters[static_cast<size_t>(c.id)]->setFromFloatValue(c.start);
        processor.parameters[static_cast<size_t>(c.id)]->changed = false;

        std::vector<std::string> log;
        RecordingListener listener(log, "a");
        processor.addListener(&listener);
        processor.setParameterValue(c.id, c.requested, nullptr, true);

        EXPECT_FLOAT_EQ(processor.getParameterValue(c.id), c.stored);
        EXPECT_EQ(processor.parameters[static_cast<size_t>(c.id)]->changed.load(), c.applied);
        // A listener hears exactly one notification when the value is applied and none when it is
        // dropped.
        EXPECT_EQ(log.size(), c.applied ? 1u : 0u);
        processor.removeListener(&listener);
    }
}

TEST(BaseAudioProcessorTest, ListenersHearTheRequestedValueInRegistrationOrderWithTheSource)
{
    ExampleProcessor processor;
    std::vector<std::string> log;
    RecordingListener first(log, "a"), second(log, "b");
    processor.addListener(&first);
    processor.addListener(&second);

    // Listeners hear the requested 2.7 while 3 is stored. The source's own listener is marked
    // "self" and the other "other".
    processor.setParameterValue(ExampleProcessor::stepsId, 2.7f, &second, true);
    EXPECT_FLOAT_EQ(processor.getParameterValue(ExampleProcessor::stepsId), 3.0f);

    // With the last argument false the value is stored, but no listener is told, so the log has no
    // line for it.
    processor.setParameterValue(ExampleProcessor::mixId, 20.0f, nullptr, false);
    EXPECT_FLOAT_EQ(processor.getParameterValue(ExampleProcessor::mixId), 20.0f);

    // Gestures are sent even when the value stays; the value goes out with a null source.
    processor.setParameterValueAndNotifyAsGesture(ExampleProcessor::mixId, 20.0f);
    // Reset goes out as a gesture: start, the change to the default of 100 with a null source,
    // then end.
    processor.resetParameterValue(ExampleProcessor::mixId);

    const std::vector<std::string> expected{
        "a changed 3 2.700000 other",
        "b changed 3 2.700000 self",
        "a start 0",
        "b start 0",
        "a end 0",
        "b end 0",
        "a start 0",
        "b start 0",
        "a changed 0 100.000000 null",
        "b changed 0 100.000000 null",
        "a end 0",
        "b end 0",
    };
    EXPECT_EQ(log, expected);

    processor.removeListener(&first);
    processor.removeListener(&second);
}

TEST(BaseAudioProcessorTest, RemovingAListenerRemovesEveryRegistration)
{
    ExampleProcessor processor;
    std::vector<std::string> log;
    RecordingListener twice(log, "a"), once(log, "b");
    processor.addListener(&twice);
    processor.addListener(&once);
    processor.addListener(&twice);
    // One removal drops both registrations of the same listener, so only "b" hears the next
    // change.
    processor.removeListener(&twice);

    processor.setParameterValue(ExampleProcessor::mixId, 10.0f, nullptr, true);
    EXPECT_EQ(log, (std::vector<std::string>{ "b changed 0 10.000000 null" }));
    processor.removeListener(&once);
}

TEST(BaseAudioProcessorTest, IdsOutsideTheParameterListThrowWhereTheyMust)
{
    ExampleProcessor processor;
    const int size = processor.getNumOfParameters();
    // Five slots, so id 5 is the first past the end; id 1 is used below as a slot inside the list
    // that holds no parameter.
    ASSERT_EQ(size, 5);

    // Ids below zero, at the size and at the int maximum all lie outside the list.
    for (int id : { -1, size, std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE(id);
        float minimum = 0.0f, maximum = 0.0f;
        const auto expectIndexError = [](auto&& call)
        {
            try
            {
                call();
                ADD_FAILURE() << "no exception";
            }
            catch (const std::out_of_range& e)
            {
                // Each throwing call must throw std::out_of_range with exactly this message, not
                // merely some exception.
                EXPECT_STREQ(e.what(), "Parameter index");
            }
        };
        expectIndexError([&] { processor.getParameterRange(id, minimum, maximum); });
        expectIndexError([&] { processor.getParameterValue(id); });
        expectIndexError([&] { processor.setParameterValue(id, 1.0f, nullptr, true); });
        expectIndexError([&] { processor.resetParameterValue(id); });

        // Queries do not throw: they answer with an invalid description that has an empty name, 2
        // decimals and automatable set, and an empty formatted value.
        EXPECT_FALSE(processor.hasParameter(id));
        const auto description = processor.getParameterDescription(id);
        EXPECT_FALSE(description.valid);
        EXPECT_EQ(description.name, "");
        EXPECT_EQ(description.decimals, 2);
        EXPECT_TRUE(description.automatable);
        EXPECT_EQ(processor.formatParameterValue(id, 1.0f), "");
    }

    // A gap answers like a missing parameter but does not throw.
    EXPECT_FALSE(processor.hasParameter(1));
    // The gap reads as 0, and writing or resetting it does nothing, without throwing.
    EXPECT_EQ(processor.getParameterValue(1), 0.0f);
    EXPECT_NO_THROW(processor.setParameterValue(1, 5.0f, nullptr, true));
    EXPECT_NO_THROW(processor.resetParameterValue(1));
    EXPECT_FALSE(processor.getParameterDescription(1).valid);
}

TEST(BaseAudioProcessorTest, SetFormatComparesRatesAndSpeakerIdsOnly)
{
    BaseAudioProcessor processor;
    std::vector<std::string> log;
    RecordingListener listener(log, "a");
    processor.addListener(&listener);

    // Each logged format line gives input channels, output channels and rate; the first call logs
    // once and returns true.
    EXPECT_TRUE(processor.setFormat(makeFormat(2, 48000.0), makeFormat(2, 48000.0)));
    EXPECT_EQ(processor.inputFormat.sampleRate, 48000.0);

    // Same ids and rate, other descriptions: nothing happens.
    auto input = makeFormat(2, 48000.0);
    input.speakerDescriptions.clear();
    // Descriptions do not take part in the comparison, so clearing them with the same ids and rate
    // logs nothing.
    EXPECT_TRUE(processor.setFormat(input, makeFormat(2, 48000.0)));

    // A rate change alone replaces both formats; so does a speaker change on one side.
    processor.setFormat(makeFormat(2, 44100.0), makeFormat(2, 44100.0));
    processor.setFormat(makeFormat(2, 44100.0), makeFormat(6, 44100.0));

    // NaN is never equal, not even to itself.
    processor.setFormat(makeFormat(1, std::nan("")), makeFormat(1, 44100.0));
    // The identical second call is logged again because a NaN rate never compares equal to the
    // stored one.
    processor.setFormat(makeFormat(1, std::nan("")), makeFormat(1, 44100.0));

    EXPECT_EQ(log,
              (std::vector<std::string>{ "a format 2 2 48000.000000", "a format 2 2 44100.000000",
                                         "a format 2 6 44100.000000", "a format 1 1 nan", "a format 1 1 nan" }));
    EXPECT_EQ(processor.outputFormat.getNumChannels(), 1);
    processor.removeListener(&listener);
}

TEST(BaseAudioProcessorTest, BaseProcessingPassesTheInputThroughWithoutCopying)
{
    BaseAudioProcessor processor;
    Signal32 input(2, 64, 0.25f);
    const Signal32 output = processor.process(input, false);

    EXPECT_EQ(output.getNumChannels(), 2);
    EXPECT_EQ(output.getNumSamples(), 64);
    // The output must share the input's channel memory: the pointers are equal, not just the
    // samples.
    EXPECT_EQ(output.getReadPointer(1), input.getReadPointer(1));
}

TEST(AudioFormatTest, DefaultChannelMappings)
{
    using S = SpeakerId;
    const std::vector<std::vector<SpeakerId>> layouts{
        { S::M },
        { S::L, S::R },
        { S::L, S::R, S::C },
        { S::L, S::R, S::LS, S::RS },
        { S::L, S::R, S::C, S::LS, S::RS },
        { S::L, S::R, S::C, S::LFE, S::LS, S::RS },
        { S::L, S::R, S::C, S::LS, S::RS, S::SL, S::SR },
        { S::L, S::R, S::C, S::LFE, S::LS, S::RS, S::SL, S::SR },
        { S::L, S::R, S::C, S::LS, S::RS, S::SL, S::SR, S::TSL, S::TSR },
        { S::L, S::R, S::C, S::LFE, S::LS, S::RS, S::SL, S::SR, S::TSL, S::TSR },
    };
    // Entry i of the table is the default layout for i + 1 channels, from 1 to 10, and each
    // description must carry the matching id.
    for (size_t i = 0; i < layouts.size(); ++i)
    {
        AudioFormat format;
        format.createDefaultChannelMapping(static_cast<int>(i + 1));
        EXPECT_EQ(format.speakerIds, layouts[i]) << i + 1 << " channels";
        ASSERT_EQ(format.speakerDescriptions.size(), i + 1);
        for (size_t c = 0; c <= i; ++c)
            EXPECT_EQ(format.speakerDescriptions[c]->id, layouts[i][c]);
    }

    // Other counts keep the ids they have and leave new ones undefined.
    auto format = makeFormat(2, 48000.0);
    // Eleven channels has no default layout, so the existing L and R stay, the nine new slots are
    // Undefined, and descriptions still grow to 11.
    format.createDefaultChannelMapping(11);
    std::vector<SpeakerId> expected(11, S::Undefined);
    expected[0] = S::L;
    expected[1] = S::R;
    EXPECT_EQ(format.speakerIds, expected);
    EXPECT_EQ(format.speakerDescriptions.size(), 11u);
}

TEST(AudioFormatTest, SpeakerDescriptions)
{
    const auto format = makeFormat(6, 48000.0);
    // In the six-channel layout index 3 is LFE, which carries a 120 cutoff; other speakers carry
    // -1.
    const auto& lfe = *format.speakerDescriptions[3];
    EXPECT_EQ(lfe.shortName, "LFE");
    EXPECT_EQ(lfe.lfeCutoff, 120.0f);
    EXPECT_EQ(format.speakerDescriptions[0]->lfeCutoff, -1.0f);

    const SpeakerDescription leftOfCenter(SpeakerId::LC);
    EXPECT_EQ(leftOfCenter.longName, "Left of center");
    EXPECT_EQ(leftOfCenter.x, -0.5f);
    EXPECT_EQ(leftOfCenter.y, 1.0f);

    const SpeakerDescription topRearRight(SpeakerId::TRR);
    EXPECT_EQ(topRearRight.x, 1.0f);
    EXPECT_EQ(topRearRight.y, -1.0f);
    EXPECT_EQ(topRearRight.z, 1.0f);

    // Each raw value here gives the undefined names and position while the id keeps the raw
    // number.
    for (int value : { 0, 22, -3 })
    {
        const SpeakerDescription undefined(static_cast<SpeakerId>(value));
        EXPECT_EQ(static_cast<int>(undefined.id), value);
        EXPECT_EQ(undefined.shortName, "N/A");
        EXPECT_EQ(undefined.longName, "Undefined");
        EXPECT_EQ(undefined.x, 0.0f);
        EXPECT_EQ(undefined.lfeCutoff, -1.0f);
    }
}

TEST(AudioFormatTest, LongNamesPassThroughTheTranslationHookExceptUndefined)
{
    // Names are translated when a description is built, so the descriptions made under the
    // wrapping hook keep "<...>" after it is removed. The empty hook then restores plain names for
    // later tests.
    zolt::localization::initTranslation([](const std::string& text) { return "<" + text + ">"; });
    const SpeakerDescription left(SpeakerId::L);
    const SpeakerDescription undefined(SpeakerId::Undefined);
    zolt::localization::initTranslation({});

    EXPECT_EQ(left.longName, "<Left>");
    EXPECT_EQ(left.shortName, "L");
    // Only long names pass through the hook: short names and the Undefined long name stay as they
    // are.
    EXPECT_EQ(undefined.longName, "Undefined");
}
