// Construction, formats, parameter forwarding, the writer list, the dispersion response and teardown.

#include "engine/ReverberationTestSupport.h"

#include "foundation/DeferredRelease.h"
#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/VectorLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>

using namespace zolt::audio;
using namespace zolt::audio::testing;

TEST(ReverberationTest, ConstructsEitherParameterSetWithoutProcessingState)
{
    for (bool full : { false, true })
    {
        Reverberation engine(full);
        EXPECT_EQ(engine.getNumOfParameters(), full ? 93 : 56);
        EXPECT_EQ(engine.hasParameter(ids::dryPanning), full);
        EXPECT_EQ(engine.getParameterDescription(ids::spread).name, full ? "Spread" : "Stereo Spread");
        EXPECT_EQ(engine.getCurrentLateReverb(), &engine.getRandomReverb());
        EXPECT_EQ(engine.getEarlyReflections()->getNumOfSamplesInIR(), 0);
        EXPECT_TRUE(engine.getDryGains().empty());
        EXPECT_FALSE(engine.hasThreadPool());
        EXPECT_FALSE(engine.isRebuildPending());
    }
}

// A refused format leaves the signal path as it was; until formats are accepted the engine resets nothing
// and outputs silence, whatever rate it was offered (far too low a rate used to end in a vector-library
// exception or an endless loop).
TEST(ReverberationTest, RefusesDifferentRatesTooLowARateAndFormatsWithoutSpeakers)
{
    struct Case
    {
        AudioFormat input;
        AudioFormat output;
    };
    const Case cases[] = {
        { makeFormat(2, 44100.0), makeFormat(2, 48000.0) },
        { makeFormat(0), makeFormat(2) },
        { makeFormat(2), makeFormat(0) },
        { makeFormat(2, 1.0), makeFormat(2, 1.0) },
        { makeFormat(2, 4.0), makeFormat(2, 4.0) },
        { makeFormat(2, 6.0), makeFormat(2, 6.0) },
        { makeFormat(2, 8.0), makeFormat(2, 8.0) },
        { makeFormat(1, 32.0), makeFormat(2, 32.0) },
        { makeFormat(2, 48.0), makeFormat(2, 48.0) },
        { makeFormat(2, Reverberation::minimumSampleRate - 1.0), makeFormat(2, Reverberation::minimumSampleRate - 1.0) },
    };
    for (const Case& c : cases)
    {
        Reverberation engine(false);
        prepare(engine);
        std::vector<std::string> log;
        struct Listener : BaseAudioProcessor::Listener
        {
            int formatChanges = 0;
            void formatChanged(const AudioFormat&, const AudioFormat&) override { ++formatChanges; }
        } listener;
        engine.addListener(&listener);

        EXPECT_FALSE(engine.setFormat(c.input, c.output));
        EXPECT_EQ(engine.getInputFormat(), c.input);
        EXPECT_EQ(engine.getOutputFormat(), c.output);
        EXPECT_EQ(listener.formatChanges, 1);
        // The sub-processors keep the format they had.
        EXPECT_EQ(engine.getRandomReverb().getInputFormat(), makeFormat(2));
        EXPECT_EQ(engine.getEarlyReflections()->getOutputFormat(), makeFormat(2));
        engine.removeListener(&listener);

        engine.reset();
        const Signal32 y = engine.process(Signal32(c.input.getNumChannels(), 64, 0.5f), false);
        EXPECT_EQ(y.getNumChannels(), c.output.getNumChannels());
        EXPECT_EQ(y.getNumSamples(), 64);
        EXPECT_EQ(peak(y), 0.0f);
    }

    // The lowest rate served.
    Reverberation engine(false);
    const AudioFormat lowest = makeFormat(2, Reverberation::minimumSampleRate);
    EXPECT_TRUE(engine.setFormat(lowest, lowest));
}

TEST(ReverberationTest, AcceptedFormatLeavesTheEngineReset)
{
    Reverberation engine(false);
    prepare(engine, 1, 2);
    EXPECT_EQ(engine.getDryGains().size(), 2u);
    EXPECT_EQ(engine.getReverbGains().size(), 2u);
    EXPECT_EQ(engine.getEarlyReflectionsGains(), (std::vector<float>{ 1.0f, 1.0f }));
    EXPECT_FALSE(engine.getPendingDispersionResponse().hasStorage());
    EXPECT_GT(engine.getEarlyReflections()->getNumOfSamplesInIR(), 0);
    EXPECT_EQ(engine.getEarlyReflections()->getInputFormat(), makeFormat(1));

    const Signal32 y = engine.process(NoiseSource(1).block(0, 256), false);
    EXPECT_EQ(y.getNumChannels(), 2);
    EXPECT_EQ(y.getNumSamples(), 256);
}

