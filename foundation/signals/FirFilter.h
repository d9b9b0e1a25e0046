#pragma once

#include "foundation/signals/CircularBuffer.h"
#include "foundation/signals/FourierTransform.h"
#include "foundation/signals/Signal.h"

#include <memory>
#include <vector>

namespace zolt::audio
{

// Latency-free partitioned convolution of a stream of multichannel blocks with one or more
// multichannel impulse responses of equal shape.
//
// The first 128 taps are convolved directly in the time domain (the head); the rest is covered by
// a chain of frequency-domain partitions of sizes 128, 256, 512, ... whose offsets are at least
// their sizes, so each computes its output ahead of time into a queue and never waits for input.
// When the calls use a power-of-two block length b of at least 32, one partition of that size at
// offset 0 (the block partition) replaces the head and the tail partitions it overlaps; below 128,
// partitions of size b at offsets b, 2b, ... cover the rest of the head with it (transforms of
// short blocks cost far less than the head's direct sums).
//
// Load distribution inserts a half-size partition after every `step`-th partition so that the
// transforms of the large partitions fall due in different calls.
//
// A tail partition whose offset equals its size (128 at 128, 256 at 256, ...) would have to compute
// its output in the call that completes its input, and all of them complete together every 2048
// samples; each is therefore split in two sub-blocks of half its size (see Partition), which leaves
// half its size of time to spare. Partitions of 4096 and more are split too, which halves their
// transforms, the longest steps the calls have to take, at about the same cost per sample.
//
// A filter is driven either through process / processMultiple or through processSummed.
class FirFilter
{
public:
    class Partition;

    // The rows one step of a partition works in: the partitions of a filter share the filter's, as their
    // steps never overlap. A forward step reads its channel of the segment from the history into that
    // channel's row of the block and transforms it; a step back multiplies into the product and transforms
    // it into the block's first row.
    struct StepScratch
    {
        ComplexSignal32 product;
        Signal32 block;

        // Room for steps of transforms of length fftSize over numChannels channels.
        void reserve(int numChannels, int fftSize);

    private:
        int reservedChannels = 0;
        int reservedLength = 0;
    };

    FirFilter();
    explicit FirFilter(const Signal32& impulseResponse);
    ~FirFilter();

    FirFilter(const FirFilter&) = delete;
    FirFilter& operator=(const FirFilter&) = delete;

    void setImpulseResponse(const Signal32& impulseResponse);

    // Loads a non-empty list of impulse responses of equal channel count and length. The history
    // and the block partition survive when the number of responses and their channel count stay.
    void setMultipleIRs(const std::vector<Signal32>& irs);

    // Takes effect at the next load of impulse responses.
    void setLoadDistribution(bool enabled, int step);

    // How a filter is driven: through process / processMultiple, or through processSummed.
    enum class Form
    {
        multiple,
        summed
    };

    // Makes ready, now and after every load of impulse responses, for calls of 1 to maximumBlockSize
    // samples: a block partition for each power-of-two length from 32 up to it, room in the history
    // and every output queue, the scratch and the output signals, and every transform planned. Such
    // calls then neither allocate nor plan (the caller lets go of a result before the next call but
    // one). Prepared for the multiple form, calls in either form are; prepared for the summed form,
    // only processSummed is, and the output queues hold one row per response instead of one per
    // response and channel. 0 keeps nothing prepared.
    void prepare(int maximumBlockSize, Form form = Form::multiple);
    int getPreparedBlockSize() const { return preparedBlockSize; }

    // Work another processor does in the coming call and its mean work per call, as lengths transformed: the
    // steps this filter runs ahead of time then fill that call up to the mean work of both together, so that
    // the two together are even. Applies to the next call.
    void setWorkDoneElsewhere(long long transformedLength, long long meanTransformedLength)
    {
        workDoneElsewhere = transformedLength - meanTransformedLength;
    }

    // Creates, replaces or drops the block partition for calls of n samples; a prepared one is taken
    // over with its queue emptied, as a new one would start.
    void updateBlockSize(int n);

    // Plans the tail partitions for the length of the first impulse response.
    void updatePartitionSizes();

    // Silences the history and all output computed ahead of time; timing is kept.
    void reset();

    // Silences the history and drops the output computed ahead of time: the filter starts over as after a
    // load of impulse responses, its segments aligned to the next call, which does the work of all of
    // them. The output from then on depends on nothing before, bit for bit.
    void restart();

    // reset(), then h becomes the most recent past input: the output of the following calls is what it
    // would have been had h been processed, from `settling` samples on. Before that the contribution of h
    // through the taps from `settling` on is missing, and the work of computing it from h is spread over
    // the calls of the first `settling` samples instead of falling into the first. The history keeps its
    // length (a long h is not a block: what lies beyond the reach of the responses is of no use), so a
    // prepared filter allocates nothing.
    void setDelayLine(const Signal32& h, int settling = 0);
    // As setDelayLine, with the `count` samples of `source` that start `offset` samples from its read
    // position.
    void setDelayLine(const CircularBuffer<Signal32>& source, int offset, int count, int settling = 0);

