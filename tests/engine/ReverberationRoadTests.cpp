// The engine's block processing: when updates land, crossfades, gains, bypass, the silence gate and the
// signal path's switches.

#include "engine/ChannelMixing.h"
#include "engine/ReverberationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace zolt::audio;
using namespace zolt::audio::testing;

namespace
{
constexpr float minusSixDecibels = -6.0206f; // a gain of 0.5

// Lets a test act from inside the engine's own update: the engine reads its values through
// getParameterValue when it switches the late reverb.
class InterruptibleEngine : public Reverberation
{
public:
    InterruptibleEngine() : Reverberation(false) {}

    float getParameterValue(int id) override
    {
        if (duringRead)
        {
            auto once = std::move(duringRead);
            duringRead = nullptr;
            once();
        }
        return Reverberation::getParameterValue(id);
    }

    std::function<void()> duringRead;
};

// Lets the rebuild that values set before the format cause arrive, then starts afresh.
void settle(Reverberation& engine)
{
    const auto initial = engine.getEarlyReflections();
    const Signal32 silence(2, 512, 0.0f);
    for (int b = 0; b <= 10; ++b)
        engine.process(silence, false);
    ASSERT_TRUE(eventually([&] {
        engine.process(silence, false);
        return engine.getEarlyReflections() != initial;
    }));
    engine.reset();
}

void expectConstant(const Signal32& y, float value, const std::string& what)
{
    for (int c = 0; c < y.getNumChannels(); ++c)
        for (int k = 0; k < y.getNumSamples(); ++k)
            ASSERT_NEAR(y.getReadPointer(c)[k], value, 1e-6f) << what << ", channel " << c << " sample " << k;
}
} // namespace

TEST(ReverberationRoadTest, ChangesLandAtTheFirstBlockMoreThanATenthOfASecondAfterTheLastUpdate)
{
    // 512 samples at 48 kHz last 10.7 ms: an update every tenth block, the first one in block 10.
    Reverberation engine(false);
    keepOnlyDry(engine);
    prepare(engine);
    const auto generator = engine.getEarlyReflections();
    const Signal32 x(2, 512, 0.5f);

    set(engine, ids::dryLevel, minusSixDecibels);
    for (int b = 0; b < 10; ++b)
        expectConstant(engine.process(x, false), 0.5f, "before the update, block " + std::to_string(b));

    // The update block ramps from the old gain to the new one; the next applies the new gain.
    const Signal32 ramp = engine.process(x, false);
    EXPECT_FLOAT_EQ(ramp.getReadPointer(0)[0], 0.5f);
    EXPECT_NEAR(ramp.getReadPointer(0)[256], 0.375f, 1e-6f);
    EXPECT_NEAR(ramp.getReadPointer(1)[511], 0.25f, 1e-5f);
    expectConstant(engine.process(x, false), 0.25f, "after the update");

    // A change two blocks after the update waits for the tenth block after it.
    set(engine, ids::dryLevel, 0.0f);
    for (int b = 12; b < 20; ++b)
        expectConstant(engine.process(x, false), 0.25f, "block " + std::to_string(b));
    EXPECT_LT(engine.process(x, false).getReadPointer(0)[511], 0.5f); // block 20 ramps
    expectConstant(engine.process(x, false), 0.5f, "after the second update");

    // Levels alone rebuild nothing.
    EXPECT_FALSE(engine.isRebuildPending());
    EXPECT_EQ(engine.getEarlyReflections(), generator);
}

