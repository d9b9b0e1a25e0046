#include "ui/widgets/BaseAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr int timerIntervalMs = 40;
// Storage before a format is known, and the least after: two channels of 8192 samples.
constexpr int minimumChannels = 2;
constexpr int minimumCapacity = 8192;

// Whole samples per second; 0 for a rate that is not a positive finite number.
int getWholeSampleRate(double sampleRate)
{
    return std::isfinite(sampleRate) && sampleRate > 0.0 ? int(std::min(sampleRate, 1.0e7)) : 0;
}
} // namespace

BaseAnalyzer::BaseAnalyzer()
{
    queue.configure(minimumChannels, minimumCapacity);
    startTimer(timerIntervalMs);
    setWantsKeyboardFocus(false);

    settingsButton = std::make_unique<IconButton>(juce::translate("Settings"), juce::translate("Show Analyzer Settings"));
    addChildComponent(*settingsButton);
    settingsButton->setIconFromFontAwesome(FontAwesomeIcons::WRENCH);
    settingsButton->setButtonStyle(IconButton::noBackground);
    settingsButton->addListener(this);
    settingsButton->setColour(juce::TextButton::textColourOffId, juce::Colours::white.withBrightness(0.7f));

    settings.addListener(this);
}

BaseAnalyzer::~BaseAnalyzer()
{
    settingsButton.reset();
    settings.removeListener(this);
    stopTimer();
}

//==================================================================================================
// Audio thread

void BaseAnalyzer::write(const Signal32& block)
{
    const bool silent = ! block.hasStorage() || block.getNumSamples() == 0 || double(block.getRmsLevel()) <= 1e-10;
    addAudio(block, silent, position.load());
    if (playbackState.load() == playbackRunning)
        position += block.getNumSamples();
}

void BaseAnalyzer::addAudio(const Signal32& block, bool silent, std::int64_t blockPosition)
{
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (queue.getNumSamples() > overflowLimit)
        {
            // Reported from the message thread: the audio thread writes nothing to a console.
            ++overflows;
            clearQueue();
        }
        if (! silent)
            idle = false;
        if (! idle)
            appendBlock(block);
    }
    position = blockPosition;
}

void BaseAnalyzer::appendBlock(const Signal32& block)
{
    const int n = block.getNumSamples();
    if (! block.hasStorage() || n == 0)
        return;
    // A block of another width starts the queue anew, with its channels up to the storage's.
    if (block.getNumChannels() != queuedChannels)
    {
        clearQueue();
        queuedChannels = block.getNumChannels();
    }
    // Nothing that does not fit is added: the storage never grows here. It holds two seconds, and the
    // queue is emptied once it holds more than one, so only a block of over a second gets cut.
    if (queue.getNumSamples() + n > queue.getCapacity())
    {
        ++overflows;
        clearQueue();
        queuedChannels = block.getNumChannels();
    }
    queue.add(block, std::min(n, queue.getCapacity()));
}

void BaseAnalyzer::clearQueue()
{
    queue.clear();
    queuedChannels = -1;
    ++clearCount;
}

//==================================================================================================
// Message thread

void BaseAnalyzer::setFormat(const AudioFormat& newFormat)
{
    std::lock_guard<std::recursive_mutex> analysisLock(lock);
    format = newFormat;
    const int rate = getWholeSampleRate(format.sampleRate);
    chunkSize = rate > 0 ? int(std::nearbyint(format.sampleRate / 50.0)) : 0;
    hopSize = chunkSize;
    idle = false;

    // The new storage is made before the audio thread has to wait for it, and the old one freed after.
    zolt::audio::SampleFifo storage;
    const int channels = std::max(format.getNumChannels(), minimumChannels);
    storage.configure(channels, std::max(2 * rate, minimumCapacity));
    chunk = Signal32(channels, std::max(chunkSize, 1));
    {
        std::lock_guard<std::mutex> guard(queueLock);
        std::swap(queue, storage);
        overflowLimit = rate;
        clearQueue();
    }
}

