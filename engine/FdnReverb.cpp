#include "engine/FdnReverb.h"

#include "engine/ReverberationParameterIds.h"
#include "foundation/signals/IirCoefficients.h"
#include "foundation/signals/MathEx.h"
#include "foundation/signals/VectorOperations.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zolt::audio
{

namespace
{

namespace ids = reverb_parameters;

// 1 / sqrt(16): makes the unnormalised 16-point Walsh-Hadamard mixing energy-preserving.
constexpr float mixingGain = 0.25f;
// Share of the new input that enters a line on its own channel; the rest arrives through the channel swap.
constexpr float directShare = 0.65f;
constexpr float crossShare = 1.0f - directShare;

// The longest frame: the lines' work rows are this long, not a whole host block, and a frame of it already
// spreads the per-frame cost of the sixteen lines over enough samples. Frames of any length give the same
// output, as every step works sample by sample.
constexpr int maximumFrameLength = 256;

constexpr float postFilterSeconds = 0.1f;
constexpr float postFilterSlope = 0.6f;
constexpr int postFilterSeed = 1;

// Equal sample rates and a speaker on each side.
bool acceptsFormats(const AudioFormat& input, const AudioFormat& output)
{
    return input.sampleRate == output.sampleRate && input.getNumChannels() > 0 && output.getNumChannels() > 0;
}

// The room-size factor of the delays: 1 at 0 %, 5 at 100 %.
float roomScale(float roomSizePercent)
{
    return roomSizePercent / 100.0f * 4.0f + 1.0f;
}

// Samples of delay line `line` on network channel `channel`. The channels of one line are spread
// geometrically between its base delay and the next line's; with four channels the order 0, 2, 1, 3 puts
// the two front channels (and the two back ones) farthest apart.
int delayLength(const std::array<float, FdnReverb::numLines>& baseDelays, int numChannels, int channel, int line,
                float scale, double sampleRate)
{
    const float ratio = std::pow(baseDelays[1] / baseDelays[0], 1.0f / static_cast<float>(numChannels));
    const int k = numChannels == 2 ? channel : channel / 2 + 2 * (channel % 2);
    const float seconds = scale * baseDelays[static_cast<size_t>(line)];
    return static_cast<int>(std::floor(std::pow(static_cast<double>(ratio), k) * seconds * sampleRate));
}

// The channel of the mixed lines that feeds delay line `line` of network channel `channel`: odd lines
// swap the channel pairs (0 with 1, 2 with 3); even lines rotate four channels by two and swap fewer.
int sourceChannel(int numChannels, int line, int channel)
{
    if (numChannels == 1)
        return 0;
    if (numChannels == 4 && line % 2 == 0)
        return (channel + 2) % 4;
    return channel ^ 1;
}

// destination += weight * source
void addScaled(const float* source, float weight, float* destination, int n)
{
    for (int i = 0; i < n; ++i)
        destination[i] += weight * source[i];
}

} // namespace

FdnReverb::FdnReverb()
    : baseDelays { 0.033333335f, 0.034538586f, 0.035834268f, 0.03723095f, 0.03874092f, 0.04037855f,
                   0.04216074f,  0.04410751f,  0.046242774f, 0.04859529f, 0.0512f,     0.054099746f,
                   0.05734767f,  0.061010487f, 0.06517312f,  0.06994536f },
      lineSignals(numLines)
{
    postFilter.setLoadDistribution(true, 4);
}

FdnReverb::~FdnReverb() = default;

bool FdnReverb::setFormat(const AudioFormat& input, const AudioFormat& output)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);

    BaseAudioProcessor::setFormat(input, output);
    if (!acceptsFormats(input, output))
        return false;

    numInputChannels = input.getNumChannels();
    numOutputChannels = output.getNumChannels();
    sampleRate = input.sampleRate;
    mixesChannels = !(input.speakerIds == output.speakerIds && numInputChannels <= 2);
    if (!mixesChannels)
        numNetworkChannels = numInputChannels;
    else
        numNetworkChannels = numOutputChannels <= 2 ? numOutputChannels : 4;

    // Speaker weights: e runs 0 (left) to 1 (right), h 0 (back) to 1 (front); a constant-power split over
    // the front pair, and over the back pair with four channels.
    const auto weightsOf = [this](const AudioFormat& format, bool feedsNetwork) {
        if (format.speakerDescriptions.size() != format.speakerIds.size())
            format.updateSpeakerDescriptions();
        std::vector<SpeakerWeights> weights(format.speakerIds.size(), SpeakerWeights {});
        for (size_t s = 0; s < weights.size(); ++s)
        {
            const SpeakerDescription& speaker = *format.speakerDescriptions[s];
            if (speaker.lfeCutoff > 0.0f)
                continue;
            const float e = (speaker.x + 1.0f) / 2.0f;
            const float h = (speaker.y + 1.0f) / 2.0f;
            SpeakerWeights& w = weights[s];
            w[0] = std::sqrt(1.0f - e) * std::sqrt(h);
            if (numNetworkChannels >= 2)
                w[1] = std::sqrt(e) * std::sqrt(h);
            if (numNetworkChannels == 4)
            {
                w[2] = std::sqrt(1.0f - e) * std::sqrt(1.0f - h);
                w[3] = std::sqrt(e) * std::sqrt(1.0f - h);
            }
            // A single network channel takes both front weights, combined in power, so that the left and
            // the right input feed it alike (the left front weight alone would drop the right input).
            if (numNetworkChannels == 1 && feedsNetwork)
                w[0] = std::sqrt(h);
        }
        return weights;
    };
    inputWeights = weightsOf(input, true);
    outputWeights = weightsOf(output, false);

    // Storage for the largest room, so that room-size changes allocate nothing.
    const float largestRoom = roomScale(100.0f);
    for (int j = 0; j < maxNetworkChannels; ++j)
        for (int i = 0; i < numLines; ++i)
            delayLines[size_t(j)][size_t(i)].allocate(
                j < numNetworkChannels ? delayLength(baseDelays, numNetworkChannels, j, i, largestRoom, sampleRate)
                                       : 0);

    // Everything below is built from the current values: pending changes are applied with it.
    for (ProcessorParameter* parameter : parameters)
        if (parameter != nullptr)
            parameter->changed.exchange(false);

    updateRoomSize();
    if (maximumBlockSize > 0)
        prepareBuffers(maximumBlockSize, std::min(maximumBlockSize, maximumFrameLength));

    // Last, as the phase design may still be under way on another thread (see designAhead): what does not
    // need it is done while it runs.
    phaseRandomization.initPhaseDistribution(numOutputChannels, sampleRate, postFilterSeconds, postFilterSlope,
                                             postFilterSeed);
    const int numBins = phaseRandomization.getNumOfBins();
    binFrequencies.resize(static_cast<size_t>(numBins));
    for (int b = 0; b < numBins; ++b)
        binFrequencies[static_cast<size_t>(b)] = static_cast<float>(b * sampleRate / (2.0 * numBins - 2.0));
    updatePostProcessor();
    reset();
    return true;
}