    // Input channel c convolved with channel c of the first impulse response.
    Signal32 process(const Signal32& x);

    // One output per impulse response: channel c of output j is input channel c convolved with
    // channel c of impulse response j.
    std::vector<Signal32> processMultiple(const Signal32& x);

    // One channel per impulse response: channel j is the sum over input channels c of input
    // channel c convolved with channel c of impulse response j.
    Signal32 processSummed(const Signal32& x);

    // Direct convolution of the block with the first 128 taps, overwriting out.
    void processBruteForce(const CircularBuffer<Signal32>& h, int n, std::vector<Signal32>& out);
    void processBruteForceSummed(const CircularBuffer<Signal32>& h, int n, Signal32& out);

    // Offline: the whole signal convolved with the first impulse response, tap L - 1 - centre
    // aligned with the input (centre -1 is the middle tap); extendEdges repeats the end samples
    // instead of padding with silence.
    Signal32 applyDirectly(const Signal32& x, bool extendEdges, int centre = -1);

    // Inspection of the plan.
    const std::vector<int>& getPartitionSizes() const { return partitionSizes; }
    int getCoveredLength() const { return coveredLength; }
    int getBlockPartitionSize() const { return blockPartitionSize; }
    int getNumPartitions() const { return static_cast<int>(partitions.size()); }
    const Partition& getPartition(int index) const { return *partitions[static_cast<size_t>(index)]; }
    const CircularBuffer<Signal32>& getHistory() const { return history; }

    static constexpr int headLength = 128;
    static constexpr int smallestBlockPartition = 32;
    static constexpr int smallestSplitLargePartition = 4096;

private:
    // The block partition and, when it is shorter than the head, the partitions that cover the rest
    // of the head with it; empty for none.
    using BlockPieces = std::vector<std::shared_ptr<Partition>>;

    void processBlock(const Signal32& x, Form form);
    // The tail partitions' segments and transform steps for a call of n samples.
    void runTailPartitions(int n, Form form);
    void updatePartitionCoverage(bool reloadChangedSlices);
    // The history was replaced: every partition in use takes its segments from it again.
    void restartQueues(int settling);
    void ensureHistoryLength(int blockSize);
    void applyPreparation();
    // The pieces for calls of b samples, with this filter's responses loaded.
    BlockPieces makeBlockPieces(int b);
    void loadBlockPieces(const BlockPieces& pieces) const;
    int getRequiredHistoryLength(int blockSize) const;
    int getImpulseResponseLength() const;

    CircularBuffer<Signal32> history;
    std::vector<Signal32> impulseResponses;
    std::vector<Signal32> singleResponse;
    std::vector<std::unique_ptr<Partition>> partitions;
    StepScratch stepScratch;
    BlockPieces blockPieces;
    // The prepared pieces, for block sizes 32, 64, ... up to the prepared block size.
    std::vector<BlockPieces> preparedBlockPieces;
    int preparedBlockSize = 0;
    Form preparedForm = Form::multiple;
    int numChannels = 0;
    int numIRs = 0;
    int lastBlockSize = -1;
    int blockPartitionSize = -1;
    int coveredLength = 0;
    std::vector<Signal32> reversedHeads;
    Signal32 headWindow;
    int loadDistributionStep = 1;
    bool loadDistributionEnabled = false;
    std::vector<int> partitionSizes;
    long long workDoneElsewhere = 0; // beyond its mean

    // Two sets of results used in turn: a caller that keeps only the latest result leaves the
    // other set unshared, so it is rewritten in place instead of being copied on write.
    std::vector<Signal32> multipleOutputs[2];
    Signal32 summedOutputs[2];
    int outputSet = 0;
};

// One frequency-domain piece of the convolution: taps [offset, offset + size) of every impulse
// response, by overlap-save with transforms of twice the size. Output is computed from each input
// segment once it is complete and queued until it is due.
//
// Split in two sub-blocks, the partition works on segments of half its size with transforms of its
// size: each segment's spectrum meets the first half of the taps at once and the second half with
// the next segment (a frequency-domain delay line), the products summed before one transform back.
// Its output for a segment then falls due half its size later than that of an unsplit partition, and
// it schedules like an unsplit partition of half the size at the same offset. After a segment's
// spectrum is lost (queues cleared or silenced) the next job transforms the segment before it again.
//
// A segment's transforms run as a job of steps (a forward transform per input channel, then the
// products and the transform back per response), spread over the calls between the end of the
// segment and the moment its output is due: each step as late as it can, and earlier while a call's
// work is below the mean (the filter decides), so that the transforms of the large partitions, whose
// offsets exceed their sizes, do not all fall into the call that completes their input. The job is
// finished at once when its output is due, when the next segment is complete, or when the responses
// change or the queue moves. The arithmetic is the same, so the output is too.
class FirFilter::Partition
{
public:
    // numSubBlocks is 1 or 2.
    Partition(int numChannels, int numIRs, int offset, int size, StepScratch& stepScratch, int numSubBlocks = 1);

