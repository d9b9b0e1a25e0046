/*
 * Builds one response per output speaker, each with a channel per input speaker, from the late
 * reverb's share plus equaliser-shaped noise bursts, and convolves the input with them. setFormat
 * stores the formats and, when they fit, runs updateEarlyReflections, which reads the parameters,
 * pattern and late reverb once, sizes the responses by responseLength and hands them to the
 * convolver. setFormat, reset, restart, setMaximumBlockSize and process take the recursive mutex,
 * so a build run from setFormat holds it throughout.
 */
#include "engine/EarlyReflections.h"

#include "engine/ReflectionPatterns.h"
#include "engine/ReverberationParameterIds.h"
#include "engine/ReverberationParameterSet.h"
#include "foundation/signals/MathEx.h"
#include "foundation/signals/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zolt::audio
{

namespace ids = reverb_parameters;

namespace
{

constexpr double pi = 3.14159265358979323846;

struct SpeakerPlace
{
    float x = 0.0f;
    float y = 0.0f;
    bool isLfe = false;
};

// One place per format speaker, in the format's order, so index s matches channel s.
std::vector<SpeakerPlace> getSpeakerPlaces(const AudioFormat& format)
{
    std::vector<SpeakerPlace> places;
    for (const SpeakerId id : format.speakerIds)
    {
        const SpeakerDescription speaker(id);
        places.push_back({ speaker.x, speaker.y, speaker.lfeCutoff > 0.0f });
    }
    return places;
}

// Adds a burst of `source` weighted by `gain(n)` to `target` from sample `start` on, for `count` samples,
// never beyond `length`.
template <typename Gain>
void addBurst(float* target, const float* source, int start, int count, int length, Gain&& gain)
{
    // start may be negative or count may run past length, yet only indices from 0 to length are
    // written. gain still gets the offset from start, so the Hann window stays aligned; the
    // exponential bursts ignore it and step once per written sample.
    const int end = std::min(start + count, length);
    for (int index = std::max(start, 0); index < end; ++index)
        target[index] += gain(index - start, source[index]);
}

// Room scale 1 to 5 of a room size in percent.
float roomScaleOf(float roomSizePercent)
{
    // 50 % gives 3, 100 % gives 5.
    return roomSizePercent / 100.0f * 4.0f + 1.0f;
}

// The response length: past the end of the pattern's last burst at this room scale, and at least
// minimumLength.
int responseLength(const ReflectionPattern& pattern, float roomScale, double fs, int minimumLength)
{
    // Burst units in seconds per width unit.
    const float hannUnit = 0.003f * roomScale;
    const float attackUnit = hannUnit / 10.0f;
    const float crossDelay = 3.0f * pattern.records[1].delayMs;
    int length = minimumLength;
    for (int k = 0; k < pattern.numRecords; ++k)
    {
        const ReflectionRecord& record = pattern.records[k];
        // For delay 10 ms, width 2, crossDelay 15 ms, room scale 1 and 48000 Hz: 2 * 0.0033 + 25 /
        // 1000 = 0.0316 s, end 1516, so length becomes 1517 and index end lies inside the
        // response.
        const auto end = static_cast<int>(
            static_cast<double>((record.width * (hannUnit + attackUnit) + (crossDelay + record.delayMs) / 1000.0f)
                                * roomScale)
            * fs);
        if (length <= end)
            length = end + 1;
    }
    return length;
}

} // namespace

EarlyReflections::EarlyReflections() : reflectionsPanning(ids::earlyReflectionsPanning)
{
    convolver.setLoadDistribution(true, 4);

    ids::define(reverbTime, ids::reverbTime);
    reverbTime.name = "ReverbTime";
    ids::define(roomSize, ids::roomSize);
    ids::define(level, ids::earlyReflectionsBoost);
    level.name = "EarlyReflectionsLevel";
    ids::define(patternType, ids::earlyReflectionsType);

    registerParameter(ids::reverbTime, reverbTime);
    registerParameter(ids::roomSize, roomSize);
    registerParameter(ids::earlyReflectionsBoost, level);
    registerParameter(ids::earlyReflectionsType, patternType);
    reflectionsPanning.forEachParameter(
        [this](int id, ProcessorParameter& parameter) { registerParameter(id, parameter); });
}

EarlyReflections::~EarlyReflections() = default;

bool EarlyReflections::setFormat(const AudioFormat& input, const AudioFormat& output)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);

    // The base stores the formats before the check, so the stored formats change even when false
    // is returned.
    BaseAudioProcessor::setFormat(input, output);
    if (input.sampleRate != output.sampleRate || input.speakerIds.empty() || output.speakerIds.empty())
        return false;

    panning.setFormat(output);
    updateEarlyReflections();
    reset();
    // The build just used every current value, so pending changes count as handled; exchange
    // clears each flag atomically.
    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->changed.exchange(false);
    return true;
}