TEST(ReverberationTest, ForwardsValuesToTheSubProcessorsThatDeclareThem)
{
    Reverberation engine(false);
    prepare(engine);
    auto generator = engine.getEarlyReflections();
    RandomReverb& random = engine.getRandomReverb();
    FdnReverb& fdn = engine.getFdnReverb();

    struct Case
    {
        int id;
        float value;
        bool inGenerator;
        bool inLateReverb;
    };
    const Case cases[] = {
        { ids::reverbTime, 3.0f, true, true },
        { ids::preDelay, 50.0f, false, false },
        { ids::spread, 50.0f, false, true },
        { ids::earlyReflectionsBoost, 6.0f, true, false },
    };
    for (const Case& c : cases)
    {
        set(engine, c.id, c.value);
        EXPECT_EQ(engine.getParameterValue(c.id), c.value);
        EXPECT_EQ(generator->hasParameter(c.id) && generator->getParameterValue(c.id) == c.value, c.inGenerator)
            << "id " << c.id;
        EXPECT_EQ(random.hasParameter(c.id) && random.getParameterValue(c.id) == c.value, c.inLateReverb)
            << "id " << c.id;
    }
    // The late reverb that is not current receives nothing.
    EXPECT_NE(fdn.getParameterValue(ids::reverbTime), 3.0f);

    // The value asked for is forwarded even when the engine keeps its own (within half a display step).
    random.setParameterValue(ids::reverbTime, 2.0f, nullptr, false);
    set(engine, ids::reverbTime, 3.001f);
    EXPECT_EQ(engine.getParameterValue(ids::reverbTime), 3.0f);
    EXPECT_FLOAT_EQ(random.getParameterValue(ids::reverbTime), 3.001f);

    EXPECT_THROW(set(engine, 200, 1.0f), std::out_of_range);
}

TEST(ReverberationTest, WritersGetEveryBlockOnceInRegistrationOrderUntilRemoved)
{
    Reverberation engine(false);
    prepare(engine);
    std::vector<int> order;
    RecordingWriter first(&order, 1), second(&order, 2), unknown(&order, 3);
    engine.addLevelAnalyzerOutput(&first);
    engine.addLevelAnalyzerOutput(&second);
    engine.addLevelAnalyzerOutput(&first);

    const NoiseSource noise(2);
    // A processed block, a first and a second bypassed block: one round of writes each.
    const Signal32 processed = engine.process(noise.block(0, 128), false);
    engine.process(noise.block(1, 128), true);
    const Signal32 passed = engine.process(noise.block(2, 128), true);
    EXPECT_EQ(order, (std::vector<int>{ 1, 2, 1, 1, 2, 1, 1, 2, 1 }));
    EXPECT_EQ(second.lastBlock.getData(), passed.getData());

    order.clear();
    engine.removeLevelAnalyzerOutput(&unknown);
    engine.removeLevelAnalyzerOutput(&first);
    engine.process(noise.block(3, 128), false);
    EXPECT_EQ(order, (std::vector<int>{ 2 }));
    EXPECT_EQ(first.calls, 6);
    engine.removeLevelAnalyzerOutput(&second);
}