TEST(ReverberationRoadTest, ARebuildWaitingForTheWorkerHoldsBackEveryUpdate)
{
    Reverberation engine(false);
    keepOnlyDry(engine);
    prepare(engine);
    const Signal32 x(2, 512, 0.5f);
    RecordingWriter writer;
    engine.addLevelAnalyzerOutput(&writer);

    set(engine, ids::roomSize, 60.0f);
    for (int b = 0; b < 10; ++b)
        engine.process(x, false);

    // Block 10 posts a rebuild. Its writers run with the engine's lock held, which the rebuild also needs to
    // finish: while the writer keeps the lock, the worker stays busy with the first job and a second one waits.
    bool checked = false;
    writer.action = [&] {
        ASSERT_TRUE(eventually([&] { return ! engine.isRebuildPending(); }));
        set(engine, ids::roomSize, 70.0f);
        for (int b = 0; b < 10; ++b)
            engine.process(x, false);
        ASSERT_TRUE(engine.isRebuildPending());

        set(engine, ids::dryLevel, minusSixDecibels);
        for (int b = 0; b < 20; ++b)
            engine.process(x, false);
        EXPECT_EQ(engine.getDryGains(), (std::vector<float>{ 1.0f, 1.0f }));
        checked = true;
    };
    engine.process(x, false);
    ASSERT_TRUE(checked);

    // Once the worker has taken the waiting job, the next block applies the change.
    ASSERT_TRUE(eventually([&] { return ! engine.isRebuildPending(); }));
    engine.process(x, false);
    EXPECT_NEAR(engine.getDryGains()[0], 0.5f, 1e-6f);
    engine.removeLevelAnalyzerOutput(&writer);
}

TEST(ReverberationRoadTest, AChangeArrivingWhileAnUpdateRunsIsAppliedAtTheNextOne)
{
    InterruptibleEngine engine;
    keepOnlyDry(engine);
    prepare(engine);
    const Signal32 x(2, 512, 0.5f);

    for (int b = 0; b <= 10; ++b) // the first update takes the flags of the set-up
        engine.process(x, false);

    // A rebuild still waiting for the worker would hold the next update back: let the worker take it first.
    const auto processUpToTheNextUpdate = [&](int first, int last) {
        ASSERT_TRUE(eventually([&] { return ! engine.isRebuildPending(); }));
        for (int b = first; b <= last; ++b)
            engine.process(x, false);
    };

    set(engine, ids::algorithm, 1.0f);
    engine.duringRead = [&] { set(engine, ids::dryLevel, minusSixDecibels); };
    processUpToTheNextUpdate(11, 20);
    ASSERT_EQ(engine.getCurrentLateReverb(), &engine.getFdnReverb());
    EXPECT_EQ(engine.getDryGains(), (std::vector<float>{ 1.0f, 1.0f }));

    processUpToTheNextUpdate(21, 30);
    EXPECT_NEAR(engine.getDryGains()[0], 0.5f, 1e-6f);
}

TEST(ReverberationRoadTest, ARebuiltGeneratorTakesOverInAFixedTimeSwapFromTheRightHistory)
{
    // Compared with two engines that had the old and the new reflection pattern all along. The new generator
    // must continue from the input just before the swap, whether the history is full or not yet and whether
    // its response is shorter or longer than the old one; the swap lasts the same time at any block size.
    struct Case
    {
        float fromType;
        float toType;
        int changeBlock;
        bool ready;
        int blockSize;
    };
    // At room size 90 "Outdoor" (7) reaches further back than "Room" (0).
    const Case cases[] = {
        { 7.0f, 0.0f, 60, true, 512 },  // history full, new response shorter
        { 0.0f, 7.0f, 0, true, 512 },   // history not yet full, new response longer
        { 7.0f, 0.0f, 0, true, 512 },   // history not yet full, new response shorter
        { 0.0f, 7.0f, 400, true, 64 },  // short blocks: the swap spans many of them
        { 7.0f, 0.0f, 60, false, 512 }, // a preset loads: swapped in the next block without a crossfade
    };
    for (const Case& c : cases)
    {
        const std::string name = std::to_string(int(c.fromType)) + " to " + std::to_string(int(c.toType))
                                 + " at block " + std::to_string(c.changeBlock) + " of "
                                 + std::to_string(c.blockSize) + (c.ready ? "" : " while loading");
        Reverberation engine(false), before(false), after(false);
        for (Reverberation* e : { &engine, &before, &after })
        {
            keepOnlyEarlyReflections(*e);
            set(*e, ids::roomSize, 90.0f);
            set(*e, ids::earlyReflectionsType, e == &after ? c.toType : c.fromType);
            prepare(*e);
            settle(*e);
        }
        const int oldLength = before.getEarlyReflections()->getNumOfSamplesInIR();
        const int newLength = after.getEarlyReflections()->getNumOfSamplesInIR();
        ASSERT_EQ(oldLength > newLength, c.fromType > c.toType) << name;
        engine.ready = c.ready;

        const NoiseSource noise(2);
        const int n = c.blockSize;
        const SwapExpectation swap(48000.0, c.ready);
        const int swapsBefore = engine.getNumSwaps();
        int swapStart = -1; // in samples
        for (int b = 0; swapStart < 0 || b * n < swapStart + swap.getLength() + 3 * n; ++b)
        {
            ASSERT_LT(b, 40000) << name << ": no rebuild arrived";
            if (b == c.changeBlock)
                set(engine, ids::earlyReflectionsType, c.toType);
            const Signal32 x = noise.block(b, n);
            const Signal32 y = engine.process(x, false);
            const Signal32 yBefore = before.process(x, false);
            const Signal32 yAfter = after.process(x, false);
            if (swapStart < 0)
            {
                ASSERT_LT(maxDifference(y, yBefore), 2e-6f) << name << ": block " << b;
                // A swap starts with the block after the one that took what the worker made.
                if (engine.getNumSwaps() > swapsBefore)
                    swapStart = (b + 1) * n;
                // A rebuild posted in this block is ready for the next one, however slow the machine.
                ASSERT_TRUE(eventually([&] { return ! engine.isRebuilding(); })) << name;
            }
            else
            {
                ASSERT_LT(maxDifference(y, swap.mix(yBefore, yAfter, b * n - swapStart)), 2e-6f)
                    << name << ": block " << b << ", " << b * n - swapStart << " samples into the swap";
            }
        }
        EXPECT_FALSE(engine.isSwapping()) << name;
        if (c.changeBlock == 0)
        {
            EXPECT_LT(swapStart, std::max(oldLength, newLength)) << name << ": the history filled up first";
        }
    }
}