void BaseAnalyzer::reset()
{
    std::lock_guard<std::recursive_mutex> analysisLock(lock);
    {
        std::lock_guard<std::mutex> guard(queueLock);
        clearQueue();
    }
    idle = false;
}

void BaseAnalyzer::setTimeFormat(const zolt::TimeFormatSettings& settingsToUse)
{
    timeFormat = settingsToUse;
    repaint();
}

int BaseAnalyzer::getNumQueuedSamples()
{
    std::lock_guard<std::mutex> guard(queueLock);
    return queue.getNumSamples();
}

void BaseAnalyzer::timerCallback()
{
    reportOverflows();
    if (getNumQueuedSamples() <= chunkSize)
        return;

    std::lock_guard<std::recursive_mutex> analysisLock(lock);
    if (idle)
        return;

    if (chunkSize == 0)
    {
        // No format yet: whatever is queued, as one block.
        int channels = 0;
        {
            std::lock_guard<std::mutex> guard(queueLock);
            const int n = queue.getNumSamples();
            channels = std::min(queuedChannels, queue.getNumChannels());
            chunk.ensureDimensions(queue.getNumChannels(), n);
            queue.get(chunk, n);
        }
        chunk.ensureDimensions(channels, chunk.getNumSamples());
        idle = ! analyze(chunk, position.load());
        repaint();
        return;
    }

    // One chunk's worth or less always stays for the next pass. A pass takes at most what the queue may
    // hold, however fast blocks keep coming.
    const int maximumChunks = overflowLimit / hopSize + 2;
    for (int count = 0; count < maximumChunks; ++count)
    {
        std::int64_t chunkClearCount = 0;
        int channels = 0;
        {
            std::lock_guard<std::mutex> guard(queueLock);
            if (queue.getNumSamples() <= chunkSize)
                break;
            channels = std::min(queuedChannels, queue.getNumChannels());
            chunk.ensureDimensions(queue.getNumChannels(), chunkSize);
            queue.peek(chunk, chunkSize);
            chunkClearCount = clearCount;
        }
        chunk.ensureDimensions(channels, chunkSize);
        idle = ! analyze(chunk, position.load());
        {
            // Unless the audio thread emptied the queue meanwhile, the chunk is still at its front.
            std::lock_guard<std::mutex> guard(queueLock);
            if (clearCount == chunkClearCount)
                queue.skip(hopSize);
        }
    }
    repaint();
}

void BaseAnalyzer::reportOverflows()
{
    for (int n = overflows.exchange(0); n > 0; --n)
        std::cerr << "Analyzer queue overflow occurred" << std::endl;
}

void BaseAnalyzer::playbackStateChanged(PlaybackState, PlaybackState)
{
}

bool BaseAnalyzer::hasSettings()
{
    return false;
}

BaseAnalyzer::RepresentationList BaseAnalyzer::getSettingsRepresentations()
{
    return {};
}

void BaseAnalyzer::settingsChanged()
{
}

void BaseAnalyzer::propertyChanged(int, const Variant&)
{
    settingsChanged();
}

void BaseAnalyzer::onApply(PropertyEditor*, zolt::PropertyContainer*)
{
    std::lock_guard<std::recursive_mutex> analysisLock(lock);
    settingsChanged();
}

void BaseAnalyzer::buttonClicked(juce::Button* button)
{
    if (button != settingsButton.get())
        return;
    // The dialog answers later, on the message thread; the analyzer may be gone by then.
    const SafePointer<BaseAnalyzer> self(this);
    PropertyEditor::showModalDialog(juce::translate("Analyzer Settings"), &settings, this, getSettingsRepresentations(),
                                    this, [self](int result) {
                                        if (self == nullptr || result != 1)
                                            return;
                                        std::lock_guard<std::recursive_mutex> analysisLock(self->lock);
                                        self->settingsChanged();
                                    });
}

void BaseAnalyzer::mouseDoubleClick(const juce::MouseEvent&)
{
    reset();
}

void BaseAnalyzer::resized()
{
    if (settingsButton->isVisible() != hasSettings())
        settingsButton->setVisible(hasSettings());
    settingsButton->setBounds(4, getHeight() - 28, 28, 28);
}
