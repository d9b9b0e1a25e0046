/*
 * Checks the settings snapshots of processors that combine BaseAudioProcessor with
 * ProcessorSettingsManager. getState writes the binary state (records and any custom data), then
 * an 8-byte name marker and a length-prefixed preset name, and setState reads that back. The same
 * snapshots drive undo and redo stacks, history notifications and the switch between two alternate
 * settings. The Bytes builder assembles the expected layouts field by field so that streams can be
 * compared byte for byte.
 */
#include "processing/SettingsTestProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace zolt;
using namespace zolt::testing;
using ::testing::ElementsAre;

namespace
{
// Matched byte for byte ahead of the name block; setState takes the name only when these eight
// bytes are present.
constexpr std::uint64_t nameMarker = 0x8704AF4A0943473EULL;

// Expected snapshot bytes, built field by field.
struct Bytes
{
    // The argument's type decides how many bytes are written, so call sites cast, as in
    // (std::int32_t). It returns *this so calls can be chained.
    template <typename Value> Bytes& add(Value value)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof(Value));
        return *this;
    }

    // Writes a 32-bit length and then the characters, with no terminator. An empty string adds
    // only the four length bytes.
    Bytes& text(const std::string& s)
    {
        add((std::int32_t)s.size());
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }

    // Numbers ids from 0 in order. For example, records({-6.5f, 2.0f}) gives count 2, then (0,
    // -6.5) and (1, 2.0), which is 20 bytes.
    Bytes& records(std::initializer_list<float> values)
    {
        add((std::int32_t)values.size());
        std::int32_t id = 0;
        for (auto value : values)
            add(id++).add(value);
        return *this;
    }

    std::vector<std::uint8_t> data;
};

// Copies the stream's whole content up to getLength, whatever its current position.
std::vector<std::uint8_t> contentOf(const files::MemoryStream& stream)
{
    return { stream.getDataPtr(), stream.getDataPtr() + stream.getLength() };
}

// Copies the bytes into a new stream with a capacity of 1024.
std::shared_ptr<files::MemoryStream> streamOf(const std::vector<std::uint8_t>& bytes)
{
    auto stream = std::make_shared<files::MemoryStream>(1024);
    stream->write(bytes.data(), (int)bytes.size());
    return stream;
}

// A processor without parameters.
class BareProcessor : public audio::BaseAudioProcessor, public ProcessorSettingsManager
{
public:
    // Preset handling must be initialised with the processor itself before snapshots are taken.
    BareProcessor() { initializePresetHandling(this); }
    // Deletes the parent of the user preset directory recursively, so the test leaves no preset
    // files behind.
    ~BareProcessor() override { getUserPresetDirectory().getParentDirectory().deleteRecursively(); }
    std::string getName() override { return processorNameForTest() + " bare"; }
};

// Each test gets a fresh processor and an empty stream with a capacity of 1024.
class SettingsSnapshots : public ::testing::Test
{
protected:
    SettingsTestProcessor processor{ processorNameForTest() };
    std::shared_ptr<files::MemoryStream> stream = std::make_shared<files::MemoryStream>(1024);
};
} // namespace

TEST_F(SettingsSnapshots, SnapshotIsTheBinaryStateFollowedByTheName)
{
    processor.setValues(-6.5f, 2.0f, 75.0f);
    processor.setCurrentPresetName("Hall");

    EXPECT_TRUE(processor.getState(stream));

    // Three values are set, but four records are written: id 2 has no value and is saved as 0.0
    // between them.
    EXPECT_EQ(contentOf(*stream), Bytes().records({ -6.5f, 2.0f, 0.0f, 75.0f }).add(nameMarker).text("Hall").data);
}

TEST(SettingsSnapshotsBare, EmptySnapshotIsSixteenBytesAndAccepted)
{
    BareProcessor processor;
    processor.setCurrentPresetName({});
    auto stream = std::make_shared<files::MemoryStream>(1024);

    // 4 count bytes + 8 marker bytes + 4 name-length bytes = 16 bytes, with no records at all.
    processor.getState(stream);
    EXPECT_EQ(contentOf(*stream), Bytes().records({}).add(nameMarker).text("").data);

    processor.setCurrentPresetName("Before");
    // An empty name block replaces "Before" with an empty name rather than leaving it unchanged.
    EXPECT_TRUE(processor.setState(stream));
    EXPECT_EQ(processor.getCurrentPresetName(), "");
}

