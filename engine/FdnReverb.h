#pragma once

#include "engine/BaseLateReverb.h"
#include "engine/FdnDelayLine.h"
#include "foundation/signals/FirFilter.h"
#include "foundation/signals/IirFilter.h"
#include "foundation/signals/PhaseRandomization.h"
#include "foundation/signals/Signal.h"

#include <array>
#include <mutex>
#include <vector>

namespace zolt::audio
{

// The feedback-delay-network reverb "Razare Ziva". Each network channel runs sixteen delay lines whose
// lengths follow the room size; every pass through a line scales it by the reverb-time gain and shapes it
// with a low and a high decay shelf, a 16-point Walsh-Hadamard transform mixes the lines, and each line's
// input is its mixed output with the network's channels swapped (or, on four channels, rotated) plus the
// new input. The network has 1, 2 or 4 channels; other layouts are down-mixed into it and up-mixed out of
// it by speaker position. A 0.1 s random-phase FIR with the magnitude of the equaliser follows.
//
// It produces the diffuse tail only and contributes nothing to the early reflections.
//
// setFormat, reset and process hold a recursive mutex. Processing allocates nothing in steady state: the
// delay lines are sized for the largest room at setFormat and the work buffers grow only with the block
// length.
class FdnReverb : public BaseLateReverb
{
public:
    static constexpr int numLines = 16;
    static constexpr int maxNetworkChannels = 4;

    FdnReverb();
    ~FdnReverb() override;

    // Builds the network for the formats: two network channels for equal stereo formats, one for equal
    // mono formats, otherwise as many as the output has speakers when that is 1 or 2, else 4, with mixing
    // by speaker position. False, with the previous network kept (the formats are stored all the same),
    // when the sample rates differ or a side has no speaker. Restarts the tail from silence.
    bool setFormat(const AudioFormat& input, const AudioFormat& output) override;

    // Starts what setFormat with these formats spends the most time on when first made in a process, the
    // post-equaliser's phase design, on a helper thread (see PhaseRandomization::designAhead).
    static PhaseRandomization::DesignAhead designAhead(const AudioFormat& input, const AudioFormat& output);

    // Silences the delay lines, the decay shelves and the post-equaliser.
    void reset() override;

    // Readies the post-equaliser and the work buffers, now and for every later format, for blocks of up
    // to `samples`: blocks of any length up to it then allocate nothing.
    void setMaximumBlockSize(int samples);

    // The tail of this block: one channel per output speaker, the input's length (silence when bypass is
    // true or before a format was accepted). Applies pending parameter changes first.
    Signal32 process(const Signal32& input, bool bypass) override;

    // 0: the network needs no early-reflection length.
    int getMinimumEarlyReflectionLength() const override;
    // Zeros of the shape of noiseIRs: the network adds nothing to the early reflections.
    std::vector<Signal32> getEarlyReflectionsIRs(const std::vector<Signal32>& noiseIRs) override;

    // 1, 2 or 4 once a format was accepted, else 0.
    int getNumNetworkChannels() const { return numNetworkChannels; }
    // True when the input is down-mixed into the network and the tail up-mixed to the output speakers.
    bool isMixingChannels() const { return mixesChannels; }
    // Samples held by delay line `line` of network channel `channel`.
    int getDelayLineLength(int channel, int line) const;
    // Sum of the squares of every sample circulating in the delay lines.
    double getStoredEnergy() const;

private:
    using SpeakerWeights = std::array<float, maxNetworkChannels>;

    void updateState();
    void updateRoomSize();
    void updateGains();
    void updatePostProcessor();

    // Sizes the work buffers for blocks of numSamples; allocates only when they grow.
    void prepareBuffers(int numSamples);
    void prepareBuffers(int numSamples, int frameLength);
    void downMixSignal(const Signal32& x, int numSamples);
    void upMixSignal(const Signal32& y, int numSamples);
    // Runs samples offset ... offset + n - 1 of frame (one channel per network channel, n at most the
    // shortest delay) through the network and writes the network's output at the same place in tail.
    void processTailFrame(const Signal32& frame, int offset, int n);
    void mixLines(int n);

    float getRoomScale() const;

    mutable std::recursive_mutex processingMutex;
    FirFilter postFilter;
    int maximumBlockSize = 0;
    std::array<float, numLines> baseDelays;
    std::array<float, numLines> lineGains {};
    std::array<std::array<FdnDelayLine, numLines>, maxNetworkChannels> delayLines;
    std::vector<Signal32> lineSignals;
    Signal32 shelfScratch;
    std::array<IirFilter32, numLines> lowShelves;
    std::array<IirFilter32, numLines> highShelves;
    PhaseRandomization phaseRandomization;
    int numNetworkChannels = 0;
    bool mixesChannels = false;

    int numInputChannels = 0;
    int numOutputChannels = 0;
    double sampleRate = 0.0;
    // Per speaker, its weight on each network channel; 0 for the low-frequency-effects speaker.
    std::vector<SpeakerWeights> inputWeights;
    std::vector<SpeakerWeights> outputWeights;
    // Bin frequencies of the post-equaliser design.
    std::vector<float> binFrequencies;

    // Work buffers, kept between blocks.
    Signal32 downMixed;   // network channels x block
    Signal32 tail;        // network channels x block: the network's output
    Signal32 upMixed;     // output speakers x block
    Signal32 lineScratch; // 1 x frame: a line plus its cross-channel input
    Signal32 directInput; // network channels x frame: the input share that stays on its channel
    Signal32 crossInput;  // network channels x frame: the share that follows the channel swap
};

} // namespace zolt::audio