TEST(ReverberationTest, DispersionResponseIsAnAllPassSizedByTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int length;
    };
    const Case cases[] = { { 22050.0, 1024 }, { 44100.0, 2048 }, { 48000.0, 2048 }, { 96000.0, 4096 }, { 192000.0, 8192 } };
    for (const Case& c : cases)
    {
        Reverberation engine(false);
        prepare(engine, 1, 1, c.sampleRate);

        // Dispersion 0: a unit impulse.
        engine.updateDispersionFilter();
        const Signal32 impulse = engine.getPendingDispersionResponse();
        ASSERT_EQ(impulse.getNumSamples(), c.length);
        EXPECT_NEAR(impulse.getReadPointer(0)[0], 1.0f, 1e-5f);
        for (int k = 1; k < c.length; ++k)
            ASSERT_NEAR(impulse.getReadPointer(0)[k], 0.0f, 1e-5f);

        // Dispersion 25: unit gain (the real transform keeps only the real part at the Nyquist bin), group
        // delay falling from a quarter of the length to none.
        set(engine, ids::dispersion, 25.0f);
        engine.updateDispersionFilter();
        const ComplexSignal32 spectrum = FourierTransform().forwardReal(engine.getPendingDispersionResponse());
        const int bins = c.length / 2 + 1;
        const std::complex<float>* h = spectrum.getReadPointer(0);
        for (int i = 0; i < bins - 1; ++i)
            ASSERT_NEAR(std::abs(h[i]), 1.0f, 1e-3f) << "bin " << i;
        auto groupDelay = [&](int i) {
            const double step = std::arg(std::complex<double>(h[i + 1]) / std::complex<double>(h[i]));
            return -step / (2.0 * M_PI / c.length);
        };
        EXPECT_NEAR(groupDelay(0), c.length / 4.0, 1.0);
        EXPECT_NEAR(groupDelay(bins - 3), 0.0, 1.0);
        EXPECT_GT(groupDelay(10), groupDelay(100));
    }
}

TEST(ReverberationTest, ResetLoadsAPendingDispersionResponseAtOnce)
{
    Reverberation engine(false);
    prepare(engine);
    set(engine, ids::dispersion, 40.0f);
    engine.updateDispersionFilter();
    ASSERT_TRUE(engine.getPendingDispersionResponse().hasStorage());
    engine.reset();
    EXPECT_FALSE(engine.getPendingDispersionResponse().hasStorage());
}

TEST(ReverberationTest, DestroyingDuringARebuildWaitsForIt)
{
    // The rebuild reads the late reverbs and the formats: the engine must not go before the worker stops. Once
    // the destructor has returned, nothing the rebuild made is left: the signal storage in use is what it was
    // before the engine (what one engine leaves to the process, the shared tables of its late reverb, is made
    // by a first one).
    { Reverberation first(false); prepare(first); }
    const NoiseSource noise(2);
    for (int round = 0; round < 4; ++round)
    {
        zolt::DeferredRelease::releaseNow();
        const auto before = zolt::vlib::getBytesInUse();
        {
            Reverberation engine(false);
            prepare(engine);
            set(engine, ids::roomSize, 50.0f + 10.0f * float(round)); // never the default: a rebuild is posted
            // The eleventh block posts the rebuild; the engine goes while the worker makes it.
            for (int b = 0; b < 11; ++b)
                engine.process(noise.block(b, 512), false);
        }
        zolt::DeferredRelease::releaseNow();
        EXPECT_EQ(zolt::vlib::getBytesInUse(), before) << "round " << round;
    }
}

// The tail: pre-delay, the early reflections' response and the slowest band's reverb time; infinite frozen.
TEST(ReverberationTest, TheTailFollowsReverbTimeDecayBandsPreDelayAndFreeze)
{
    const struct
    {
        int id;
        float value;
        double lateTail; // the late reverb's share
    } cases[] = {
        { ids::reverbTime, 2.0f, 2.0 },                       // the default decay bands only cut
        { ids::reverbTime, 5.0f, 5.0 },
        { ids::decayBands + ids::lowShelfEnable, 1.0f, 2.0 }, // the default low shelf keeps 100 %
        { ids::preDelay, 250.0f, 2.25 },
    };
    for (const auto& c : cases)
    {
        Reverberation engine(false);
        prepare(engine);
        set(engine, c.id, c.value);
        const double early = engine.getEarlyReflections()->getNumOfSamplesInIR() / 48000.0;
        EXPECT_GT(early, 0.0);
        EXPECT_NEAR(engine.getTailLengthSeconds(), c.lateTail + early, 0.01) << "id " << c.id;
    }

    // A longer low shelf lengthens the lowest band's decay; Freeze holds the sound for ever.
    Reverberation engine(false);
    prepare(engine);
    const double early = engine.getEarlyReflections()->getNumOfSamplesInIR() / 48000.0;
    set(engine, ids::decayBands + ids::lowShelfEnable, 1.0f);
    set(engine, ids::decayBands + ids::lowShelfLevel, 150.0f);
    EXPECT_NEAR(engine.getTailLengthSeconds(), 3.0 + early, 0.1);
    set(engine, ids::freeze, 1.0f);
    EXPECT_EQ(engine.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
}