TEST(SettingsSnapshotsCustomData, BlobsFollowTheBinaryStateAgainWithoutMarker)
{
    const std::string curve("\x01\x02\0\x03", 4);
    CustomDataTestProcessor processor(processorNameForTest(), { { "curve", curve } });
    processor.setCurrentPresetName("C");
    auto stream = std::make_shared<files::MemoryStream>(1024);

    processor.getState(stream);

    // The blob appears twice: once after the records behind customDataMarker, and again with its
    // own count but without a marker, before the name block.
    const auto expected = Bytes()
                              .records({ 0.0f, 1.0f, 0.0f, 40.0f })
                              .add(audio::BaseAudioProcessor::customDataMarker)
                              .add((std::int32_t)1)
                              .text("curve")
                              .text(curve)
                              .add((std::int32_t)1)
                              .text("curve")
                              .text(curve)
                              .add(nameMarker)
                              .text("C");
    EXPECT_EQ(contentOf(*stream), expected.data);

    processor.blobs.clear();
    processor.setCurrentPresetName("Other");
    // Restoring yields one blob, not two, and the preset name comes from the name block.
    EXPECT_TRUE(processor.setState(stream));
    ASSERT_EQ(processor.blobs.size(), 1u);
    EXPECT_EQ(processor.blobs[0].second, curve);
    EXPECT_EQ(processor.getCurrentPresetName(), "C");
}