// A new dispersion amount, and dispersion switched on or off, crossfade between the old and the new wet
// signal in the same fixed-time swap; while a preset loads, the old one plays on for that block. A filter
// that rested (Dispersion 0) starts from the wet signal that passed meanwhile, so the dispersed side matches
// a twin that dispersed all along.
TEST(ReverberationRoadTest, ADispersionChangeCrossfadesInAFixedTimeSwap)
{
    struct Case
    {
        float from, to;
        bool ready;
        int blockSize;
    };
    for (const Case c : { Case{ 30.0f, 80.0f, true, 512 }, Case{ 30.0f, 80.0f, false, 512 },
                          Case{ 0.0f, 80.0f, true, 512 }, Case{ 80.0f, 0.0f, true, 512 }, Case{ 0.0f, 53.6f, true, 64 } })
    {
        const std::string name = std::to_string(int(c.from)) + " to " + std::to_string(int(c.to)) + ", blocks of "
                                 + std::to_string(c.blockSize) + (c.ready ? "" : " while loading");
        Reverberation engine(false), before(false), after(false);
        for (Reverberation* e : { &engine, &before, &after })
        {
            keepOnlyEarlyReflections(*e);
            set(*e, ids::dispersion, e == &after ? c.to : c.from);
            prepare(*e);
        }
        engine.ready = c.ready;
        set(engine, ids::dispersion, c.to);

        const NoiseSource noise(2);
        const int n = c.blockSize;
        const SwapExpectation swap(48000.0, c.ready);
        int swapStart = -1;
        for (int b = 0; swapStart < 0 || b * n < swapStart + swap.getLength() + 4 * n; ++b)
        {
            ASSERT_LT(b, 4000) << name << ": no swap";
            const Signal32 x = noise.block(b, n);
            const Signal32 y = engine.process(x, false);
            const Signal32 yBefore = before.process(x, false);
            const Signal32 yAfter = after.process(x, false);
            if (swapStart < 0)
            {
                ASSERT_LT(maxDifference(y, yBefore), 1e-6f) << name << ", block " << b;
                // A swap starts with the block after the one that took what the worker made.
                if (engine.getNumSwaps() > 0)
                    swapStart = (b + 1) * n;
                ASSERT_TRUE(eventually([&] { return ! engine.isRebuilding(); })) << name;
            }
            else
            {
                ASSERT_LT(maxDifference(y, swap.mix(yBefore, yAfter, b * n - swapStart)), 2e-6f)
                    << name << ", block " << b << ", " << b * n - swapStart << " samples into the swap";
            }
        }
    }
}

