#include "foundation/signals/FirFilter.h"

#include "foundation/signals/MathEx.h"
#include "foundation/signals/VectorOperations.h"

#include <algorithm>
#include <utility>

namespace zolt::audio
{

// ---------------------------------------------------------------------------------------------
// Partition

void FirFilter::StepScratch::reserve(int numChannels, int fftSize)
{
    // Grown only, so that the largest partition of the filter keeps its room.
    reservedChannels = std::max(reservedChannels, numChannels);
    reservedLength = std::max(reservedLength, fftSize);
    product.ensureDimensions(1, reservedLength / 2 + 1);
    block.ensureDimensions(reservedChannels, reservedLength);
}

FirFilter::Partition::Partition(int numChannels_, int numIRs_, int offset_, int size, StepScratch& stepScratch_,
                                int numSubBlocks_)
    : numIRs(numIRs_),
      numChannels(numChannels_),
      numSubBlocks(numSubBlocks_),
      fftSize(2 * size / numSubBlocks_),
      stepScratch(stepScratch_),
      irSpectra(static_cast<size_t>(std::max(numIRs_, 0) * numSubBlocks_)),
      offset(offset_),
      firstTap(offset_)
{
    for (int k = 0; k < numSubBlocks; ++k)
        inputSpectra[k].ensureDimensions(numChannels, fftSize / 2 + 1);
    stepScratch.reserve(numChannels, fftSize);
}

void FirFilter::Partition::setImpulseResponses(const std::vector<Signal32>& irs)
{
    if (irs.empty())
        return;

    // A job under way keeps the responses it started with, as its output would have had if it had run
    // at once; its input is in the scratch taken below.
    finishJob();

    const int segment = getSegmentSize();
    const float scale = 1.0f / static_cast<float>(fftSize);
    // The step scratch holds the slice: a reload during processing (a block partition taking over
    // some of this partition's taps) then allocates nothing.
    Signal32& slice = stepScratch.block;
    slice.ensureDimensions(numChannels, fftSize);

    const int count = std::min(numIRs, static_cast<int>(irs.size()));
    for (int j = 0; j < count; ++j)
        for (int k = 0; k < numSubBlocks; ++k)
        {
            const Signal32& ir = irs[static_cast<size_t>(j)];
            const int start = offset + k * segment;
            const int begin = std::max(start, firstTap);
            const int end = std::min(start + segment, ir.getNumSamples());
            for (int c = 0; c < numChannels; ++c)
            {
                float* row = slice.getWritePointer(c);
                vo::setToZero(row, fftSize);
                if (c < ir.getNumChannels() && end > begin)
                    vo::copy(ir.getReadPointer(c) + begin, row + (begin - start), end - begin);
            }

            ComplexSignal32& spectrum = irSpectra[static_cast<size_t>(j * numSubBlocks + k)];
            spectrum.ensureDimensions(numChannels, segment + 1);
            transform.forwardReal(slice, spectrum);
            // The 1 / fftSize of the unscaled inverse transform is applied here once, not per block.
            for (int c = 0; c < numChannels; ++c)
                vo::constantMultiply(spectrum.getReadPointer(c), vo::Complex32(scale, 0.0f),
                                     spectrum.getWritePointer(c), segment + 1);
        }
}

void FirFilter::Partition::ensureQueueCapacity(int rows, int samples)
{
    if (rows != queueRows)
    {
        // The first call, or a change of form, which callers never make mid-stream: the queued output
        // goes, and storage made for enough rows and samples stays.
        queueRows = rows;
        clearQueues();
        if (queue.getNumChannels() < rows || queueCapacity < samples)
            reallocateQueue(rows, std::max(samples, queueCapacity));
        return;
    }
    if (samples > queueCapacity)
        reallocateQueue(std::max(rows, queue.getNumChannels()), std::max(samples, 2 * queueCapacity));
}

void FirFilter::Partition::reallocateQueue(int rowCapacity, int capacity)
{
    // Only queued samples move: the rows of a job under way are completed first.
    finishJob();
    Signal32 grown(rowCapacity, capacity, 0.0f);
    for (int row = 0; row < queueRows; ++row)
        takeFromQueue(row, grown.getWritePointer(row), queuedSamples, false);
    queue = grown;
    queueCapacity = capacity;
    queueStart = 0;
}

void FirFilter::Partition::prepare(int maximumBlockSize, Form form)
{
    // The summed form queues numIRs rows, the other numIRs x numChannels (see takeSegments).
    const int rows = form == Form::summed ? numIRs : std::max(numIRs, numIRs * numChannels);
    const int samples = maximumBlockSize + offset + fftSize / 2;
    if (queue.getNumChannels() < rows || queueCapacity < samples)
        reallocateQueue(rows, std::max(samples, queueCapacity));
    if (transform.getLength() != fftSize)
        transform.allocate(fftSize, true);
}

void FirFilter::Partition::takeFromQueue(int row, float* destination, int n, bool accumulate) const
{
    const float* source = queue.getReadPointer(row);
    int position = queueStart;
    for (int done = 0; done < n;)
    {
        const int count = std::min(n - done, queueCapacity - position);
        if (accumulate)
            vo::add(source + position, destination + done, destination + done, count);
        else
            vo::copy(source + position, destination + done, count);
        done += count;
        position = 0;
    }
}

void FirFilter::Partition::silenceQueues()
{
    if (jobStep != noJob)
    {
        // Its output would have been queued already and silenced with the rest.
        jobStep = noJob;
        queuedSamples += fftSize / 2;
    }
    // The history the next job reads is silent (or a delay line set after this), not what was transformed.
    previousSpectrumValid = false;
    for (int row = 0; row < queueRows; ++row)
        vo::setToZero(queue.getWritePointer(row), queueCapacity);
}

void FirFilter::Partition::restartQueues(int silentSamples)
{
    // The queue was silenced with the history; only its count changes. A count below the offset makes the
    // next calls take the segments whose input lies in the new history, each when its output falls due.
    jobStep = noJob;
    previousSpectrumValid = false;
    queuedSamples = std::clamp(silentSamples, 0, offset);
}

void FirFilter::Partition::enqueue(int row, const float* block)
{
    const int size = fftSize / 2;
    float* destination = queue.getWritePointer(row);
    const int position = (queueStart + queuedSamples) % queueCapacity;
    const int first = std::min(size, queueCapacity - position);
    vo::copy(block, destination + position, first);
    vo::copy(block + first, destination, size - first);
}

void FirFilter::Partition::startJob(const CircularBuffer<Signal32>& h, int at, Form form)
{
    // Two segments of input, the second ending where this output block's input ends.
    jobHistory = &h;
    jobInput = h.getNumAdvanced() + at;
    jobForm = form;
    jobStep = 0;
    if (numSubBlocks > 1)
    {
        // The delay line moves on; its older slot takes this segment's spectrum.
        newestSpectrum ^= 1;
        if (previousSpectrumValid)
            jobStep = numChannels;
        previousSpectrumValid = false; // until this job's transforms are done
    }
}

int FirFilter::Partition::getNumJobSteps() const
{
    return numSubBlocks * numChannels + numIRs;
}

int FirFilter::Partition::getJobLength(Form form) const
{
    return fftSize * (numChannels + numIRs * (form == Form::summed ? 1 : numChannels));
}

int FirFilter::Partition::getNextStepLength() const
{
    const bool forward = jobStep < numSubBlocks * numChannels;
    return forward || jobForm == Form::summed ? fftSize : fftSize * numChannels;
}

const ComplexSignal32& FirFilter::Partition::getInputSpectrum(int back) const
{
    return inputSpectra[newestSpectrum ^ back];
}

void FirFilter::Partition::runJobStep()
{
    const int size = getSegmentSize();
    const int bins = size + 1;
    const int step = jobStep;
    const int firstForward = (numSubBlocks - 1) * numChannels;

    if (step < firstForward + numChannels)
    {
        // Channel c of the two segments from `first` on, the segments before this job's for the delay line.
        const bool previous = step < firstForward;
        const int c = previous ? step : step - firstForward;
        const long long first = previous ? jobInput - size : jobInput;
        Signal32& input = stepScratch.block;
        input.ensureDimensions(numChannels, fftSize);
        jobHistory->peek(static_cast<int>(first - jobHistory->getNumAdvanced()), c, input.getWritePointer(c), fftSize);
        transform.forwardReal(input, c, inputSpectra[newestSpectrum ^ (previous ? 1 : 0)]);
        transformedLength += fftSize;
        ++jobStep;
        return;
    }

    // One step per response: its products, its transforms back and its rows of output.
    const int j = step - firstForward - numChannels;
    ComplexSignal32& productSpectrum = stepScratch.product;
    Signal32& outputBlock = stepScratch.block;
    productSpectrum.ensureDimensions(1, bins);
    outputBlock.ensureDimensions(1, fftSize);
    vo::Complex32* product = productSpectrum.getWritePointer(0);
    // Input channel c's spectra times response j's, over the sub-blocks, into the product (or added to it).
    const auto multiplyChannel = [&](int c, bool accumulate) {
        for (int k = 0; k < numSubBlocks; ++k)
        {
            const vo::Complex32* x = getInputSpectrum(k).getReadPointer(c);
            const vo::Complex32* ir = irSpectra[static_cast<size_t>(j * numSubBlocks + k)].getReadPointer(c);
            if (accumulate || k > 0)
                vo::multiplyAndAdd(x, ir, product, bins);
            else
                vo::multiply(x, ir, product, bins);
        }
    };
    if (jobForm == Form::summed)
    {
        for (int c = 0; c < numChannels; ++c)
            multiplyChannel(c, c > 0);
        transform.inverseRealConsuming(productSpectrum, 0, outputBlock);
        transformedLength += fftSize;
        enqueue(j, outputBlock.getReadPointer(0) + size);
    }
    else
    {
        for (int c = 0; c < numChannels; ++c)
        {
            multiplyChannel(c, false);
            transform.inverseRealConsuming(productSpectrum, 0, outputBlock);
            transformedLength += fftSize;
            enqueue(j * numChannels + c, outputBlock.getReadPointer(0) + size);
        }
    }

    // Rows are written at the same place whatever was taken meanwhile; the count moves once all are.
    if (++jobStep == getNumJobSteps())
    {
        jobStep = noJob;
        queuedSamples += size;
        previousSpectrumValid = true;
    }
}

void FirFilter::Partition::finishJob()
{
    while (jobStep != noJob)
        runJobStep();
}

void FirFilter::Partition::takeSegments(const CircularBuffer<Signal32>& h, int n, Form form)
{
    const int size = getSegmentSize();
    const int rows = form == Form::summed ? numIRs : numIRs * numChannels;

    // The queue holds at most offset samples beyond the previous block, so n + offset + size is room enough.
    ensureQueueCapacity(rows, n + offset + size);

    // Segments are taken as soon as their input is complete: the queue, with the job under way, then
    // reaches between offset - size + 1 and offset samples beyond the current block.
    const int committed = queuedSamples + (jobStep != noJob ? size : 0);
    const int delay = offset + size - committed;
    const int numBlocks = (n + delay) / size - 1;
    for (int r = 0; r < numBlocks; ++r)
    {
        finishJob();
        startJob(h, r * size - delay, form);
    }
}

int FirFilter::Partition::getStepsLeft() const
{
    return jobStep == noJob ? 0 : getNumJobSteps() - jobStep;
}

int FirFilter::Partition::getCallsLeft(int n) const
{
    // Calls of this length, this one included, before the job's output is due (the call that finds fewer
    // than n samples queued) and before the next segment is complete (which finishes the job).
    const int size = getSegmentSize();
    const int m = std::max(n, 1);
    const int untilDue = queuedSamples / m + 1;
    const int untilNext = std::max(1, (queuedSamples + 2 * size - offset - n + m - 1) / m);
    return std::min(untilDue, untilNext);
}

int FirFilter::Partition::getStepsDue(int n) const
{
    // As late as the calls left allow, one step per call, or evenly when fewer calls are left than steps.
    const int stepsLeft = getStepsLeft();
    const int callsLeft = getCallsLeft(n);
    if (stepsLeft == 0 || queuedSamples < n)
        return stepsLeft;
    return stepsLeft >= callsLeft ? (stepsLeft + callsLeft - 1) / callsLeft : 0;
}

void FirFilter::Partition::runDueSteps(int n)
{
    for (int k = getStepsDue(n); k > 0; --k)
        runJobStep();
}

void FirFilter::Partition::giveOutput(std::vector<Signal32>& out, int n, bool accumulate)
{
    for (int j = 0; j < numIRs; ++j)
        for (int c = 0; c < numChannels; ++c)
            takeFromQueue(j * numChannels + c, out[static_cast<size_t>(j)].getWritePointer(c), n, accumulate);
    queueStart = (queueStart + n) % queueCapacity;
    queuedSamples -= n;
}

void FirFilter::Partition::giveOutput(Signal32& out, int n, bool accumulate)
{
    for (int j = 0; j < numIRs; ++j)
        takeFromQueue(j, out.getWritePointer(j), n, accumulate);
    queueStart = (queueStart + n) % queueCapacity;
    queuedSamples -= n;
}

void FirFilter::Partition::process(const CircularBuffer<Signal32>& h, std::vector<Signal32>& out, bool accumulate)
{
    const int n = out.empty() ? 0 : out[0].getNumSamples();
    takeSegments(h, n, Form::multiple);
    runDueSteps(n);
    giveOutput(out, n, accumulate);
}

void FirFilter::Partition::processSummed(const CircularBuffer<Signal32>& h, Signal32& out, bool accumulate)
{
    const int n = out.getNumSamples();
    takeSegments(h, n, Form::summed);
    runDueSteps(n);
    giveOutput(out, n, accumulate);
}

// ---------------------------------------------------------------------------------------------
// FirFilter

FirFilter::FirFilter() = default;

FirFilter::FirFilter(const Signal32& impulseResponse)
{
    setImpulseResponse(impulseResponse);
}

FirFilter::~FirFilter() = default;

void FirFilter::setImpulseResponse(const Signal32& impulseResponse)
{
    // Through a list kept for it: a response of the loaded shape then loads without allocating a list.
    singleResponse.resize(1);
    singleResponse.front() = impulseResponse;
    setMultipleIRs(singleResponse);
    singleResponse.front() = Signal32();
}

void FirFilter::setLoadDistribution(bool enabled, int step)
{
    loadDistributionEnabled = enabled;
    loadDistributionStep = step;
}

int FirFilter::getImpulseResponseLength() const
{
    return impulseResponses.empty() ? 0 : impulseResponses.front().getNumSamples();
}

void FirFilter::updatePartitionSizes()
{
    const int L = getImpulseResponseLength();
    partitionSizes.clear();
    coveredLength = headLength;
    if (L <= headLength)
        return;

    int size = headLength;
    for (int i = 0;; ++i, size *= 2)
    {
        if (coveredLength + size > L)
            break;
        partitionSizes.push_back(size);
        coveredLength += size;

        // A half-size partition shifts the offsets of all later ones off the multiples of their
        // sizes, so their transforms fall due in other calls than those of the partitions before.
        if (loadDistributionEnabled && i != 0 && loadDistributionStep > 0 && i % loadDistributionStep == 0)
        {
            partitionSizes.push_back(size / 2);
            coveredLength += size / 2;
        }
        if (coveredLength >= L)
            return;
    }

    // The last partition: the smallest of size, size / 2, ... that exceeds the remaining taps.
    int last = size;
    while (last / 2 + coveredLength > L)
        last /= 2;
    partitionSizes.push_back(last);
    coveredLength = L;
}

void FirFilter::setMultipleIRs(const std::vector<Signal32>& irs)
{
    if (irs.empty())
        return;

    impulseResponses = irs;
    const int newNumIRs = static_cast<int>(irs.size());
    const int newNumChannels = irs.front().getNumChannels();
    if (newNumIRs != numIRs || newNumChannels != numChannels)
    {
        history.forget();
        partitions.clear();
        blockPieces.clear();
        preparedBlockPieces.clear();
    }
    numIRs = newNumIRs;
    numChannels = newNumChannels;

    if (blockPartitionSize > 0 && blockPieces.empty())
        blockPieces = makeBlockPieces(blockPartitionSize);
    else
        loadBlockPieces(blockPieces);
    for (auto& pieces : preparedBlockPieces)
        if (pieces != blockPieces)
            loadBlockPieces(pieces);

    reversedHeads.resize(static_cast<size_t>(numIRs));
    for (int j = 0; j < numIRs; ++j)
    {
        const Signal32& ir = impulseResponses[static_cast<size_t>(j)];
        const int H = std::min(ir.getNumSamples(), headLength);
        Signal32 head(numChannels, H);
        for (int c = 0; c < numChannels; ++c)
            vo::reverse(ir.getReadPointer(c), head.getWritePointer(c), H);
        reversedHeads[static_cast<size_t>(j)] = head;
    }

    updatePartitionSizes();

    int offset = headLength;
    for (size_t j = 0; j < partitionSizes.size(); ++j)
    {
        const int size = partitionSizes[j];
        const bool keep = j < partitions.size() && partitions[j]->getSize() == size && partitions[j]->getOffset() == offset;
        if (!keep)
        {
            auto partition = std::make_unique<Partition>(numChannels, numIRs, offset, size, stepScratch,
                                                         offset == size || size >= smallestSplitLargePartition ? 2 : 1);
            if (j < partitions.size())
                partitions[j] = std::move(partition);
            else
                partitions.push_back(std::move(partition));
        }
        offset += size;
    }
    while (partitions.size() > partitionSizes.size())
        partitions.pop_back();

    updatePartitionCoverage(false);
    for (auto& partition : partitions)
        partition->setImpulseResponses(impulseResponses);

    // Sized for the prepared calls, else for the longest block the ring expects; a longer call grows it.
    const int longestBlock = preparedBlockSize > 0 ? preparedBlockSize : history.getMaxBlockSize();
    history.resize(std::max(std::max(blockPartitionSize, headLength) + coveredLength + longestBlock,
                            getRequiredHistoryLength(longestBlock)));
    applyPreparation();
}

void FirFilter::prepare(int maximumBlockSize, Form form)
{
    preparedBlockSize = std::max(maximumBlockSize, 0);
    preparedForm = form;
    applyPreparation();
}

FirFilter::BlockPieces FirFilter::makeBlockPieces(int b)
{
    BlockPieces pieces;
    pieces.reserve(static_cast<size_t>(headLength / smallestBlockPartition));
    for (int offset = 0; offset == 0 || offset < headLength; offset += b)
        pieces.push_back(std::make_shared<Partition>(numChannels, numIRs, offset, b, stepScratch));
    loadBlockPieces(pieces);
    return pieces;
}

void FirFilter::loadBlockPieces(const BlockPieces& pieces) const
{
    for (const auto& piece : pieces)
        piece->setImpulseResponses(impulseResponses);
}

void FirFilter::applyPreparation()
{
    const int maximum = preparedBlockSize;
    if (maximum < 1 || numIRs == 0)
    {
        preparedBlockPieces.clear();
        return;
    }

    // The pieces in use join the prepared ones, keeping their queued output.
    size_t count = 0;
    for (int size = smallestBlockPartition; size <= maximum; size *= 2, ++count)
    {
        if (count < preparedBlockPieces.size())
            continue;
        preparedBlockPieces.push_back(!blockPieces.empty() && blockPartitionSize == size ? blockPieces
                                                                                           : makeBlockPieces(size));
    }
    preparedBlockPieces.resize(count);
    // Pieces in use for a block longer than the new maximum are among the prepared ones no more: they go here,
    // where freeing is allowed, rather than in the next call, which takes prepared ones.
    if (!blockPieces.empty() && blockPartitionSize > maximum)
    {
        blockPieces.clear();
        blockPartitionSize = -1;
        lastBlockSize = -1;
        updatePartitionCoverage(true);
    }
    for (auto& pieces : preparedBlockPieces)
        for (auto& piece : pieces)
            piece->prepare(piece->getSize(), preparedForm);
    for (auto& partition : partitions)
        partition->prepare(maximum, preparedForm);
    // Taking prepared pieces copies their pointers into storage made here.
    blockPieces.reserve(static_cast<size_t>(headLength / smallestBlockPartition));

    history.reserve(numChannels, maximum);
    ensureHistoryLength(maximum);

    headWindow.ensureDimensions(numChannels, maximum + headLength - 1);
    for (int set = 0; set < 2; ++set)
    {
        if (preparedForm == Form::multiple)
        {
            multipleOutputs[set].resize(static_cast<size_t>(numIRs));
            for (auto& output : multipleOutputs[set])
                output.ensureDimensions(numChannels, maximum);
        }
        summedOutputs[set].ensureDimensions(numIRs, maximum);
    }
}

void FirFilter::updateBlockSize(int n)
{
    if (n == lastBlockSize)
        return;
    lastBlockSize = n;

    const int b = (n >= smallestBlockPartition && MathEx::findNearestPowerOfTwo(n) == n) ? n : -1;
    if (b == blockPartitionSize)
        return;

    // Pieces put aside drop their job: its input is gone from the history by the time they are taken again.
    for (auto& piece : blockPieces)
        piece->clearQueues();
    if (b < 0)
    {
        blockPieces.clear();
    }
    else
    {
        const auto prepared = static_cast<size_t>(MathEx::log2(b / smallestBlockPartition));
        if (prepared < preparedBlockPieces.size())
        {
            blockPieces = preparedBlockPieces[prepared];
            for (auto& piece : blockPieces)
                piece->clearQueues();
        }
        else
        {
            blockPieces = makeBlockPieces(b);
        }
    }
    blockPartitionSize = b;
    updatePartitionCoverage(true);
}

void FirFilter::updatePartitionCoverage(bool reloadChangedSlices)
{
    // Without a block partition every tail partition is active. With one of size b, partitions at
    // offsets of at least b stay active and those ending at or below b are switched off. A partition
    // that starts below b and ends above it (load distribution puts offsets such as 5120 and 9216
    // there) keeps only its taps from b on, so every tap is covered exactly once.
    const int b = !blockPieces.empty() ? blockPartitionSize : -1;
    const int L = getImpulseResponseLength();

    for (auto& partition : partitions)
    {
        const int offset = partition->getOffset();
        const int end = offset + partition->getSize();

        bool active = true;
        int first = offset;
        if (b > 0 && offset < b)
        {
            active = end > b && b < L;
            first = b;
        }

        if (!active)
        {
            if (partition->isActive())
                partition->clearQueues();
            partition->setActive(false);
            continue;
        }

        // Queued output was computed for the old coverage; drop it and recompute from the history.
        if (!partition->isActive() || first != partition->getFirstTap())
            partition->clearQueues();
        if (first != partition->getFirstTap())
        {
            partition->setFirstTap(first);
            if (reloadChangedSlices)
                partition->setImpulseResponses(impulseResponses);
        }
        partition->setActive(true);
    }
}

void FirFilter::reset()
{
    history.clear();
    for (auto& partition : partitions)
        partition->silenceQueues();
    for (auto& piece : blockPieces)
        piece->silenceQueues();
}

void FirFilter::restart()
{
    // As for a delay line of silence whose output is needed at once.
    history.clear();
    restartQueues(0);
}

void FirFilter::setDelayLine(const Signal32& h, int settling)
{
    reset();
    history.addPast(h);
    history.advance(h.getNumSamples());
    restartQueues(settling);
}

void FirFilter::setDelayLine(const CircularBuffer<Signal32>& source, int offset, int count, int settling)
{
    reset();
    history.addPast(source, offset, count);
    history.advance(count);
    restartQueues(settling);
}

void FirFilter::restartQueues(int settling)
{
    for (auto& partition : partitions)
        partition->restartQueues(settling);
    for (auto& piece : blockPieces)
        piece->restartQueues(settling);
}

int FirFilter::getRequiredHistoryLength(int blockSize) const
{
    // The bound of the plan, and what the pieces actually read: the head 127 samples before the
    // block, the block partition one block before it, a tail partition offset + size before it.
    const int P = MathEx::findLargerPowerOfTwo(blockSize);
    int required = std::max(P, MathEx::findLargerPowerOfTwo(coveredLength)) + std::max(P, headLength);

    int reach = std::max(headLength, blockSize);
    if (!blockPieces.empty())
        reach = std::max(reach, std::max(blockPartitionSize, headLength));
    for (const auto& partition : partitions)
        reach = std::max(reach, partition->getOffset() + partition->getSize());
    return std::max(required, reach + blockSize);
}

void FirFilter::ensureHistoryLength(int blockSize)
{
    const int required = getRequiredHistoryLength(blockSize);
    if (history.getLength() < required)
        history.resize(required + history.getMaxBlockSize());
}

void FirFilter::processBruteForce(const CircularBuffer<Signal32>& h, int n, std::vector<Signal32>& out)
{
    const int H = reversedHeads.front().getNumSamples();
    headWindow.ensureDimensions(numChannels, n + H - 1);
    h.peek(1 - H, headWindow);

    for (int j = 0; j < numIRs; ++j)
    {
        const Signal32& head = reversedHeads[static_cast<size_t>(j)];
        for (int c = 0; c < numChannels; ++c)
        {
            const float* window = headWindow.getReadPointer(c);
            const float* taps = head.getReadPointer(c);
            float* destination = out[static_cast<size_t>(j)].getWritePointer(c);
            for (int k = 0; k < n; ++k)
                destination[k] = vo::dotProduct(window + k, taps, H);
        }
    }
}

void FirFilter::processBruteForceSummed(const CircularBuffer<Signal32>& h, int n, Signal32& out)
{
    const int H = reversedHeads.front().getNumSamples();
    headWindow.ensureDimensions(numChannels, n + H - 1);
    h.peek(1 - H, headWindow);

    for (int j = 0; j < numIRs; ++j)
    {
        const Signal32& head = reversedHeads[static_cast<size_t>(j)];
        float* destination = out.getWritePointer(j);
        vo::setToZero(destination, n);
        for (int c = 0; c < numChannels; ++c)
        {
            const float* window = headWindow.getReadPointer(c);
            const float* taps = head.getReadPointer(c);
            for (int k = 0; k < n; ++k)
                destination[k] += vo::dotProduct(window + k, taps, H);
        }
    }
}

void FirFilter::runTailPartitions(int n, Form form)
{
    // Every partition takes its complete segments and runs the steps its own schedule makes due; then,
    // while this call's work is below the mean work of a call, the steps due soonest run ahead of time,
    // so that the calls where several partitions' steps fall due find less left. Work counts as the
    // length transformed, so a partition's share of the mean call is a job's per segment times n; work
    // another processor does in this call beyond its mean counts as spent (below it, as room).
    long long mean = 0, spent = std::exchange(workDoneElsewhere, 0);
    for (auto& partition : partitions)
    {
        if (!partition->isActive())
            continue;
        partition->takeSegments(history, n, form);
        mean += static_cast<long long>(partition->getJobLength(form)) * n / partition->getSegmentSize();
        for (int k = partition->getStepsDue(n); k > 0; --k)
        {
            spent += partition->getNextStepLength();
            partition->runJobStep();
        }
    }

    while (spent < mean)
    {
        Partition* soonest = nullptr;
        int soonestCalls = 0;
        for (auto& partition : partitions)
        {
            if (!partition->isActive() || partition->getStepsLeft() == 0)
                continue;
            const int calls = partition->getCallsLeft(n);
            if (soonest == nullptr || calls < soonestCalls)
            {
                soonest = partition.get();
                soonestCalls = calls;
            }
        }
        if (soonest == nullptr)
            return;
        spent += soonest->getNextStepLength();
        soonest->runJobStep();
    }
}

void FirFilter::processBlock(const Signal32& x, Form form)
{
    const int n = x.getNumSamples();
    outputSet ^= 1;

    std::vector<Signal32>& outputs = multipleOutputs[outputSet];
    Signal32& summed = summedOutputs[outputSet];
    if (form == Form::multiple)
    {
        outputs.resize(static_cast<size_t>(numIRs));
        for (auto& output : outputs)
            output.ensureDimensions(numChannels, n);
    }
    else
    {
        summed.ensureDimensions(numIRs, n);
    }

    if (n == 0 || numIRs == 0)
    {
        updateBlockSize(n);
        return;
    }

    ensureHistoryLength(n);
    history.add(x);
    updateBlockSize(n);

    if (form == Form::multiple)
    {
        if (!blockPieces.empty())
            for (size_t i = 0; i < blockPieces.size(); ++i)
                blockPieces[i]->process(history, outputs, i > 0);
        else
            processBruteForce(history, n, outputs);
        runTailPartitions(n, Form::multiple);
        for (auto& partition : partitions)
            if (partition->isActive())
                partition->giveOutput(outputs, n, true);
    }
    else
    {
        if (!blockPieces.empty())
            for (size_t i = 0; i < blockPieces.size(); ++i)
                blockPieces[i]->processSummed(history, summed, i > 0);
        else
            processBruteForceSummed(history, n, summed);
        runTailPartitions(n, Form::summed);
        for (auto& partition : partitions)
            if (partition->isActive())
                partition->giveOutput(summed, n, true);
    }

    history.advance(n);
}

std::vector<Signal32> FirFilter::processMultiple(const Signal32& x)
{
    processBlock(x, Form::multiple);
    return multipleOutputs[outputSet];
}

Signal32 FirFilter::process(const Signal32& x)
{
    processBlock(x, Form::multiple);
    const auto& outputs = multipleOutputs[outputSet];
    return outputs.empty() ? Signal32::empty : outputs.front();
}

Signal32 FirFilter::processSummed(const Signal32& x)
{
    processBlock(x, Form::summed);
    return summedOutputs[outputSet];
}

Signal32 FirFilter::applyDirectly(const Signal32& x, bool extendEdges, int centre)
{
    reset();
    const int M = getImpulseResponseLength() - 1;
    if (centre < 0)
        centre = M / 2;

    const int n = x.getNumSamples();
    Signal32 padded(x.getNumChannels(), n + M);
    for (int c = 0; c < x.getNumChannels(); ++c)
    {
        const float* source = x.getReadPointer(c);
        float* destination = padded.getWritePointer(c);
        const float before = extendEdges && n > 0 ? source[0] : 0.0f;
        const float after = extendEdges && n > 0 ? source[n - 1] : 0.0f;
        vo::setToValue(before, destination, centre);
        vo::copy(source, destination + centre, n);
        vo::setToValue(after, destination + centre + n, M - centre);
    }

    const Signal32 y = process(padded);
    return y.extractSection(M, n);
}

} // namespace zolt::audio