TEST_F(SettingsSnapshots, ShortStreamsAreRefused)
{
    processor.setValues(-6.5f, 2.0f, 75.0f);
    SettingsRecorder recorder(processor);

    // Count plus one record makes 12 bytes, fewer than the 16 of even an empty snapshot, so the
    // values stay put and nothing is announced.
    EXPECT_FALSE(processor.setState(streamOf(Bytes().records({ 0.0f }).data))); // 12 bytes

    EXPECT_THAT(processor.values(), ElementsAre(-6.5f, 2.0f, 75.0f));
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(SettingsSnapshots, NameIsTakenOnlyFromAMarkedNameBlock)
{
    processor.setCurrentPresetName("Kept");

    const std::vector<std::uint8_t> withoutName = Bytes().records({ -1.0f, 2.0f, 0.0f, 10.0f }).data;
    // An 8-byte value other than nameMarker: the records still apply, but the following text is
    // not taken as a name.
    const std::vector<std::uint8_t> withOtherTail =
        Bytes().records({ -2.0f, 3.0f, 0.0f, 20.0f }).add((std::uint64_t)1).text("Wrong").data;

    EXPECT_TRUE(processor.setState(streamOf(withoutName)));
    EXPECT_THAT(processor.values(), ElementsAre(-1.0f, 2.0f, 10.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Kept");

    EXPECT_TRUE(processor.setState(streamOf(withOtherTail)));
    EXPECT_THAT(processor.values(), ElementsAre(-2.0f, 3.0f, 20.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Kept");
}

TEST_F(SettingsSnapshots, ShortSnapshotOverALongerOneReadsBackShort)
{
    processor.setCurrentPresetName("A rather long preset name");
    processor.getState(stream);
    const auto longLength = stream->getLength();

    processor.setValues(-9.0f, 3.0f, 90.0f);
    processor.setCurrentPresetName("B");
    processor.getState(stream);
    // getState overwrites from the start without shrinking the stream, so the old tail stays after
    // the shorter snapshot.
    EXPECT_EQ(stream->getLength(), longLength) << "the stream is not truncated";

    processor.setValues(0.0f, 0.0f, 0.0f);
    processor.setCurrentPresetName("Other");
    // Reading stops at the length-prefixed name "B", so the leftover tail is never read.
    EXPECT_TRUE(processor.setState(stream));
    EXPECT_THAT(processor.values(), ElementsAre(-9.0f, 3.0f, 90.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "B");
}

TEST_F(SettingsSnapshots, UndoAndRedoWalkTheStacks)
{
    SettingsRecorder recorder(processor);
    // Undo and redo on empty stacks change nothing and announce nothing.
    processor.undo();
    processor.redo();
    EXPECT_TRUE(recorder.log.empty()) << "empty stacks: nothing happens";

    processor.setValues(-1.0f, 0.0f, 10.0f);
    processor.setCurrentPresetName("A");
    processor.storeUndoState();
    processor.setValues(-2.0f, 2.0f, 20.0f);
    processor.setCurrentPresetName("B");
    processor.storeUndoState();
    processor.setValues(-3.0f, 3.0f, 30.0f);
    processor.setCurrentPresetName("C");

    recorder.log.clear();
    processor.undo();
    EXPECT_THAT(processor.values(), ElementsAre(-2.0f, 2.0f, 20.0f));
    // Undo applies the settings first and only then announces the restored name.
    EXPECT_THAT(recorder.log, ElementsAre("settings", "name B"));

    processor.undo();
    EXPECT_THAT(processor.values(), ElementsAre(-1.0f, 0.0f, 10.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "A");

    processor.undo(); // nothing left
    EXPECT_EQ(processor.getCurrentPresetName(), "A");

    processor.redo();
    processor.redo();
    EXPECT_THAT(processor.values(), ElementsAre(-3.0f, 3.0f, 30.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "C");

    processor.undo();
    EXPECT_EQ(processor.getCurrentPresetName(), "B");
    // Storing after an undo clears the redo stack. The next undo then returns to this newly stored
    // B, and the one after that returns to A.
    processor.storeUndoState(); // a new edit forgets what could be redone
    processor.redo();
    EXPECT_EQ(processor.getCurrentPresetName(), "B");
    processor.undo();
    EXPECT_EQ(processor.getCurrentPresetName(), "B");
    processor.undo();
    EXPECT_EQ(processor.getCurrentPresetName(), "A");
}

TEST_F(SettingsSnapshots, UndoHistoryTellsWhatCanBeUndoneAndRedone)
{
    struct HistoryRecorder : ProcessorSettingsManager::Listener
    {
        void presetNameChanged(const juce::String&) override {}
        void undoHistoryChanged() override { ++changes; }
        int changes = 0;
    } recorder;
    processor.ProcessorSettingsManager::addListener(&recorder);

    struct Step
    {
        const char* action;
        bool canUndo;
        bool canRedo;
        int announcements; // each change of the history is told once; an empty undo or redo tells nothing
    };
    // Each row gives the state after its action. Two stores enable undo; two undos enable redo and
    // empty the undo side, and a third undo has no effect. A redo enables undo again, and a later
    // store clears redo.
    const Step steps[] = {
        { "start", false, false, 0 }, { "undo", false, false, 0 }, { "redo", false, false, 0 },
        { "store", true, false, 1 },  { "store", true, false, 1 },  { "undo", true, true, 1 },
        { "undo", false, true, 1 },   { "undo", false, true, 0 },   { "redo", true, true, 1 },
        { "store", true, false, 1 },  { "redo", true, false, 0 },
    };

    for (const auto& step : steps)
    {
        const std::string action = step.action;
        recorder.changes = 0;
        if (action == "store")
            processor.storeUndoState();
        else if (action == "undo")
            processor.undo();
        else if (action == "redo")
            processor.redo();

        SCOPED_TRACE(action);
        EXPECT_EQ(processor.canUndo(), step.canUndo);
        EXPECT_EQ(processor.canRedo(), step.canRedo);
        EXPECT_EQ(recorder.changes, step.announcements);
    }

    processor.ProcessorSettingsManager::removeListener(&recorder);
}

TEST_F(SettingsSnapshots, AlternateSettingsSwapAndCopy)
{
    processor.setValues(-6.0f, 2.0f, 60.0f);
    processor.setCurrentPresetName("Mine");

    // The first switch shows the alternate set; the second switch restores the edited values and
    // the name "Mine".
    processor.switchToAlternateSettings(); // B starts as the settings at set-up, taken before a preset was named
    EXPECT_THAT(processor.values(), ElementsAre(0.0f, 1.0f, 40.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "");

    processor.switchToAlternateSettings();
    EXPECT_THAT(processor.values(), ElementsAre(-6.0f, 2.0f, 60.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Mine");

    // Copies the current settings and name into the alternate set, so switching then shows
    // identical values.
    processor.copyToAlternate();
    processor.switchToAlternateSettings();
    EXPECT_THAT(processor.values(), ElementsAre(-6.0f, 2.0f, 60.0f));
    EXPECT_EQ(processor.getCurrentPresetName(), "Mine");
}