PhaseRandomization::DesignAhead FdnReverb::designAhead(const AudioFormat& input, const AudioFormat& output)
{
    if (!acceptsFormats(input, output))
        return {};
    return PhaseRandomization::designAhead(output.getNumChannels(), input.sampleRate, postFilterSeconds,
                                           postFilterSlope, postFilterSeed);
}

void FdnReverb::reset()
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    if (numNetworkChannels == 0)
        return;

    for (int i = 0; i < numLines; ++i)
    {
        lowShelves[size_t(i)].reset();
        highShelves[size_t(i)].reset();
    }
    updateRoomSize();
    postFilter.reset();

    if (estimatedBlockSize > 0)
    {
        // One silent block lets the post-equaliser set up its partitions for the host's block length now
        // rather than on the first real block.
        prepareBuffers(estimatedBlockSize);
        for (int c = 0; c < numOutputChannels; ++c)
            vo::setToZero(upMixed.getWritePointer(c), estimatedBlockSize);
        postFilter.process(upMixed);
    }
}

Signal32 FdnReverb::process(const Signal32& input, bool bypass)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    const int numSamples = input.getNumSamples();

    // Before a format was accepted there is no network to frame by.
    if (numNetworkChannels == 0 || delayLines[0][0].getLength() == 0)
        return Signal32(getOutputFormat().getNumChannels(), numSamples, 0.0f);

    updateState();

    if (bypass)
        return Signal32(numOutputChannels, numSamples, 0.0f);
    if (numSamples == 0)
        return Signal32(numOutputChannels, 0);

    prepareBuffers(numSamples);
    if (mixesChannels)
        downMixSignal(input, numSamples);
    const Signal32& networkInput = mixesChannels ? downMixed : input;

    // No frame is longer than the shortest delay line, so no input re-enters the network in its own frame.
    // The shortest line is read again per frame: only a room-size change alters it, and that happens here
    // in updateState, before the first frame.
    const int frameLength = std::min(delayLines[0][0].getLength(), maximumFrameLength);
    for (int offset = 0; offset < numSamples; offset += frameLength)
        processTailFrame(networkInput, offset, std::min(frameLength, numSamples - offset));

    if (!mixesChannels)
        return postFilter.process(tail);
    upMixSignal(tail, numSamples);
    return postFilter.process(upMixed);
}

