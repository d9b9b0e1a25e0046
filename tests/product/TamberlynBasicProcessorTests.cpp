/*
 * Checks the two-parameter wrapper around the full reverb processor: a Program choice that loads
 * one of four programs into the inner processor, and a Mix percentage that computeMixSettings
 * turns into two mutes and two levels written to five inner parameters. The BasicProcessor fixture
 * drives the outer processor through setParameterValue and reads the results back from the inner
 * processor it gets from getInnerProcessor. RecordingListener instances log which parameters
 * change and in what order. The state tests build the expected binary layout by hand with
 * stateBytes, compare it with saveState, and check that loadState applies the program before the
 * mix.
 */
#include "ProductTestSupport.h"

#include "engine/ReverberationParameterIds.h"
#include "foundation/MemoryStream.h"
#include "product/TamberlynBasicProcessor.h"
#include "product/TamberlynProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zolt::audio
{
namespace
{
using zolt::testing::RecordingListener;
namespace ids = reverb_parameters;

// These are the only ids the outer processor accepts; the saved state stores the program under
// record id 0 and the mix under 1, and ids 2 and -1 throw.
constexpr int programId = TamberlynBasicProcessor::programParameterId;
constexpr int mixId = TamberlynBasicProcessor::mixParameterId;
// Used to check that both ends of Mix clamp rather than feed an infinite value to the law.
constexpr float infinity = std::numeric_limits<float>::infinity();

//==============================================================================
// The mix law

struct MixLawRow
{
    // One expected outcome of the law: the Mix percentage in, then both mute flags and both levels
    // in dB. The levels fit reverb = −3 + 10·log10(mix/100) and dry = 10·log10(1 − mix/100). At 75
    // that gives −3 − 1.2494 = −4.2494 and 10·log10(0.25) = −6.0206. The rows at 100 and 0 read
    // −48 where the logarithm would be minus infinity.
    float mix;
    bool dryMute;
    bool reverbMute;
    float reverbLevel;
    float dryLevel;
};

TEST(MixLaw, FollowsTheTableWithStrictMuteEdges)
{
    // Dry mutes only above 99.9 and reverb only below 0.1, so 99.95 and 0.05 fall on the muted
    // side while 99.9 and 0.1 do not.
    const MixLawRow rows[] = {
        { 100.0f, true, false, -3.0f, -48.0f },
        { 99.95f, true, false, -3.0022f, -33.0100f },
        { 99.9f, false, false, -3.0043f, -30.0000f }, // 99.9 itself keeps the dry signal
        { 75.0f, false, false, -4.2494f, -6.0206f },
        { 50.0f, false, false, -6.0103f, -3.0103f },
        { 25.0f, false, false, -9.0206f, -1.2494f },
        { 20.0f, false, false, -9.9897f, -0.9691f },
        { 0.1f, false, false, -33.0000f, -0.0043f }, // 0.1 itself keeps the reverb
        { 0.05f, false, true, -36.0103f, -0.0022f },
        { 0.0f, false, true, -48.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        const auto settings = TamberlynBasicProcessor::computeMixSettings(row.mix);
        EXPECT_EQ(settings.dryMute, row.dryMute) << row.mix;
        EXPECT_EQ(settings.reverbMute, row.reverbMute) << row.mix;
        // A 1e-3 dB tolerance matches the four decimals the table is written with.
        EXPECT_NEAR(settings.reverbLevel, row.reverbLevel, 1e-3f) << row.mix;
        EXPECT_NEAR(settings.dryLevel, row.dryLevel, 1e-3f) << row.mix;
    }
}

// The processor sets five inner parameters per Mix change, in a fixed order.
class BasicProcessor : public ::testing::Test
{
protected:
    // The five inner values the law writes, in the order it writes them; the mutes read back as 0
    // or 1.
    struct InnerMix
    {
        float dryMute, reverbMute, earlyReflectionsMute, reverbLevel, dryLevel;
    };

    InnerMix innerMix()
    {
        return { inner.getParameterValue(ids::dryMute), inner.getParameterValue(ids::reverbMute),
                 inner.getParameterValue(ids::earlyReflectionsMute), inner.getParameterValue(ids::reverbLevel),
                 inner.getParameterValue(ids::dryLevel) };
    }

    // Compares the inner processor with a fresh computeMixSettings(mix). The early-reflections
    // mute has no field of its own and must follow reverbMute. Levels are allowed 0.05 dB here,
    // against 1e-3 in the table test.
    void expectLawApplied(float mix)
    {
        const auto expected = TamberlynBasicProcessor::computeMixSettings(mix);
        const auto actual = innerMix();
        EXPECT_EQ(actual.dryMute, expected.dryMute ? 1.0f : 0.0f) << mix;
        EXPECT_EQ(actual.reverbMute, expected.reverbMute ? 1.0f : 0.0f) << mix;
        EXPECT_EQ(actual.earlyReflectionsMute, expected.reverbMute ? 1.0f : 0.0f) << mix;
        EXPECT_NEAR(actual.reverbLevel, expected.reverbLevel, 0.05f) << mix;
        EXPECT_NEAR(actual.dryLevel, expected.dryLevel, 0.05f) << mix;
    }

    // Both setters go through the outer processor, so its clamping, rounding and law run as they
    // would for a host.
    void setMix(float value) { basic.setParameterValue(mixId, value, nullptr, true); }
    void setProgram(float value) { basic.setParameterValue(programId, value, nullptr, true); }

    TamberlynBasicProcessor basic;
    // Bound in the member initialiser after basic is built, which depends on basic being declared
    // first.
    TamberlynProcessor& inner = basic.getInnerProcessor();
};

TEST_F(BasicProcessor, MixSetsTheFiveInnerParametersInOrder)
{
    // Starting from 0 makes all five values differ at 100: the mutes flip, reverb rises from −48
    // to −3 and dry falls from 0 to −48. The recorded order then does not depend on whether
    // unchanged values notify.
    setMix(0.0f);
    RecordingListener listener;
    // Attached only now, so the list holds just the change to 100.
    inner.addListener(&listener);

    setMix(100.0f);

    EXPECT_EQ(listener.parameterIds(),
              (std::vector<int>{ ids::dryMute, ids::reverbMute, ids::earlyReflectionsMute, ids::reverbLevel,
                                 ids::dryLevel }));
    expectLawApplied(100.0f);
    // The listener is a local that dies with the test, so it is taken off the inner processor
    // first.
    inner.removeListener(&listener);
}

// Beyond 100 % the reverb level would keep rising (21 dB louder at +inf); below 0 the floors already hold.
TEST_F(BasicProcessor, MixOutsideItsRangeDrivesTheLawWithTheClampedValue)
{
    // 100.04 lies outside the range yet within half a 0.1 step of 100; both infinities must clamp
    // before the law sees them.
    const struct
    {
        float requested, clamped;
    } rows[] = { { infinity, 100.0f }, { 250.0f, 100.0f }, { 100.04f, 100.0f }, { -infinity, 0.0f }, { -5.0f, 0.0f } };

    for (const auto& row : rows)
    {
        // Each row starts from 50, so the clamped value has to move every inner value.
        setMix(50.0f);
        setMix(row.requested);
        EXPECT_EQ(basic.getParameterValue(mixId), row.clamped) << row.requested;
        expectLawApplied(row.clamped);
        // The clamped ends give −3 dB at 100 and the −48 dB floor at 0.
        EXPECT_NEAR(inner.getParameterValue(ids::reverbLevel), row.clamped > 50.0f ? -3.0f : -48.0f, 0.05f)
            << row.requested;
    }
}

TEST_F(BasicProcessor, MixNaNChangesNothing)
{
    setMix(30.0f);
    const auto before = innerMix();
    RecordingListener listener;
    inner.addListener(&listener);

    // NaN is dropped before anything is stored or forwarded: there is no inner notification, Mix
    // stays at 30 and the reverb level is bit-identical.
    setMix(std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ(basic.getParameterValue(mixId), 30.0f);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(innerMix().reverbLevel, before.reverbLevel);
    inner.removeListener(&listener);
}

// The law runs on every set with the requested value, also when the stored value stays.
TEST_F(BasicProcessor, MixWithinHalfAStepKeepsTheStoredValueButReappliesTheLaw)
{
    setMix(50.0f);
    // One law output is spoiled by hand, so that a re-run of the law becomes visible.
    inner.setParameterValue(ids::dryMute, 1.0f, nullptr, false);

    // 50.03 is within half of the 0.1 step that Mix's one decimal gives, so 50.0 stays stored;
    // dryMute returning to 0 shows the law ran anyway.
    setMix(50.03f);

    EXPECT_EQ(basic.getParameterValue(mixId), 50.0f);
    EXPECT_EQ(inner.getParameterValue(ids::dryMute), 0.0f);
}

TEST_F(BasicProcessor, ConstructionLoadsHallAndAppliesTheLaw)
{
    // Program 2 is Hall and Mix starts at 100. Hall's 2.4 s reverb time and early-reflections type
    // 2 show the program was loaded, not just its number stored.
    EXPECT_EQ(basic.getParameterValue(programId), 2.0f);
    EXPECT_EQ(basic.getParameterValue(mixId), 100.0f);
    EXPECT_FLOAT_EQ(inner.getParameterValue(ids::reverbTime), 2.4f);
    EXPECT_EQ(inner.getParameterValue(ids::earlyReflectionsType), 2.0f);
    expectLawApplied(100.0f);
}

//==============================================================================
// Program

TEST_F(BasicProcessor, ProgramRoundsClampsAndReloadsOnEverySet)
{
    const struct
    {
        // Room sizes 0, 10, 56 and 71 belong to Plate, Room, Hall and Lush hall, programs 0 to 3.
        float start, requested, stored, roomSize; // room size tells the loaded program apart
    } rows[] = {
        { 2, 2.0f, 2, 56 },  // the same program again
        { 2, 2.4f, 2, 56 },  // within half a step: kept, Hall reloaded
        { 2, 2.6f, 3, 71 },  // Lush hall
        { 2, 1.5f, 2, 56 },  // within half a step of 2
        { 0, 0.5f, 0, 0 },   // within half a step of 0
        { 1, 2.5f, 2, 56 },  // halves go to the even neighbour
        { 2, 0.6f, 1, 10 },  // Room
        { 2, -4.0f, 0, 0 },  // clamped to Plate
        { 0, 9.0f, 3, 71 },  // clamped to Lush hall
    };

    for (const auto& row : rows)
    {
        setProgram(row.start);
        // A room size of 33 matches no program, so the check below passes only if the second set
        // reloads the program.
        inner.setParameterValue(ids::roomSize, 33.0f, nullptr, false);

        // Rounding goes to the nearest program, with halves to the even one (1.5 → 2, 2.5 → 2, 0.5
        // → 0), and then clamps to 0…3.
        setProgram(row.requested);

        EXPECT_EQ(basic.getParameterValue(programId), row.stored) << row.start << " -> " << row.requested;
        EXPECT_EQ(inner.getParameterValue(ids::roomSize), row.roomSize) << row.start << " -> " << row.requested;
    }
}

// ER Mute belongs to the programs as well as to the law; Reverb Mute only to the law.
TEST_F(BasicProcessor, AProgramChangeAfterMixZeroKeepsReverbMutedButUnmutesTheEarlyReflections)
{
    // Mix 0 mutes reverb and early reflections and leaves dry at 0 dB. Loading Plate afterwards
    // restores its own early-reflections mute but leaves the reverb mute and the dry level alone.
    setMix(0.0f);
    setProgram(0.0f);

    EXPECT_EQ(inner.getParameterValue(ids::reverbMute), 1.0f);
    EXPECT_EQ(inner.getParameterValue(ids::earlyReflectionsMute), 0.0f);
    EXPECT_EQ(inner.getParameterValue(ids::dryLevel), 0.0f);
}

TEST_F(BasicProcessor, OtherIdsThrowWithoutSideEffect)
{
    RecordingListener listener;
    basic.addListener(&listener);
    // Neither an id beyond the two nor a negative id may notify the outer listeners before
    // throwing.
    EXPECT_THROW(basic.setParameterValue(2, 1.0f, nullptr, true), std::out_of_range);
    EXPECT_THROW(basic.setParameterValue(-1, 1.0f, nullptr, true), std::out_of_range);
    EXPECT_TRUE(listener.events.empty());
    basic.removeListener(&listener);
}

//==============================================================================
// State

std::vector<std::uint8_t> bytesOf(const files::MemoryStream& stream)
{
    // Copies everything written from the start, whatever the stream's current position.
    return { stream.getDataPtr(), stream.getDataPtr() + stream.getLength() };
}

template <typename Value>
void append(std::vector<std::uint8_t>& bytes, Value value)
{
    // The vector grows by sizeof(Value) and memcpy fills the gap, so values land in host byte
    // order with no alignment need.
    const size_t end = bytes.size();
    bytes.resize(end + sizeof(Value));
    std::memcpy(bytes.data() + end, &value, sizeof(Value));
}

// The binary state: the record count, then (int32 id, float32 value) per record.
std::vector<std::uint8_t> stateBytes(const std::vector<std::pair<std::int32_t, float>>& records)
{
    std::vector<std::uint8_t> bytes;
    // The count is written as int32 whatever the vector's size type is; two records give 4 + 2·8 =
    // 20 bytes.
    append<std::int32_t>(bytes, static_cast<std::int32_t>(records.size()));
    for (const auto& [id, value] : records)
    {
        append(bytes, id);
        append(bytes, value);
    }
    return bytes;
}

std::shared_ptr<files::MemoryStream> streamOf(const std::vector<std::uint8_t>& bytes)
{
    // Rewinding after the write lets loadState read from the first byte.
    auto stream = std::make_shared<files::MemoryStream>(64);
    stream->write(bytes.data(), static_cast<int>(bytes.size()));
    stream->setPosition(0);
    return stream;
}

TEST_F(BasicProcessor, SavesExactlyTwoPairs)
{
    // Room and 37.5 % differ from the defaults, so the saved values cannot come from construction.
    setProgram(1.0f);
    setMix(37.5f);

    auto stream = std::make_shared<files::MemoryStream>(64);
    ASSERT_TRUE(basic.saveState(stream));

    const auto expected = stateBytes({ { 0, 1.0f }, { 1, 37.5f } });
    // Four bytes of count plus two 8-byte records: only program and mix are saved, none of the
    // inner parameters.
    EXPECT_EQ(expected.size(), 20u);
    EXPECT_EQ(bytesOf(*stream), expected);
}

// Program first (the program load resets the inner processor), then the law over it, then one
// settingsChanged to the outer listeners.
TEST_F(BasicProcessor, RestoresProgramThenMixAndOverwritesHandMadeChanges)
{
    const auto state = stateBytes({ { 0, 3.0f }, { 1, 20.0f } });

    // Hand-made inner changes that loadState must overwrite: Lush hall resets room size to 71 and
    // clears the early-reflections mute.
    inner.setParameterValue(ids::roomSize, 5.0f, nullptr, false);
    inner.setParameterValue(ids::earlyReflectionsMute, 1.0f, nullptr, false);

    RecordingListener innerListener, outerListener;
    inner.addListener(&innerListener);
    basic.addListener(&outerListener);

    ASSERT_TRUE(basic.loadState(streamOf(state)));

    EXPECT_EQ(basic.getParameterValue(programId), 3.0f);
    EXPECT_EQ(basic.getParameterValue(mixId), 20.0f);
    EXPECT_EQ(inner.getParameterValue(ids::roomSize), 71.0f);
    EXPECT_EQ(inner.getParameterValue(ids::earlyReflectionsMute), 0.0f);
    // Mix 20 gives the table's levels: −3 + 10·log10(0.2) = −9.9897 and 10·log10(0.8) = −0.9691.
    EXPECT_NEAR(inner.getParameterValue(ids::reverbLevel), -9.9897f, 1e-3f);
    EXPECT_NEAR(inner.getParameterValue(ids::dryLevel), -0.9691f, 1e-3f);

    // The inner settingsChanged of the program load comes before the law's first change.
    ASSERT_FALSE(innerListener.events.empty());
    // Both indexes start at the event count as a not-found mark. programLoaded takes only the
    // first settingsChanged index; firstLawChange is set at every dryMute change.
    size_t programLoaded = innerListener.events.size();
    size_t firstLawChange = innerListener.events.size();
    for (size_t i = 0; i < innerListener.events.size(); ++i)
    {
        const auto& event = innerListener.events[i];
        if (event.kind == RecordingListener::Event::settings && programLoaded == innerListener.events.size())
            programLoaded = i;
        if (event.kind == RecordingListener::Event::parameter && event.id == ids::dryMute)
            firstLawChange = i;
    }
    EXPECT_LT(programLoaded, firstLawChange);
    // Keeps the comparison from passing just because no dryMute change was recorded.
    EXPECT_NE(firstLawChange, innerListener.events.size());

    // Restoring notifies no parameter of its own, only settingsChanged (once from the program, once at the end).
    EXPECT_TRUE(outerListener.parameterIds().empty());
    // The outer listeners see no parameter events and exactly two settingsChanged.
    EXPECT_EQ(outerListener.settingsChangedCount(), 2);

    inner.removeListener(&innerListener);
    basic.removeListener(&outerListener);
}

TEST_F(BasicProcessor, StateRoundTripRebuildsTheWholeInnerProcessor)
{
    setProgram(0.0f);
    // A non-default program and mix give the restore work to do on both.
    setMix(35.0f);
    auto stream = std::make_shared<files::MemoryStream>(64);
    basic.saveState(stream);
    // Rewound so that loadState reads from the first byte.
    stream->setPosition(0);

    TamberlynBasicProcessor restored;
    ASSERT_TRUE(restored.loadState(stream));

    auto& restoredInner = restored.getInnerProcessor();
    // Every inner parameter must match the original, not only the five the law writes.
    for (int id = 0; id < inner.getNumOfParameters(); ++id)
        EXPECT_EQ(restoredInner.getParameterValue(id), inner.getParameterValue(id)) << "id " << id;
}

// A session saved with Mix untouched must reopen sounding as it did: the law holds from construction.
TEST(BasicProcessorState, AFreshInstanceMatchesOneRestoredFromItsOwnState)
{
    // Covers every program, including Hall, where the fresh instance then has nothing set.
    for (float program : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        TamberlynBasicProcessor fresh;
        if (program != 2.0f) // Hall is the program of a new instance: nothing is set at all
            fresh.setParameterValue(programId, program, nullptr, true);
        auto stream = std::make_shared<files::MemoryStream>(64);
        fresh.saveState(stream);
        stream->setPosition(0);

        TamberlynBasicProcessor restored;
        ASSERT_TRUE(restored.loadState(stream));

        auto& freshInner = fresh.getInnerProcessor();
        auto& restoredInner = restored.getInnerProcessor();
        for (int id = 0; id < freshInner.getNumOfParameters(); ++id)
            EXPECT_EQ(freshInner.getParameterValue(id), restoredInner.getParameterValue(id))
                << "program " << program << ", id " << id;
    }
}

// The tail follows the program: Room, Plate, Hall and Lush hall ring ever longer (reverb times 0.8, 1.7, 2.4 and
// 2.7 s, Lush hall's decay peak lengthening it by more than half).
TEST_F(BasicProcessor, TheTailFollowsTheProgram)
{
    double previous = 0.0;
    for (float program : { 1.0f, 0.0f, 2.0f, 3.0f })
    {
        setProgram(program);
        const double tail = basic.getTailLengthSeconds();
        // Each tail must exceed the previous program's and stay below 6 s.
        EXPECT_GT(tail, previous) << "program " << program;
        EXPECT_LT(tail, 6.0) << "program " << program;
        previous = tail;
    }
    // More than half again of 2.7 s means above 4.05 s.
    EXPECT_GT(previous, 2.7 * 1.5);
}

//==============================================================================
// Identity and forwarding

TEST_F(BasicProcessor, PresentsItsIdentityAndTwoParameters)
{
    // The outer and inner processors report different names, and the outer one exposes only
    // Program and Mix.
    EXPECT_EQ(basic.getName(), "Tamberlyn Basic 2");
    EXPECT_EQ(basic.getUniqueIdentifier().to_string(), "4e2b443b-430a-4853-97b505faaf7a52e7");
    EXPECT_EQ(inner.getName(), "Tamberlyn 2");
    EXPECT_EQ(basic.getNumOfParameters(), 2);

    const auto program = basic.getParameterDescription(programId);
    EXPECT_EQ(program.name, "Program");
    EXPECT_EQ(program.unit, "");
    EXPECT_EQ(program.minValue, 0.0f);
    EXPECT_EQ(program.maxValue, 3.0f);
    EXPECT_EQ(program.defaultValue, 2.0f);
    EXPECT_EQ(program.decimals, 0);
    EXPECT_TRUE(program.discrete);
    EXPECT_TRUE(program.automatable);
    EXPECT_EQ(basic.formatParameterValue(programId, 3.0f), "Lush hall");
    EXPECT_EQ(basic.formatParameterValue(programId, 0.0f), "Plate");

    const auto mix = basic.getParameterDescription(mixId);
    EXPECT_EQ(mix.name, "Mix");
    EXPECT_EQ(mix.unit, "%");
    EXPECT_EQ(mix.maxValue, 100.0f);
    EXPECT_EQ(mix.defaultValue, 100.0f);
    EXPECT_EQ(mix.decimals, 1);
    EXPECT_FALSE(mix.discrete);
    EXPECT_EQ(basic.formatParameterValue(mixId, 42.5f), "42.5 %");

    // Block size, latency and properties stay with the basic processor.
    inner.setProperty(TamberlynProcessor::latencyPropertyId, 1024, true);
    // Neither the inner latency of 1024 nor the block size of 512 reaches the other side: the
    // outer report shows 0 and the inner estimated block size stays −1.
    basic.setEstimatedBlockSize(512);
    EXPECT_EQ(basic.getProcessingInfo().outputDelay, 0);
    EXPECT_EQ(basic.getProcessingInfo().latency, 0);
    EXPECT_EQ(inner.estimatedBlockSize, -1);
    EXPECT_TRUE(basic.allowChannelCountChange());

    std::vector<std::tuple<int, std::string>> persistent;
    basic.getPersistentProperties(persistent);
    EXPECT_TRUE(persistent.empty());
}

// Its own presets name this processor; a preset of the full processor is not one of them.
TEST_F(BasicProcessor, AcceptsOnlyItsOwnPresets)
{
    // A preset written by the wrapper carries its own identifier in the processor-id attribute of
    // ParameterSettings.
    const auto own = basic.createPresetXml("");
    ASSERT_NE(own->getChildByName("ParameterSettings"), nullptr);
    EXPECT_EQ(own->getChildByName("ParameterSettings")->getStringAttribute("processor-id"),
              "4e2b443b-430a-4853-97b505faaf7a52e7");

    const auto foreign = inner.createPresetXml("");
    EXPECT_FALSE(basic.loadPresetXml(foreign.get()));
}
} // namespace
} // namespace zolt::audio