// The outgoing late reverb is not cut: from the switch block on it fades out under the incoming one, which
// starts from silence, over the same time whatever the block size. Compared with a twin that kept the old
// algorithm and one whose new late reverb starts from silence at the switch (a late reverb at rest stays silent
// on silent input).
TEST(ReverberationRoadTest, AnAlgorithmSwitchFadesTheOutgoingLateReverbOutOverAFixedTime)
{
    for (const bool ready : { true, false })
        for (const int n : { 512, 64 })
        {
            const std::string name = std::string(ready ? "" : "while loading, ") + "blocks of " + std::to_string(n);
            Reverberation engine(false), before(false), after(false);
            for (Reverberation* e : { &engine, &before, &after })
            {
                set(*e, ids::dryMute, 1.0f);
                set(*e, ids::earlyReflectionsMute, 1.0f);
                set(*e, ids::algorithm, e == &after ? 1.0f : 0.0f);
                prepare(*e);
                // The first update takes the settings in; then every engine starts afresh.
                for (int b = 0; b * 512 <= 5120; ++b)
                    e->process(Signal32(2, 512, 0.0f), false);
                ASSERT_TRUE(eventually([&] { return ! e->isRebuilding(); }));
                e->process(Signal32(2, 512, 0.0f), false);
                e->reset();
            }
            ASSERT_EQ(after.getCurrentLateReverb(), &after.getFdnReverb());
            engine.ready = ready;

            const NoiseSource noise(2);
            // The fade has no settling time: the new late reverb starts from silence, as its twin does.
            const int fade = ready ? int(Reverberation::swapFadeTime * 48000.0 + 0.5) : 0;
            int switchAt = -1;
            for (int b = 0; switchAt < 0 || b * n <= switchAt + fade + 3 * n; ++b)
            {
                ASSERT_LT(b * n, 200 * 512) << name << ": no switch";
                if (b * n == 40 * 512) // the random reverb has long started to sound
                    set(engine, ids::algorithm, 1.0f);
                const Signal32 x = noise.block(b, n);
                const Signal32 y = engine.process(x, false);
                const Signal32 yBefore = before.process(x, false);
                if (switchAt < 0 && engine.getCurrentLateReverb() == &engine.getFdnReverb())
                {
                    switchAt = b * n;
                    ASSERT_GT(peak(yBefore), 1e-3f) << name;
                }
                if (switchAt < 0)
                {
                    ASSERT_EQ(maxDifference(y, yBefore), 0.0f) << name << ", block " << b;
                    continue;
                }
                const Signal32 yAfter = after.process(x, false);
                Signal32 expected(yAfter.getNumChannels(), n);
                for (int c = 0; c < yAfter.getNumChannels(); ++c)
                    for (int k = 0; k < n; ++k)
                    {
                        const int t = b * n + k - switchAt;
                        const float g = t >= fade ? 1.0f : rampShape(t, fade);
                        expected.getWritePointer(c)[k] =
                            yAfter.getReadPointer(c)[k] * g + yBefore.getReadPointer(c)[k] * (1.0f - g);
                    }
                ASSERT_LT(maxDifference(y, expected), 2e-6f) << name << ", " << b * n - switchAt << " samples after the switch";
            }
        }
}

// A host rendering offline gets the same output from every instance with the same input and settings: the
// late reverb's noise starts from the same seed at every reset (not from rand(), as in real time), and a
// rebuilt early-reflection generator swaps in from the block whose update asked for it.
TEST(ReverberationRoadTest, OfflineTheOutputDependsOnlyOnTheInputAndTheSettings)
{
    Reverberation first(false), second(false);
    for (Reverberation* e : { &first, &second })
    {
        set(*e, ids::dryMute, 0.0f);
        e->setNonRealtime(true);
        ASSERT_TRUE(e->setFormat(makeFormat(2), makeFormat(2))); // draws a seed of its own from rand()
        set(*e, ids::roomSize, 70.0f);
    }

    const NoiseSource noise(2);
    const int swapBlocks = (SwapExpectation(48000.0, true).getLength() + 511) / 512;
    for (int b = 0; b < 60; ++b)
    {
        const auto generator = first.getEarlyReflections();
        const Signal32 y = first.process(noise.block(b, 512), false);
        ASSERT_EQ(maxDifference(y, second.process(noise.block(b, 512), false)), 0.0f) << "block " << b;
        // The update of block 10 makes the generator; the swap runs from block 11 for swapBlocks blocks.
        ASSERT_EQ(first.isSwapping(), b >= 10 && b < 10 + swapBlocks) << "block " << b;
        ASSERT_EQ(first.getEarlyReflections() != generator, b == 10 + swapBlocks) << "block " << b;
    }
}

