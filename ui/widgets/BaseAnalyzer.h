#pragma once

#include "engine/SampleFifo.h"
#include "foundation/PropertyContainer.h"
#include "foundation/PropertyRepresentation.h"
#include "processing/AudioFormat.h"
#include "processing/BaseAudioWriter.h"
#include "ui/widgets/DockableComponent.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/PropertyEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace zolt
{
// A host's musical time format. No analyzer of this program reads it.
struct TimeFormatSettings
{
    int format = 0;
    double tempo = 120.0;
    int beatsPerBar = 4;
};
} // namespace zolt

// Whether the host's transport runs: the analyzers tell 0 from every other value.
enum PlaybackState : int
{
    playbackRunning = 0,
    playbackStopped = 1
};

// The base of the analyzer displays. A processor hands the analyzer each output block on its audio thread
// (write); the analyzer copies the samples into storage it made beforehand, and a 40 ms timer on the message
// thread cuts what was queued into chunks of 20 ms, hands each to the subclass's analyze and repaints. When
// the analysis reports no activity and the input stays silent, the analyzer goes idle and queues nothing
// until sound returns. A wrench button in the bottom-left corner opens the subclass's settings in a modal
// dialog; a double click resets the analysis.
//
// Threads and locks: write runs on the audio thread and takes only queueLock, for the copy of its block;
// the message thread holds queueLock only to copy a chunk out, to drop samples or to swap in new storage,
// never while it analyses. Everything else runs on the message thread; lock (recursive) serialises the
// analysis pass with format changes, resets and settings, so subclasses may take it again from inside.
class BaseAnalyzer : public zolt::audio::BaseAudioWriter,
                     public zolt::PropertyContainer::Listener,
                     public DockableComponent,
                     public juce::Timer,
                     public PropertyEditor::Listener,
                     public juce::Button::Listener
{
public:
    using Signal32 = zolt::audio::Signal32;
    using AudioFormat = zolt::audio::AudioFormat;
    using RepresentationList = std::list<std::shared_ptr<zolt::BasePropertyRepresentation>>;

    BaseAnalyzer();
    ~BaseAnalyzer() override;

    // Audio thread: queues the block's samples unless the analyzer is idle and the block silent.
    void write(const Signal32& block) override;

    // Each override calls the base first.
    // The stream's format: 20 ms chunks at its rate, storage for two seconds of it, an emptied queue, active.
    virtual void setFormat(const AudioFormat& newFormat);
    // Empties the queue and makes the analyzer active.
    virtual void reset();

    virtual void setTimeFormat(const zolt::TimeFormatSettings& settings);
    void timerCallback() override;
    virtual void playbackStateChanged(PlaybackState previous, PlaybackState current);
    // Measures one chunk, under lock; false when the display shows no activity any more.
    virtual bool analyze(const Signal32& chunk, std::int64_t chunkPosition) = 0;

    // Subclasses with settings fill `settings` and `persistentKeys` in their constructor and override these.
    virtual bool hasSettings();
    virtual RepresentationList getSettingsRepresentations();
    // Reads `settings` into the working state.
    virtual void settingsChanged();

    // Apply in the settings dialog, after every row stored its value.
    void onApply(PropertyEditor* editor, zolt::PropertyContainer* container) override;
    void propertyChanged(int id, const Variant& value) override;
    // The settings button opens the settings dialog.
    void buttonClicked(juce::Button* button) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    // Shows the settings button, when there are settings, in the bottom-left corner.
    void resized() override;

    bool isIdle() const { return idle.load(); }
    int getChunkSize() const { return chunkSize; }
    int getHopSize() const { return hopSize; }
    const AudioFormat& getFormat() const { return format; }
    // Samples written and not yet analysed.
    int getNumQueuedSamples();
    juce::Button& getSettingsButton() { return *settingsButton; }

    // The analyzer's settings; nothing in this program stores them.
    zolt::PropertyContainer settings;
    // (setting id, persistent key) of each setting.
    std::list<std::tuple<int, std::string>> persistentKeys;

protected:
    std::unique_ptr<IconButton> settingsButton;

    // Queues a block (audio thread): a queue holding more than a second of audio is emptied first.
    void addAudio(const Signal32& block, bool silent, std::int64_t blockPosition);

    std::atomic<std::int64_t> position { 0 };
    std::atomic<bool> idle { true };
    std::atomic<int> playbackState { playbackStopped };
    zolt::TimeFormatSettings timeFormat;
    std::recursive_mutex lock;
    AudioFormat format;
    int chunkSize = 0;
    int hopSize = 0;

private:
    // Under queueLock.
    void clearQueue();
    void appendBlock(const Signal32& block);
    void reportOverflows();

    // The samples written and not yet analysed: a ring made on the message thread, large enough for the
    // second of audio that the overflow rule allows plus one more second of blocks.
    std::mutex queueLock;
    zolt::audio::SampleFifo queue;
    int queuedChannels = -1;       // channel count of the queued blocks; -1 while nothing is queued
    std::int64_t clearCount = 0;   // grows whenever the queue is emptied, so a chunk is never dropped twice
    int overflowLimit = 0;         // one second of audio at the format's rate
    std::atomic<int> overflows { 0 };
    // The chunk handed to analyze, reused from pass to pass.
    Signal32 chunk;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BaseAnalyzer)
};