int FdnReverb::getMinimumEarlyReflectionLength() const
{
    return 0;
}

std::vector<Signal32> FdnReverb::getEarlyReflectionsIRs(const std::vector<Signal32>& noiseIRs)
{
    // One zeroed signal per output speaker, one channel per input speaker: the shapes the early reflections
    // handed in. Taken from the argument, not from the format, as this runs on the engine's update worker.
    std::vector<Signal32> silence;
    silence.reserve(noiseIRs.size());
    for (const Signal32& noise : noiseIRs)
        silence.emplace_back(noise.getNumChannels(), noise.getNumSamples(), 0.0f);
    return silence;
}

int FdnReverb::getDelayLineLength(int channel, int line) const
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    if (channel < 0 || channel >= numNetworkChannels || line < 0 || line >= numLines)
        return 0;
    return delayLines[size_t(channel)][size_t(line)].getLength();
}

double FdnReverb::getStoredEnergy() const
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    double energy = 0.0;
    for (int j = 0; j < numNetworkChannels; ++j)
        for (const FdnDelayLine& line : delayLines[size_t(j)])
            energy += line.getEnergy();
    return energy;
}

//==================================================================================================

void FdnReverb::updateState()
{
    // Each flag is taken and cleared in one step, so a change made meanwhile on another thread is applied
    // now or in the next block, never lost.
    bool gainsChanged = false;
    bool roomSizeChanged = false;
    bool equalizerChanged = false;
    const int numIds = static_cast<int>(parameters.size());
    for (int id = 0; id < numIds; ++id)
    {
        ProcessorParameter* parameter = parameters[size_t(id)];
        if (parameter == nullptr || !parameter->changed.exchange(false))
            continue;
        if (id == ids::reverbTime || id == ids::freeze || (id >= ids::decayBands && id < ids::outputEqualizer))
            gainsChanged = true;
        else if (id == ids::roomSize)
            roomSizeChanged = true;
        else if (id >= ids::outputEqualizer && id < ids::inputEqualizer + ids::numBandFields)
            equalizerChanged = true;
    }

    if (roomSizeChanged)
        updateRoomSize(); // recomputes the gains as well
    else if (gainsChanged)
        updateGains();
    if (equalizerChanged)
        updatePostProcessor();
}

float FdnReverb::getRoomScale() const
{
    return roomScale(roomSize.value.load());
}

void FdnReverb::updateRoomSize()
{
    // Emptying the lines drops the tail in flight.
    const float scale = getRoomScale();
    for (int j = 0; j < numNetworkChannels; ++j)
        for (int i = 0; i < numLines; ++i)
            delayLines[size_t(j)][size_t(i)].setLength(
                delayLength(baseDelays, numNetworkChannels, j, i, scale, sampleRate));
    updateGains();
}

