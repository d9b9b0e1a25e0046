#include "ui/UiTestSupport.h"
#include "ui/widgets/AnalyzerTestSupport.h"
#include "ui/widgets/BaseAnalyzer.h"

#include <thread>

namespace
{
using zolt::audio::Signal32;

// A block whose samples count on from start (channel c holds the count plus 1000 c), so chunks show
// exactly which samples they were cut from.
Signal32 makeRamp(int channels, int length, int start)
{
    Signal32 block(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            block.getWritePointer(c)[i] = float(start + i + 1000 * c);
    return block;
}

// Records each chunk it is handed (the copy keeps the samples: the analyzer writes its next chunk elsewhere).
class RecordingAnalyzer : public BaseAnalyzer
{
public:
    bool analyze(const Signal32& chunk, std::int64_t) override
    {
        chunks.push_back(chunk);
        if (onAnalyze)
            onAnalyze();
        const bool result = answers.empty() ? true : answers.front();
        if (! answers.empty())
            answers.erase(answers.begin());
        return result;
    }

    std::vector<Signal32> chunks;
    std::vector<bool> answers; // answered in turn; true once they run out
    std::function<void()> onAnalyze;
};

class BaseAnalyzerTest : public zolt::testing::UiTest
{
protected:
    void writeRamp(int channels, int total, int blockSize)
    {
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min(blockSize, total - done);
            analyzer.write(makeRamp(channels, n, written));
            written += n;
        }
    }

    RecordingAnalyzer analyzer;
    int written = 0;
};

TEST_F(BaseAnalyzerTest, ChunksLastTwentyMillisecondsRoundedToEven)
{
    const struct
    {
        double rate;
        int chunk;
    } cases[] = { { 44100.0, 882 }, { 48000.0, 960 }, { 96000.0, 1920 }, { 44125.0, 882 }, { 44175.0, 884 },
                  { 0.0, 0 } };
    for (const auto& c : cases)
    {
        analyzer.setFormat(zolt::testing::makeAnalyzerFormat(2, c.rate));
        EXPECT_EQ(analyzer.getChunkSize(), c.chunk) << c.rate;
        EXPECT_EQ(analyzer.getHopSize(), c.chunk) << c.rate;
        EXPECT_FALSE(analyzer.isIdle());
    }
}

TEST_F(BaseAnalyzerTest, AnIdleAnalyzerQueuesNothingUntilSoundArrives)
{
    EXPECT_TRUE(analyzer.isIdle());
    analyzer.write(Signal32(2, 480, 0.0f));
    analyzer.write(Signal32(2, 480, 1e-11f)); // an RMS of 1e-10 or less is silence
    analyzer.write(Signal32());
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 0);
    analyzer.timerCallback();
    EXPECT_TRUE(analyzer.chunks.empty());

    analyzer.write(Signal32(2, 480, 1e-9f));
    EXPECT_FALSE(analyzer.isIdle());
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 480);
}

TEST_F(BaseAnalyzerTest, CutsTheQueuedBlocksIntoChunksAndKeepsOneChunkBack)
{
    analyzer.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));

    writeRamp(2, 960, 100);
    analyzer.timerCallback();
    EXPECT_TRUE(analyzer.chunks.empty()) << "exactly one chunk's worth stays queued";

    writeRamp(2, 1, 1);
    analyzer.timerCallback();
    ASSERT_EQ(analyzer.chunks.size(), 1u);
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 1);

    writeRamp(2, 3 * 960, 256);
    analyzer.timerCallback();
    ASSERT_EQ(analyzer.chunks.size(), 4u);
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 1);

    // Every chunk continues where the one before ended, across the blocks' boundaries, on both channels.
    for (std::size_t k = 0; k < analyzer.chunks.size(); ++k)
    {
        const auto& chunk = analyzer.chunks[k];
        ASSERT_EQ(chunk.getNumChannels(), 2);
        ASSERT_EQ(chunk.getNumSamples(), 960);
        for (int i = 0; i < 960; i += 137)
        {
            EXPECT_EQ(chunk.getReadPointer(0)[i], float(960 * int(k) + i)) << k << " " << i;
            EXPECT_EQ(chunk.getReadPointer(1)[i], float(960 * int(k) + i + 1000)) << k << " " << i;
        }
    }
}

TEST_F(BaseAnalyzerTest, GoesIdleWhenTheAnalysisSeesNoActivity)
{
    analyzer.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
    analyzer.answers = { true, false, true };
    writeRamp(2, 4 * 960 + 1, 480);
    analyzer.timerCallback();
    // The pass goes on after the false answer; the last answer decides.
    EXPECT_EQ(analyzer.chunks.size(), 4u);
    EXPECT_FALSE(analyzer.isIdle());

    analyzer.answers = { false };
    writeRamp(2, 960, 480);
    analyzer.timerCallback();
    EXPECT_TRUE(analyzer.isIdle());
    const int queued = analyzer.getNumQueuedSamples();

    // Idle: silent blocks are dropped and the timer analyses nothing.
    analyzer.write(Signal32(2, 4000, 0.0f));
    EXPECT_EQ(analyzer.getNumQueuedSamples(), queued);
    analyzer.timerCallback();
    EXPECT_EQ(analyzer.chunks.size(), 5u);

    // Sound wakes it up; a reset too.
    writeRamp(2, 960, 480);
    EXPECT_FALSE(analyzer.isIdle());
    analyzer.timerCallback();
    EXPECT_EQ(analyzer.chunks.size(), 6u);
}