TEST(ReverberationRoadTest, GainTargetsFollowLevelsMutesAndFreeze)
{
    struct Case
    {
        int id;
        float value;
        std::vector<float> dry, reverb, early;
    };
    const std::vector<float> one{ 1.0f, 1.0f }, half{ 0.5f, 0.5f }, zero{ 0.0f, 0.0f };
    const Case cases[] = {
        { ids::freeze, 1.0f, one, one, zero },
        { ids::earlyReflectionsMute, 1.0f, one, one, zero },
        { ids::reverbMute, 1.0f, one, zero, one },
        { ids::reverbLevel, minusSixDecibels, one, half, half },
        { ids::dryMute, 1.0f, zero, one, one },
        { ids::dryLevel, minusSixDecibels, half, one, one },
    };
    for (const Case& c : cases)
    {
        Reverberation engine(false);
        set(engine, ids::dryMute, 0.0f);
        prepare(engine);
        set(engine, c.id, c.value);
        for (int b = 0; b <= 10; ++b)
            engine.process(Signal32(2, 512, 0.0f), false);
        const std::string what = "id " + std::to_string(c.id);
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(engine.getDryGains()[i], c.dry[i], 1e-6f) << what;
            EXPECT_NEAR(engine.getReverbGains()[i], c.reverb[i], 1e-6f) << what;
            EXPECT_NEAR(engine.getEarlyReflectionsGains()[i], c.early[i], 1e-6f) << what;
        }
    }
}

TEST(ReverberationRoadTest, FreezeFadesTheEarlyReflectionsOutOverOneBlock)
{
    Reverberation engine(false), reference(false);
    for (Reverberation* e : { &engine, &reference })
    {
        keepOnlyEarlyReflections(*e);
        prepare(*e);
    }
    set(engine, ids::freeze, 1.0f);
    const NoiseSource noise(2);
    for (int b = 0; b < 12; ++b)
    {
        const Signal32 y = engine.process(noise.block(b, 256), false);
        const Signal32 expected = reference.process(noise.block(b, 256), false);
        // 256 samples: the update lands in block 19; here block 10 is still before it.
        ASSERT_EQ(maxDifference(y, expected), 0.0f) << "block " << b;
    }
    for (int b = 12; b < 22; ++b)
    {
        const Signal32 y = engine.process(noise.block(b, 256), false);
        const Signal32 expected = reference.process(noise.block(b, 256), false);
        if (b < 19)
        {
            ASSERT_EQ(maxDifference(y, expected), 0.0f) << "block " << b;
        }
        else if (b == 19)
        {
            for (int k = 0; k < 256; ++k)
                ASSERT_NEAR(y.getReadPointer(0)[k], expected.getReadPointer(0)[k] * (1.0f - rampShape(k, 256)), 1e-6f);
        }
        else
        {
            ASSERT_EQ(peak(y), 0.0f) << "block " << b;
        }
    }
}