    // Transforms this partition's slice of each impulse response; an empty list changes nothing.
    void setImpulseResponses(const std::vector<Signal32>& irs);

    // Writes (or, with accumulate, adds) this partition's contribution for the block into out[j].
    void process(const CircularBuffer<Signal32>& h, std::vector<Signal32>& out, bool accumulate = false);

    // Summed form: row j of out gets the contribution of impulse response j over all input channels.
    void processSummed(const CircularBuffer<Signal32>& h, Signal32& out, bool accumulate = false);

    // Leaves the taps below firstTap to another piece (the block partition); the caller reloads
    // the impulse responses afterwards.
    void setFirstTap(int tap) { firstTap = tap; }
    int getFirstTap() const { return firstTap; }

    int getOffset() const { return offset; }
    int getSize() const { return numSubBlocks * getSegmentSize(); }
    // The input taken per job, and the output it gives.
    int getSegmentSize() const { return fftSize / 2; }
    bool isActive() const { return active; }
    void setActive(bool shouldBeActive) { active = shouldBeActive; }
    int getNumQueuedSamples() const { return queuedSamples; }

    // Room for the output of calls of up to maximumBlockSize samples in the form (the multiple form's
    // room serves both), and the transform planned.
    void prepare(int maximumBlockSize, Form form);

    // Drops the queued output and the job under way (counts become 0).
    void clearQueues()
    {
        queuedSamples = 0;
        queueStart = 0;
        jobStep = noJob;
        previousSpectrumValid = false;
    }

    // Zeroes the queued output, keeping its count; the job under way comes out as silence.
    void silenceQueues();

    // After the history was replaced: the queue holds `silentSamples` samples of silence (at most its offset),
    // and every segment whose output lies beyond them is taken from the history again, as it falls due.
    void restartQueues(int silentSamples);

    // True while a segment's transforms are under way.
    bool hasJob() const { return jobStep != noJob; }

    // The lengths of all transforms run so far, summed (forward and back, responses' excluded).
    long long getTransformedLength() const { return transformedLength; }

private:
    friend class FirFilter;
    static constexpr int noJob = -1;

    // Takes every segment whose input is complete by the end of the current call of n samples as the
    // job, finishing the one before.
    void takeSegments(const CircularBuffer<Signal32>& h, int n, Form form);
    int getStepsLeft() const;
    // The transform length of a job in the usual case (its segment's transforms and the transforms back),
    // and of the job's next step.
    int getJobLength(Form form) const;
    int getNextStepLength() const;
    // The spectrum of the segment `back` segments before the newest.
    const ComplexSignal32& getInputSpectrum(int back) const;
    // Calls of n samples, this one included, in which the job's steps can run.
    int getCallsLeft(int n) const;
    // Steps to run in this call of n samples by the partition's own schedule.
    int getStepsDue(int n) const;
    void runDueSteps(int n);
    // This call's n samples of output out of the queue, into out (or added to it).
    void giveOutput(std::vector<Signal32>& out, int n, bool accumulate);
    void giveOutput(Signal32& out, int n, bool accumulate);
    // Makes the two segments from position `at` of the history (relative to the current block) the job's
    // input, and the two before when the delay line needs them; the forward steps read them from the history,
    // which holds them until the job's output is due.
    void startJob(const CircularBuffer<Signal32>& h, int at, Form form);
    int getNumJobSteps() const;
    // One step of the job; the last one queues the segment's output.
    void runJobStep();
    void finishJob();
    void enqueue(int row, const float* block);
    void ensureQueueCapacity(int rows, int samples);
    void reallocateQueue(int rowCapacity, int capacity);
    void takeFromQueue(int row, float* destination, int n, bool accumulate) const;

    int numIRs;
    int numChannels;
    int numSubBlocks;
    int fftSize;
    bool active = true;
    // Split: the delay line of the last two segments' spectra, the newest at newestSpectrum.
    ComplexSignal32 inputSpectra[2];
    int newestSpectrum = 0;
    bool previousSpectrumValid = false;
    StepScratch& stepScratch;
    long long transformedLength = 0;

    // The output queues as one ring: numIRs x numChannels rows (process) or numIRs rows
    // (processSummed), all holding queuedSamples samples from queueStart on.
    Signal32 queue;
    int queueRows = 0;
    int queueCapacity = 0;
    int queueStart = 0;
    int queuedSamples = 0;

    // The job under way: its next step (noJob for none), its form, and the history holding its input from
    // jobInput on (a count of the history's samples advanced, so it stays put as the history moves). Steps:
    // the previous segment's transform per channel (split, and only when its spectrum was lost; else the job
    // starts after them), this segment's, one per response.
    int jobStep = noJob;
    Form jobForm = Form::summed;
    const CircularBuffer<Signal32>* jobHistory = nullptr;
    long long jobInput = 0;

    // Per response j and sub-block k at j * numSubBlocks + k; scaled by 1 / fftSize, so the queued output is final.
    std::vector<ComplexSignal32> irSpectra;
    int offset;
    int firstTap;
    FourierTransform transform;
};

} // namespace zolt::audio