void FdnReverb::updateGains()
{
    // Each pass through line i loses reverbTimeToGain(reverb time, its delay): 60 dB in the reverb time.
    // The shelves turn that loss, below or above their frequencies, into the loss of their own decay time;
    // they keep their memory across these updates.
    const float reverbSeconds = reverbTime.value.load();
    const bool frozen = freeze.value.load();
    const float scale = getRoomScale();
    const float maxFrequency = static_cast<float>(sampleRate) * 0.5f * 0.9f;

    const BandParameters::ShelfBand& low = decayBands.lowShelf;
    const BandParameters::ShelfBand& high = decayBands.highShelf;
    const float lowSeconds = low.level.value.load() / 100.0f * reverbSeconds;
    const float highSeconds = high.level.value.load() / 100.0f * reverbSeconds;
    // The low shelf sits sqrt 2 above, the high shelf sqrt 2 below the band frequency.
    const float lowFrequency = std::min(maxFrequency, 1.4142135f * low.frequency.value.load());
    const float highFrequency = std::min(maxFrequency, 0.70710677f * high.frequency.value.load());

    for (int i = 0; i < numLines; ++i)
    {
        const size_t line = static_cast<size_t>(i);
        const float seconds = scale * baseDelays[line];
        lineGains[line] = frozen ? mixingGain : mixingGain * MathEx::reverbTimeToGain(reverbSeconds, seconds);

        const float lowGain = mixingGain * MathEx::reverbTimeToGain(lowSeconds, seconds);
        lowShelves[line].setFilter(
            numNetworkChannels, IirCoefficients::createLowShelf(lowFrequency, lowGain / lineGains[line], sampleRate));
        const float highGain = mixingGain * MathEx::reverbTimeToGain(highSeconds, seconds);
        highShelves[line].setFilter(numNetworkChannels, IirCoefficients::createHighShelf(
                                                            highFrequency, highGain / lineGains[line], sampleRate));
    }
}

void FdnReverb::updatePostProcessor()
{
    postFilter.setImpulseResponse(phaseRandomization.getCoefficients(getEqFrequencyResponse(binFrequencies)));
}

//==================================================================================================

void FdnReverb::setMaximumBlockSize(int samples)
{
    std::lock_guard<std::recursive_mutex> lock(processingMutex);
    maximumBlockSize = samples;
    postFilter.prepare(samples);
    // A larger room makes the frames longer, up to a whole block or the longest frame.
    if (numNetworkChannels > 0 && samples > 0)
        prepareBuffers(samples, std::min(samples, maximumFrameLength));
}

void FdnReverb::prepareBuffers(int numSamples)
{
    prepareBuffers(numSamples, std::min({ numSamples, delayLines[0][0].getLength(), maximumFrameLength }));
}

void FdnReverb::prepareBuffers(int numSamples, int frameLength)
{
    downMixed.ensureDimensions(numNetworkChannels, numSamples);
    tail.ensureDimensions(numNetworkChannels, numSamples);
    upMixed.ensureDimensions(numOutputChannels, numSamples);

    for (Signal32& signal : lineSignals)
        signal.ensureDimensions(numNetworkChannels, frameLength);
    shelfScratch.ensureDimensions(numNetworkChannels, frameLength);
    lineScratch.ensureDimensions(1, frameLength);
    directInput.ensureDimensions(numNetworkChannels, frameLength);
    crossInput.ensureDimensions(numNetworkChannels, frameLength);
}

void FdnReverb::downMixSignal(const Signal32& x, int numSamples)
{
    for (int k = 0; k < numNetworkChannels; ++k)
        vo::setToZero(downMixed.getWritePointer(k), numSamples);
    for (int s = 0; s < numInputChannels; ++s)
        for (int k = 0; k < numNetworkChannels; ++k)
        {
            const float weight = inputWeights[size_t(s)][size_t(k)];
            if (weight > 0.0f)
                addScaled(x.getReadPointer(s), weight, downMixed.getWritePointer(k), numSamples);
        }
}