TEST(ReverberationRoadTest, BypassProcessesTheFirstBlockThenResetsAndPassesTheInput)
{
    Reverberation engine(false), twin(false);
    for (Reverberation* e : { &engine, &twin })
    {
        set(*e, ids::dryMute, 0.0f);
        prepare(*e);
    }
    const NoiseSource noise(2);
    for (int b = 0; b < 20; ++b)
        ASSERT_EQ(maxDifference(engine.process(noise.block(b, 512), false), twin.process(noise.block(b, 512), false)), 0.0f);

    // The first bypassed block still sounds with its reverb.
    const Signal32 x = noise.block(20, 512);
    const Signal32 first = engine.process(x, true);
    EXPECT_EQ(maxDifference(first, twin.process(x, false)), 0.0f);
    EXPECT_GT(maxDifference(first, x), 1e-3f);

    // Later bypassed blocks are the input itself.
    for (int b = 21; b < 23; ++b)
    {
        const Signal32 input = noise.block(b, 512);
        EXPECT_EQ(engine.process(input, true).getData(), input.getData());
        twin.process(input, false);
    }

    // The reset at the first bypassed block left no tail behind.
    const Signal32 silence(2, 512, 0.0f);
    EXPECT_EQ(peak(engine.process(silence, false)), 0.0f);
    EXPECT_GT(peak(twin.process(silence, false)), 1e-4f);
}