TEST_F(BaseAnalyzerTest, ResetAndDoubleClickEmptyTheQueueAndWakeTheAnalyzer)
{
    analyzer.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
    analyzer.answers = { false };
    writeRamp(2, 1500, 500);
    analyzer.timerCallback();
    ASSERT_TRUE(analyzer.isIdle());
    ASSERT_GT(analyzer.getNumQueuedSamples(), 0);

    analyzer.reset();
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 0);
    EXPECT_FALSE(analyzer.isIdle());
    analyzer.write(Signal32(2, 500, 0.0f));
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 500);

    analyzer.answers = { false };
    writeRamp(2, 1000, 500);
    analyzer.timerCallback();
    ASSERT_TRUE(analyzer.isIdle());
    analyzer.setSize(100, 100);
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 50.0f }, {}, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &analyzer, &analyzer, juce::Time(), { 50.0f, 50.0f }, juce::Time(),
                                 2, false);
    analyzer.mouseDoubleClick(click);
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 0);
    EXPECT_FALSE(analyzer.isIdle());
}

TEST_F(BaseAnalyzerTest, MoreThanASecondQueuedIsDiscardedAndReported)
{
    analyzer.setFormat(zolt::testing::makeAnalyzerFormat(1, 8000.0));
    writeRamp(1, 8000, 1000);
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 8000) << "one second is no overflow yet";
    writeRamp(1, 1000, 1000);
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 9000);

    ::testing::internal::CaptureStderr();
    writeRamp(1, 500, 500);
    // Everything before went; the new block stays.
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 500);
    analyzer.timerCallback();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Analyzer queue overflow occurred\n");
    // The next analysis starts with the block after the overflow.
    writeRamp(1, 1000, 1000);
    analyzer.timerCallback();
    ASSERT_FALSE(analyzer.chunks.empty());
    EXPECT_EQ(analyzer.chunks.front().getReadPointer(0)[0], 9000.0f);
}

TEST_F(BaseAnalyzerTest, BlocksOfAnotherChannelCountStartTheQueueAnew)
{
    analyzer.setFormat(zolt::testing::makeAnalyzerFormat(2, 8000.0));
    writeRamp(2, 100, 100);
    writeRamp(1, 200, 100);
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 200);
    writeRamp(1, 1, 1);
    analyzer.timerCallback();
    ASSERT_EQ(analyzer.chunks.size(), 1u);
    EXPECT_EQ(analyzer.chunks[0].getNumChannels(), 1);
    EXPECT_EQ(analyzer.chunks[0].getReadPointer(0)[0], 100.0f);

    // More channels than the storage was made for: the first ones are kept.
    writeRamp(3, 161, 161);
    analyzer.timerCallback();
    ASSERT_EQ(analyzer.chunks.size(), 2u);
    EXPECT_EQ(analyzer.chunks[1].getNumChannels(), 2);
    EXPECT_EQ(analyzer.chunks[1].getReadPointer(1)[0], 1301.0f);
}

TEST_F(BaseAnalyzerTest, WithoutAFormatTheQueuedAudioIsAnalysedAsOneBlock)
{
    analyzer.write(makeRamp(2, 300, 0));
    analyzer.timerCallback();
    ASSERT_EQ(analyzer.chunks.size(), 1u);
    EXPECT_EQ(analyzer.chunks[0].getNumSamples(), 300);
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 0);
}

TEST_F(BaseAnalyzerTest, TheWriterCopiesTheBlockAndKeepsNoReferenceToIt)
{
    // Were the block's storage still shared, the engine would have to copy its next output block.
    analyzer.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
    Signal32 block = makeRamp(2, 961, 0);
    analyzer.write(block);
    EXPECT_EQ(block.getData().use_count(), 1);

    // The engine reuses its block for the next one: what was queued stays as it was written.
    block.getWritePointer(0)[0] = -1.0f;
    analyzer.timerCallback();
    ASSERT_EQ(analyzer.chunks.size(), 1u);
    EXPECT_EQ(analyzer.chunks[0].getReadPointer(0)[0], 0.0f);
}

TEST_F(BaseAnalyzerTest, TheWriterNeverWaitsForTheAnalysis)
{
    // A block written while a chunk is being analysed must get through: the analysis holds no lock that the
    // writer takes. (Were it otherwise, this test would never finish.)
    analyzer.setFormat(zolt::testing::makeAnalyzerFormat(2, 48000.0));
    writeRamp(2, 961, 961);
    int writtenDuringAnalysis = 0;
    analyzer.onAnalyze = [&] {
        std::thread audio([&] { analyzer.write(makeRamp(2, 256, 961)); });
        audio.join();
        writtenDuringAnalysis = analyzer.getNumQueuedSamples();
        analyzer.onAnalyze = nullptr;
    };
    analyzer.timerCallback();
    EXPECT_EQ(writtenDuringAnalysis, 961 + 256);
    // The analysed chunk was dropped afterwards; the block written meanwhile stays queued behind it.
    EXPECT_EQ(analyzer.getNumQueuedSamples(), 1 + 256);
}

TEST_F(BaseAnalyzerTest, SettingsChangesReachTheSubclass)
{
    struct SettingsAnalyzer : RecordingAnalyzer
    {
        void settingsChanged() override { ++changes; }
        int changes = 0;
    } withSettings;

    withSettings.settings.setProperty(7, 1.5f, true);
    withSettings.settings.setProperty(7, 2.5f, false);
    EXPECT_EQ(withSettings.changes, 1);
    EXPECT_FALSE(withSettings.hasSettings());
    EXPECT_TRUE(withSettings.getSettingsRepresentations().empty());
    EXPECT_FALSE(withSettings.getWantsKeyboardFocus());
    EXPECT_EQ(withSettings.allowedPositions.size(), 5u);
}
} // namespace