void EarlyReflections::reset()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    convolver.reset();
}

void EarlyReflections::restart()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    convolver.restart();
}

void EarlyReflections::setMaximumBlockSize(int samples)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    convolver.prepare(samples, FirFilter::Form::summed);
}

void EarlyReflections::setDelayLine(const CircularBuffer<Signal32>& history, int offset, int count, int settling)
{
    convolver.setDelayLine(history, offset, count, settling);
}

Signal32 EarlyReflections::process(const Signal32& input, bool silent)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // A length of 0 means no build has stored responses yet. The silent block has the output
    // format's channel count and the input's length.
    if (silent || numSamplesInIR.load() == 0)
        return Signal32(getOutputFormat().getNumChannels(), input.getNumSamples(), 0.0f);
    return convolver.processSummed(input);
}

int EarlyReflections::getLongestResponseLength(double sampleRate, int minimumLength) const
{
    float smallest = 0.0f, largest = 0.0f;
    roomSize.getFloatParameterRange(smallest, largest);
    int length = minimumLength;
    for (int type = 0; type < numReflectionPatterns; ++type)
        length = std::max(length,
                          responseLength(getReflectionPattern(type), roomScaleOf(largest), sampleRate, minimumLength));
    return length;
}

void EarlyReflections::updateEarlyReflections()
{
    const int type = static_cast<int>(patternType.value.load());
    // An unknown pattern or a missing late reverb leaves the responses and their length as they
    // were.
    if (type < 0 || type >= numReflectionPatterns || lateReverb == nullptr)
        return;

    // Every value is read once: the engine may forward new ones while the build runs.
    const double fs = getInputFormat().sampleRate;
    const std::vector<SpeakerPlace> inputs = getSpeakerPlaces(getInputFormat());
    const std::vector<SpeakerPlace> outputs = getSpeakerPlaces(getOutputFormat());
    const int numInputs = static_cast<int>(inputs.size());
    const int numOutputs = static_cast<int>(outputs.size());
    const float reverbTimeValue = reverbTime.getAsFloatValue();

    // Burst units in seconds per width unit.
    const float roomScale = roomScaleOf(roomSize.getAsFloatValue());
    const float hannUnit = 0.003f * roomScale;
    const float attackUnit = hannUnit / 10.0f;

    const ReflectionPattern& pattern = getReflectionPattern(type);
    const float crossDelay = 3.0f * pattern.records[1].delayMs;
    const int length = responseLength(pattern, roomScale, fs, lateReverb->getMinimumEarlyReflectionLength());
    float maxDelay = 0.0f;
    // maxDelay, the pattern's latest reflection in milliseconds at room scale 1, is where
    // spreadGain cancels the channel gain.
    for (int k = 0; k < pattern.numRecords; ++k)
        maxDelay = std::max(maxDelay, pattern.records[k].delayMs);

    std::vector<float> gains = reflectionsPanning.getChannelGains(panning,
                                                                  MathEx::fromDecibel(level.getAsFloatValue()));

    // Gaussian noise per (output, input) pair, coloured by the late reverb's equaliser. The fixed seed makes
    // every build with the same settings identical.
    FirFilter shaper;
    // The equaliser response is fs / 25 samples taken to the nearest power of two: 1920 at 48000
    // Hz gives 2048.
    shaper.setImpulseResponse(lateReverb->createEqualizerImpulseResponse(numInputs, MathEx::findNearestPowerOfTwo(
                                                                                        static_cast<int>(fs / 25.0))));
    NoiseGenerator noiseGenerator;
    noiseGenerator.initializeGaussian(numInputs, 1.0f, 0.0f, 0);
    std::vector<Signal32> noiseIRs;
    for (int j = 0; j < numOutputs; ++j)
        noiseIRs.push_back(shaper.applyDirectly(noiseGenerator.generate(length), false));

    std::vector<Signal32> responses = lateReverb->getEarlyReflectionsIRs(noiseIRs);
    // The late reverb's share must have the shape of the noise; anything else is replaced by silence rather
    // than written past.
    responses.resize(static_cast<std::size_t>(numOutputs));
    for (auto& response : responses)
        if (response.getNumChannels() != numInputs || response.getNumSamples() != length)
            response = Signal32(numInputs, length, 0.0f);

    // 60 dB of decay per reverb time, per millisecond.
    const float decayPerMs = MathEx::reverbTimeToGain(reverbTimeValue * 1000.0f, 1.0f);
    const float attackDepth = MathEx::fromDecibel(-24.0f);

    for (int j = 0; j < numOutputs; ++j)
    {
        // The channel gain acts fully on the first reflection and is cancelled on the latest one.
        const float spreadGain = std::pow(1.0f / std::max(gains[static_cast<std::size_t>(j)], 0.063f),
                                          1.0f / (maxDelay * roomScale));
        // decay is this output's gain per millisecond; raised to a reflection's time in ms it
        // gives that reflection's level.
        const float decay = decayPerMs * spreadGain;
        const SpeakerPlace& out = outputs[static_cast<std::size_t>(j)];

        for (int i = 0; i < numInputs; ++i)
        {
            const SpeakerPlace& in = inputs[static_cast<std::size_t>(i)];
            // Pairs with an LFE speaker get no bursts; their channel keeps only the late reverb's
            // share.
            if (out.isLfe || in.isLfe)
                continue;

            // Speakers at different front/back positions hear every reflection later and weaker.
            const float frontBack = std::abs(out.y - in.y) * 0.5f;
            // A front speaker (y 1) heard at a back one (y -1) gives frontBack 1: crossDelay times
            // the room scale later and 6 dB weaker. Equal y adds nothing.
            const float extraDelay = crossDelay * frontBack * roomScale;
            const float attenuation = MathEx::fromDecibel(-6.0f * frontBack);
            // distance is the larger coordinate gap; a speaker heard at its own place has distance
            // 0 and gets the full proximityWeight.
            const float distance = std::max(std::abs(in.y - out.y), std::abs(in.x - out.x));

            float* target = responses[static_cast<std::size_t>(j)].getWritePointer(i);
            const float* source = noiseIRs[static_cast<std::size_t>(j)].getReadPointer(i);

            for (int k = 0; k < pattern.numRecords; ++k)
            {
                const ReflectionRecord& record = pattern.records[k];
                const float time = record.delayMs * roomScale;
                // Dividing by numInputs under the root splits the power over the inputs.
                // decay^time lowers later reflections, and the record's dB level, the front/back
                // attenuation and the channel gain scale the rest.
                const float amplitude = std::sqrt(((1.0f - distance) * record.proximityWeight + 1.0f)
                                                  / static_cast<float>(numInputs))
                                        * (std::pow(decay, time) * 0.01f * MathEx::fromDecibel(record.levelDb)
                                           * attenuation * gains[static_cast<std::size_t>(j)])
                                        * 0.5f;
                // Milliseconds to samples: 20 ms with no extra delay at 48000 Hz starts at sample
                // 960.
                const auto start = static_cast<int>(static_cast<double>((time + extraDelay) * 0.001f) * fs);
                const auto hannLength = static_cast<int>(static_cast<double>(record.width * hannUnit) * fs);

                // A non-zero shape gives a Hann burst that rises from 0, peaks at hannLength / 2
                // and falls back. With hannLength 0, addBurst writes nothing, so its division
                // never runs.
                if (record.shape != 0)
                {
                    addBurst(target, source, start, hannLength, length, [&](int n, float x) {
                        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * n / hannLength);
                        return static_cast<float>(window) * (x * amplitude);
                    });
                    continue;
                }

                // Exponential burst: 24 dB up over the attack, then 24 dB down over the decay.
                const auto attackLength = static_cast<int>(static_cast<double>(attackUnit * record.width) * fs);
                if (attackLength > 0)
                {
                    double gain = static_cast<double>(attackDepth * amplitude);
                    const double step = std::pow(static_cast<double>(attackDepth), -1.0 / attackLength);
                    addBurst(target, source, start, attackLength, length, [&](int, float x) {
                        const float value = static_cast<float>(gain) * x;
                        gain *= step;
                        return value;
                    });
                }
                if (hannLength > 0)
                {
                    double gain = amplitude;
                    // The decay starts where the attack ends and falls from amplitude to
                    // attackDepth * amplitude over hannLength samples.
                    const double step = std::pow(static_cast<double>(attackDepth), 1.0 / hannLength);
                    addBurst(target, source, start + std::max(attackLength, 0), hannLength, length, [&](int, float x) {
                        const float value = static_cast<float>(gain) * x;
                        gain *= step;
                        return value;
                    });
                }
            }
        }
    }

    // The responses reach the convolver before the length is stored, so process finds a non-zero
    // length only once responses are in place.
    convolver.setMultipleIRs(responses);
    numSamplesInIR.store(length);
}

} // namespace zolt::audio