TEST(ReverberationRoadTest, BypassMapsMonoInputToBothOutputs)
{
    Reverberation engine(false);
    prepare(engine, 1, 2);
    const Signal32 input = NoiseSource(1).block(0, 64);
    engine.process(input, true);
    const Signal32 passed = engine.process(input, true);
    ASSERT_EQ(passed.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(passed.getReadPointer(c)[k], input.getReadPointer(0)[k]);
}

TEST(ReverberationRoadTest, SilenceGateClosesAfterTheReverbHasDiedAway)
{
    // Reverb Time 0.1 s, no pre-delay: the gate closes once silence lasted more than 1.4 s. Blocks of
    // 3000 samples at 48 kHz last 1/16 s, so the 23rd quiet block is the first one gated.
    struct Case
    {
        float level;
        bool freeze;
        bool gated;
    };
    const Case cases[] = {
        { 2.5e-6f, false, true },  { -2.5e-6f, false, true }, { 2.6e-6f, false, false },
        { -2.6e-6f, false, false }, { -0.5f, false, false },   { 2.5e-6f, true, false },
    };
    for (const Case& c : cases)
    {
        Reverberation engine(false);
        set(engine, ids::dryMute, 0.0f);
        set(engine, ids::reverbTime, 0.1f);
        set(engine, ids::freeze, c.freeze ? 1.0f : 0.0f);
        prepare(engine);
        RecordingWriter writer;
        engine.addLevelAnalyzerOutput(&writer);
        const std::string what = "level " + std::to_string(c.level) + (c.freeze ? " frozen" : "");

        const Signal32 x(2, 3000, c.level);
        for (int b = 0; b < 22; ++b)
            ASSERT_GT(peak(engine.process(x, false)), 0.0f) << what << ", block " << b;
        const Signal32 y = engine.process(x, false);
        EXPECT_EQ(peak(y) == 0.0f, c.gated) << what;
        EXPECT_EQ(y.getNumSamples(), 3000);
        EXPECT_EQ(writer.calls, 23);
        EXPECT_EQ(writer.lastBlock.getData(), y.getData());

        if (c.gated)
        {
            // A loud block opens the gate again; the next quiet one is processed.
            EXPECT_GT(peak(engine.process(Signal32(2, 3000, 0.5f), false)), 0.0f) << what;
            EXPECT_GT(peak(engine.process(x, false)), 0.0f) << what;
        }
        engine.removeLevelAnalyzerOutput(&writer);
    }
}

TEST(ReverberationRoadTest, PreDelayLengthFollowsTheValueAndTheSampleRate)
{
    struct Case
    {
        float milliseconds;
        double sampleRate;
        int samples;
    };
    const Case cases[] = { { 0.1f, 44100.0, 4 }, { 500.0f, 48000.0, 24000 }, { 100.0f, 44100.0, 4410 } };
    for (const Case& c : cases)
    {
        Reverberation engine(false);
        prepare(engine, 2, 2, c.sampleRate);
        set(engine, ids::preDelay, c.milliseconds);
        for (int b = 0; b <= 10; ++b)
            engine.process(Signal32(2, 512, 0.0f), false);
        EXPECT_EQ(engine.getPreDelaySamples(), c.samples) << c.milliseconds << " ms";
    }

    // The length in samples follows a new sample rate.
    Reverberation engine(false);
    set(engine, ids::preDelay, 100.0f);
    prepare(engine, 2, 2, 44100.0);
    EXPECT_EQ(engine.getPreDelaySamples(), 4410);
    prepare(engine, 2, 2, 48000.0);
    EXPECT_EQ(engine.getPreDelaySamples(), 4800);
}

TEST(ReverberationRoadTest, PreDelayedSignalsStartWithSilenceAfterAReset)
{
    Reverberation engine(false);
    keepOnlyEarlyReflections(engine);
    set(engine, ids::preDelay, 100.0f);
    prepare(engine, 2, 2, 44100.0);
    const NoiseSource noise(2);
    std::vector<float> left;
    for (int b = 0; b < 12; ++b)
    {
        const Signal32 y = engine.process(noise.block(b, 512), false);
        left.insert(left.end(), y.getReadPointer(0), y.getReadPointer(0) + 512);
    }
    for (int k = 0; k < 4410; ++k)
        ASSERT_EQ(left[std::size_t(k)], 0.0f) << "sample " << k;
    float after = 0.0f;
    for (std::size_t k = 4410; k < left.size(); ++k)
        after = std::max(after, std::fabs(left[k]));
    EXPECT_GT(after, 1e-4f);
}

TEST(ReverberationRoadTest, NarrowSpreadSendsTheMidToBothSides)
{
    for (float spreadValue : { 0.0f, 100.0f, 150.0f })
    {
        Reverberation engine(false);
        keepOnlyEarlyReflections(engine);
        set(engine, ids::spread, spreadValue);
        prepare(engine);
        const Signal32 y = engine.process(NoiseSource(2).block(0, 2048), false);
        float sideDifference = 0.0f;
        for (int k = 0; k < 2048; ++k)
            sideDifference = std::max(sideDifference, std::fabs(y.getReadPointer(0)[k] - y.getReadPointer(1)[k]));
        EXPECT_EQ(sideDifference == 0.0f, spreadValue == 0.0f) << "spread " << spreadValue;
    }
}

TEST(ReverberationRoadTest, ModulationActsOnlyOnTheFeedbackDelayNetwork)
{
    for (int algorithmValue : { 0, 1 })
    {
        Reverberation still(false), modulated(false);
        for (Reverberation* e : { &still, &modulated })
        {
            set(*e, ids::dryMute, 1.0f);
            set(*e, ids::earlyReflectionsMute, 1.0f);
            set(*e, ids::algorithm, float(algorithmValue));
            set(*e, ids::modulationDepth, e == &modulated ? 100.0f : 0.0f);
            prepare(*e);
        }
        const NoiseSource noise(2);
        float difference = 0.0f;
        for (int b = 0; b < 40; ++b)
            difference = std::max(difference, maxDifference(still.process(noise.block(b, 512), false),
                                                            modulated.process(noise.block(b, 512), false)));
        EXPECT_EQ(difference > 0.0f, algorithmValue == 1) << "algorithm " << algorithmValue;
    }
}

TEST(ReverberationRoadTest, SwitchingTheAlgorithmLoadsTheNewLateReverbAndRebuilds)
{
    Reverberation engine(false);
    prepare(engine);
    const auto generator = engine.getEarlyReflections();
    set(engine, ids::reverbTime, 3.0f);
    set(engine, ids::algorithm, 1.0f);
    EXPECT_NE(engine.getFdnReverb().getParameterValue(ids::reverbTime), 3.0f);

    const Signal32 x(2, 512, 0.0f);
    for (int b = 0; b <= 10; ++b)
        engine.process(x, false);
    EXPECT_EQ(engine.getCurrentLateReverb(), &engine.getFdnReverb());
    EXPECT_EQ(engine.getFdnReverb().getParameterValue(ids::reverbTime), 3.0f);
    ASSERT_TRUE(eventually([&] {
        engine.process(x, false);
        return engine.getEarlyReflections() != generator;
    }));

    // Later values reach the new late reverb, not the old one.
    set(engine, ids::roomSize, 77.0f);
    EXPECT_EQ(engine.getFdnReverb().getParameterValue(ids::roomSize), 77.0f);
    EXPECT_NE(engine.getRandomReverb().getParameterValue(ids::roomSize), 77.0f);
}
