#pragma once

#include "engine/BandParameters.h"
#include "engine/Crossfade.h"
#include "engine/EarlyReflections.h"
#include "engine/FdnReverb.h"
#include "engine/Panning.h"
#include "engine/PanningParameters.h"
#include "engine/RandomReverb.h"
#include "engine/ReverberationEnums.h"
#include "foundation/ThreadPool.h"
#include "foundation/UpdateSequencer.h"
#include "foundation/signals/CircularBuffer.h"
#include "foundation/signals/Delay.h"
#include "foundation/signals/FirFilter.h"
#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/FractionalDelay.h"
#include "foundation/signals/Signal.h"
#include "foundation/signals/SignalQueue.h"
#include "processing/BaseAudioProcessor.h"
#include "processing/BaseAudioWriter.h"
#include "processing/TypedProcessorParameter.h"

#include <array>
#include <atomic>
#include <bitset>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zolt::audio
{
// The reverb engine: the dry path, a late reverb ("Zoziz Oriz" or "Razare Ziva") and early reflections,
// mixed into the output speakers with smoothed gains, pre-delay, stereo spread and a dispersion all-pass.
//
// Parameter changes are picked up at the head of a block at most every 0.1 s of audio. What a change needs
// that costs more than a short block lasts is made on the engine's update worker: new early reflections, a
// new dispersion filter, the spectral late reverb's per-bin curves. The audio thread takes them over in a
// swap of fixed length (swapSettlingTime, then a crossfade of swapFadeTime), whatever the host's block size,
// and lets go of what they replace through DeferredRelease, so that nothing is built, allocated or destroyed
// there. Offline (non-realtime) they are made in the block that asks for them and every reset starts the late
// reverb's noise from the same seed, so that the output depends only on the input, the settings and the
// state. With a processing block size N above 1 (set by the owning processor) the engine processes half
// blocks on a one-thread pool and its output runs N samples behind.
//
// Threads and locks: process runs on the host's audio thread, processBlock there or on the pool thread;
// setFormat, reset, the block-size change and the writer list come from the message thread and must not
// overlap a process call. The main lock guards formats, the signal path, the sub-processor pointers, the gain
// vectors and the writer list; the queue lock guards the threaded input queue and the pending jobs. A thread
// that needs both takes the main lock first.
class Reverberation : public BaseAudioProcessor
{
public:
    // The lowest sample rate served: the lowest in audio use. Every size of the signal path follows from the
    // rate, and far below it some come out empty (a rebuild then throws or never ends).
    static constexpr double minimumSampleRate = 8000.0;
    // A swap of early reflections or dispersion: the incoming convolution settles (it computes what the input
    // before the swap contributes), then the crossfade. An algorithm switch fades without settling.
    static constexpr double swapSettlingTime = 0.1; // seconds
    static constexpr double swapFadeTime = 0.02;     // seconds

    // fullParameterSet: 93 parameters (ids 0 to 92) instead of 56 (ids 0 to 55). Starts planTransformsAhead.
    explicit Reverberation(bool fullParameterSet);
    // Waits for pending blocks and the update worker before any member goes.
    ~Reverberation() override;

    // Equal rates of at least minimumSampleRate and speakers on both sides: configures every sub-processor,
    // resets and returns true. Otherwise the formats are stored, nothing else changes and the result is false;
    // until formats are accepted, reset does nothing and process gives silence.
    bool setFormat(const AudioFormat& input, const AudioFormat& output) override;
    // Plans the transforms that preparing at 44.1 or 48 kHz needs on a thread of their own and returns at
    // once, so that the first preparation of a process finds them made. Once per process is enough.
    static void planTransformsAhead();
    // Also setMaximumBlockSize: the owner passes the host's largest block.
    void setEstimatedBlockSize(int blockSize) override;
    // Readies the signal path for blocks of 1 to `samples` samples (in threaded mode also for the half
    // blocks), so that the block length may change from call to call without allocating.
    void setMaximumBlockSize(int samples);
    // outputDelay: the processing block size in threaded mode, else 0.
    ProcessingInfo getProcessingInfo() override;
    bool allowChannelCountChange() override;
    // Stores the value and forwards it (as requested) to the current early reflections and late reverb.
    void setParameterValue(int id, float value, void* source, bool notify) override;
    // The signal path back to its initial state for the current formats and values.
    void reset() override;
    // Direct: the processed block. Threaded: whatever whole half blocks are ready (possibly nothing).
    Signal32 process(const Signal32& input, bool bypassed) override;
    std::string getName() override;
    // Pre-delay, the early reflections and the time the slowest band of the late reverb takes to fall by
    // 60 dB; infinite while Freeze holds. Computed from the current values (allocates).
    double getTailLengthSeconds() override;

    // One block through the whole signal path; called by process or by a pool job. Input samples that are
    // not finite count as 0, larger ones than largestInputSample (InputLimits.h) are limited; a block whose
    // output would not be finite resets the signal path and comes out silent.
    Signal32 processBlock(const Signal32& input, bool bypassed);
    // Applies pending parameter changes when more than 0.1 s of audio passed since the last update and no
    // rebuild job waits for the worker.
    void updateState();
    // Applies every parameter change since the last update now.
    void applyChangedParameters();
    // Computes a new pending dispersion response from "Dispersion" and the input sample rate.
    void updateDispersionFilter();
    // The dispersion all-pass for an amount in % at a sample rate: one channel whose group delay falls
    // logarithmically with frequency.
    static Signal32 makeDispersionResponse(float dispersionPercent, double sampleRate);
    // Waits for and drops every pending block job; cancels the worker's waiting job and unclaimed result.
    void clearProcessingQueue();

    // Writers receive every output block, in registration order, with the main lock held.
    void addLevelAnalyzerOutput(BaseAudioWriter* writer);
    // Removes every registration; the writer is not called again once this returns.
    void removeLevelAnalyzerOutput(BaseAudioWriter* writer);

    // Threaded mode: 0 processes host blocks directly; N of 2 or more processes half blocks of N / 2 on a
    // one-thread pool (made on the first positive N and kept). With a format set, a change drops the pending
    // jobs and the queued input. Values below 2 process directly.
    void setProcessingBlockSize(int samples);
    int getProcessingBlockSize() const { return processingBlockSize.load(); }
    bool hasThreadPool() const { return threadPool != nullptr; }

    // Inspection.
    BaseLateReverb* getCurrentLateReverb() const { return currentLateReverb.load(); }
    // The generator in use; during a swap, the outgoing one.
    std::shared_ptr<EarlyReflections> getEarlyReflections() const;
    RandomReverb& getRandomReverb() { return randomReverb; }
    FdnReverb& getFdnReverb() { return fdnReverb; }
    // True while a rebuild job waits for the worker (not while it runs).
    bool isRebuildPending() const { return updateWorker.isUpdatePending(); }
    // True while a rebuild job waits or runs; once false, what it made is ready for the next block.
    bool isRebuilding() const { return updateWorker.isBusy(); }
    // True from the block that takes what a rebuild made until its swap is over.
    bool isSwapping() const { return swap.isActive(); }
    // How many swaps have started: each starts with the block after the one that took what it brings (a swap
    // while a preset loads is over with that block).
    int getNumSwaps() const { return numSwaps; }
    const std::vector<float>& getDryGains() const { return dryGains; }
    const std::vector<float>& getReverbGains() const { return reverbGains; }
    const std::vector<float>& getEarlyReflectionsGains() const { return earlyReflectionsGains; }
    const Signal32& getPendingDispersionResponse() const { return pendingDispersionResponse; }
    int getPreDelaySamples() const { return reverbPreDelay.getDelay(); }

    // The maps of the dry path and the engine's two wet-signal helpers, over the stored formats.
    Signal32 convertChannelFormat(const Signal32& input);
    Signal32 applyStereoSpread(const Signal32& x, float s);
    Signal32 applySmoothScaling(const std::vector<float>& target, const std::vector<float>& previous,
                                const Signal32& x);

private:
    using ChangedFlags = std::bitset<93>;

    // What a rebuild makes, each part only when asked for.
    enum RebuildPart : unsigned
    {
        earlyReflectionsPart = 1,
        dispersionPart = 2,
        lateReverbCurvesPart = 4
    };
    static constexpr int numRebuildParts = 3;
    struct Rebuild
    {
        unsigned parts = 0;
        // The request (postRebuild) it answers.
        int request = 0;
        // The state it was made for (rebuildGeneration), and the longest block it is ready for.
        int rebuildGeneration = 0;
        int longestBlock = 0;
        std::shared_ptr<EarlyReflections> earlyReflections;
        std::shared_ptr<FirFilter> dispersionFilter;
        float dispersion = 0.0f;
        std::shared_ptr<const RandomReverb::Curves> lateReverbCurves;
    };

    void defineParameters(bool fullParameterSet);
    // From the processing thread (after a bypassed block) it builds nothing and keeps the threaded input queue,
    // which holds input still to come.
    void resetSignalPath(bool fromProcessingThread);
    // The longest block the sub-processors get: the host's, or the half block in threaded mode.
    int getLongestBlock() const;
    void prepareForLongestBlock();
    void setModulation();
    void loadPendingDispersionResponse();
    int dispersionResponseLength() const;
    void updatePreDelay();
    void computeDryGains();
    void computeReverbGains();
    void computeEarlyReflectionsGains();
    void switchLateReverb();
    void postRebuild(unsigned parts);
    // Runs on the update worker (offline, in the block that asks): the parts for the current values.
    Rebuild makeRebuild(unsigned parts, int request);
    std::shared_ptr<EarlyReflections> buildEarlyReflections(BaseLateReverb* lateReverb, const AudioFormat& input,
                                                            const AudioFormat& output, int longestBlock);
    static std::shared_ptr<FirFilter> makeDispersionFilter(float dispersionPercent, double sampleRate, int numChannels,
                                                           int longestBlock);
    // Hands what a rebuild made but nobody took to DeferredRelease.
    static void release(Rebuild& made);

    bool isSilent(const Signal32& input) const;
    Signal32 outputSilence(int numSamples);
    // At the end of a block: takes what the update worker made and starts its swap with the next block, unless
    // a swap is under way; the incoming convolutions continue from the input so far. Giving them their history
    // here and running them from the next block on spreads the two over two blocks.
    void takeRebuild();
    // The incoming parts become the current ones; the outgoing ones go to DeferredRelease.
    void completeSwap();
    // What a rebuild made becomes current at once, without a swap; what it replaces goes to DeferredRelease.
    void adoptRebuild(Rebuild& made);
    // The late reverb of this block; right after an algorithm switch the outgoing one fades out under it.
    Signal32 processLateReverb(const Signal32& x);
    // The wet sum through the dispersion filter into outputBuffer, crossfading to a pending response. A
    // filter that rested first takes the recent wet signal as its history.
    void applyDispersion(const Signal32& wet);
    void writeToOutputs(const Signal32& block);
    void trimInputHistory();
    // Room for the input that early reflections of `length` samples need, plus the longest block.
    void reserveInputHistory(int length);
    // Every working buffer of the signal path made to hold the longest block at the current formats, so that
    // blocks only narrow their views.
    void reserveWorkingStorage();

    bool anyChanged(const ChangedFlags& changed, int first, int last) const;

    std::recursive_mutex processMutex;
    std::recursive_mutex queueMutex;
    UpdateSequencer<Rebuild> updateWorker;
    // The parts asked for and not yet taken: a job asks for all of them, since its result replaces an
    // earlier one that nobody took. A part leaves the set with a result that answers its last request.
    unsigned requestedParts = 0;
    int numRequests = 0;
    std::array<int, numRebuildParts> partRequests{};
    // Counts up at every change of format and at the start of a render: what the worker made before is dropped.
    std::atomic<int> rebuildGeneration{ 0 };
    // The recent input, copied, for a new early-reflections generator to continue from: the newest
    // inputHistoryLength samples count. Sized at reset, so that processing does not grow it.
    CircularBuffer<Signal32> inputHistory;
    int inputHistoryLength = 0;
    // The longest early reflections any generator can have at the current formats, in samples.
    int longestEarlyReflections = 0;
    SignalQueue<Signal32> blockInputQueue;
    std::vector<BaseAudioWriter*> levelAnalyzerOutputs;
    std::vector<float> dryGains;
    std::vector<float> reverbGains;
    std::vector<float> earlyReflectionsGains;
    std::vector<float> previousDryGains;
    std::vector<float> previousReverbGains;
    std::vector<float> previousEarlyReflectionsGains;
    std::atomic<int> processingBlockSize { 0 };
    std::atomic<int> maximumBlockSize { 0 };
    // The length of the last block processed, which the update worker readies what it makes for.
    std::atomic<int> lastBlockLength { 0 };
    std::unique_ptr<zolt::ThreadPool> threadPool;
    std::deque<std::future<Signal32>> pendingBlocks;
    bool previousBlockBypassed = false;
    // Whether the stored formats are the ones the signal path was configured for.
    bool formatAccepted = false;
    float silentInputTime = 0.0f;
    double lastUpdateTime = 0.0;
    double processedTime = 0.0;
    // Replaced on the processing thread while setParameterValue may read it on another: accessed through
    // std::atomic_load / std::atomic_store.
    std::shared_ptr<EarlyReflections> earlyReflections;
    // The ids that every generator has, so that setting any other parameter does not load the shared pointer.
    ChangedFlags earlyReflectionsParameters;
    // During a swap, the generator that takes over.
    std::shared_ptr<EarlyReflections> incomingEarlyReflections;
    // Offline: what this block's state update made, taken over by the same block (or once a swap is over).
    Rebuild madeOffline;
    // The swap of early reflections and dispersion that a rebuild brings.
    Crossfade swap;
    int numSwaps = 0;
    std::atomic<BaseLateReverb*> currentLateReverb { nullptr };
    // The late reverb that an algorithm switch replaced; it fades out under the new one.
    BaseLateReverb* outgoingLateReverb = nullptr;
    Crossfade lateReverbFade;
    RandomReverb randomReverb;
    FdnReverb fdnReverb;
    Signal32 pendingDispersionResponse;
    // Dispersion of the newest response (loaded or pending); at 0 the response is a unit impulse and the
    // filter rests once it has crossfaded to it.
    float appliedDispersion = 0.0f;
    // Whether the dispersion filter processed the last block.
    bool dispersionRunning = false;
    // The recent input of the dispersion stage, which a resting filter takes as its history when it starts.
    CircularBuffer<Signal32> wetHistory;
    // The dispersion filter in use and, during a swap, the one that takes over with the history of the wet
    // signal (made by the update worker) and its amount.
    std::shared_ptr<FirFilter> dispersionFilter;
    std::shared_ptr<FirFilter> incomingDispersionFilter;
    float incomingDispersion = 0.0f;
    FractionalDelay modulationDelay;
    Delay<float> reverbPreDelay;
    Delay<float> earlyReflectionsPreDelay;
    Panning panning;

    // Parameters, in this order of ids: 0, 1, 2, 3, 8, 5, 10, 12, 11, 16, 17, 4, 7, 6, 15, 14, 13, then the
    // input equaliser (56 to 74), the output equaliser (37 to 55), the decay bands (18 to 36), 9 and the
    // panning groups (75 to 92). The reduced set registers neither the input equaliser nor the panning.
    TypedProcessorParameter<float> dryLevel;
    BoolProcessorParameter dryMute;
    TypedProcessorParameter<float> reverbLevel;
    BoolProcessorParameter reverbMute;
    TypedProcessorParameter<float> reverbTime;
    BoolProcessorParameter earlyReflectionsMute;
    TypedProcessorParameter<float> roomSize;
    TypedProcessorParameter<float> spread;
    TypedProcessorParameter<float> preDelay;
    TypedProcessorParameter<float> modulationRate;
    TypedProcessorParameter<float> modulationDepth;
    TypedProcessorParameter<float> earlyReflectionsBoost;
    TypedProcessorParameter<EarlyReflectionsType> earlyReflectionsType;
    TypedProcessorParameter<ReverbAlgorithm> algorithm;
    TypedProcessorParameter<float> bloom;
    TypedProcessorParameter<float> swirl;
    TypedProcessorParameter<float> dispersion;
    BandParameters inputEqualizer;
    BandParameters outputEqualizer;
    BandParameters decayBands;
    BoolProcessorParameter freeze;
    PanningParameters dryPanning;
    PanningParameters reverbPanning;
    PanningParameters earlyReflectionsPanning;

    // Working storage reused from block to block.
    Signal32 limitedInput;
    Signal32 dryBuffer;
    Signal32 earlyBuffer;
    Signal32 lateBuffer;
    Signal32 earlySpreadBuffer;
    Signal32 lateSpreadBuffer;
    Signal32 wetBuffer;
    Signal32 outputBuffer;
    Signal32 silenceBuffer;
};
} // namespace zolt::audio