void FdnReverb::upMixSignal(const Signal32& y, int numSamples)
{
    // Low-frequency-effects outputs have no weight and stay silent.
    for (int s = 0; s < numOutputChannels; ++s)
    {
        float* out = upMixed.getWritePointer(s);
        vo::setToZero(out, numSamples);
        for (int k = 0; k < numNetworkChannels; ++k)
        {
            const float weight = outputWeights[size_t(s)][size_t(k)];
            if (weight > 0.0f)
                addScaled(y.getReadPointer(k), weight, out, numSamples);
        }
    }
}

void FdnReverb::processTailFrame(const Signal32& frame, int offset, int n)
{
    const int numChannels = numNetworkChannels;
    const bool frozen = freeze.value.load();
    const bool lowShelfOn = !frozen && decayBands.lowShelf.enable.value.load();
    const bool highShelfOn = !frozen && decayBands.highShelf.enable.value.load();

    shelfScratch.ensureDimensions(numChannels, n);
    lineScratch.ensureDimensions(1, n);
    directInput.ensureDimensions(numChannels, n);
    crossInput.ensureDimensions(numChannels, n);

    // Each line's samples leaving the delay, scaled by its gain and shaped by its decay shelves.
    for (int i = 0; i < numLines; ++i)
    {
        const size_t line = static_cast<size_t>(i);
        Signal32& signal = lineSignals[line];
        signal.ensureDimensions(numChannels, n);
        for (int j = 0; j < numChannels; ++j)
            delayLines[size_t(j)][line].read(signal.getWritePointer(j), n, lineGains[line]);

        if (lowShelfOn && highShelfOn)
        {
            lowShelves[line].process(signal, shelfScratch);
            highShelves[line].process(shelfScratch, signal);
        }
        else if (lowShelfOn || highShelfOn)
        {
            (lowShelfOn ? lowShelves : highShelves)[line].process(signal, shelfScratch);
            std::swap(signal, shelfScratch);
        }
    }

    mixLines(n);

    // The network's output: the last mixed line, before any input is added.
    for (int j = 0; j < numChannels; ++j)
        vo::copy(lineSignals[numLines - 1].getReadPointer(j), tail.getWritePointer(j) + offset, n);

    // A frozen reverb takes no new input: the tail circulates unchanged.
    if (!frozen)
        for (int j = 0; j < numChannels; ++j)
        {
            const float* x = frame.getReadPointer(j) + offset;
            vo::constantMultiply(x, directShare, directInput.getWritePointer(j), n);
            vo::constantMultiply(x, crossShare, crossInput.getWritePointer(j), n);
        }

    // Each line takes its mixed signal from the swapped or rotated channel, plus the share of the input of
    // that channel and the share of the input of its own channel.
    float* sum = lineScratch.getWritePointer(0);
    for (int i = 0; i < numLines; ++i)
    {
        const Signal32& signal = lineSignals[size_t(i)];
        for (int j = 0; j < numChannels; ++j)
        {
            const int source = sourceChannel(numChannels, i, j);
            FdnDelayLine& delayLine = delayLines[size_t(j)][size_t(i)];
            if (frozen)
            {
                delayLine.write(signal.getReadPointer(source), n);
                continue;
            }
            vo::add(crossInput.getReadPointer(source), signal.getReadPointer(source), sum, n);
            delayLine.writeSum(sum, directInput.getReadPointer(j), n);
        }
    }
}

void FdnReverb::mixLines(int n)
{
    // In-place 16-point Walsh-Hadamard transform: afterwards line m holds
    // sum over i of (-1)^popcount(m AND i) * line i.
    for (int h = 1; h < numLines; h *= 2)
        for (int b = 0; b < numLines; b += 2 * h)
            for (int k = 0; k < h; ++k)
                for (int j = 0; j < numNetworkChannels; ++j)
                {
                    float* a = lineSignals[size_t(b + k)].getWritePointer(j);
                    float* c = lineSignals[size_t(b + k + h)].getWritePointer(j);
                    for (int s = 0; s < n; ++s)
                    {
                        const float sumValue = a[s] + c[s];
                        const float difference = a[s] - c[s];
                        a[s] = sumValue;
                        c[s] = difference;
                    }
                }
}

} // namespace zolt::audio
