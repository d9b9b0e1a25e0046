/*
 * Converts channel formats and applies per-channel gains to audio blocks. Each function writes
 * into a caller-owned Signal32 that prepareBuffer reuses when it solely owns its storage and
 * replaces otherwise. convertChannelFormat maps input speakers onto output speakers.
 * applyStereoSpread blends full-range channels toward their shared mid signal. applySmoothScaling
 * applies per-channel gains, ramping across one block along rampShape's raised cosine when they
 * changed. Speakers with a positive LFE cutoff are left silent or untouched by all three mixes.
 */
#include "engine/ChannelMixing.h"

#include "foundation/signals/VectorOperations.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zolt::audio
{
namespace
{
const std::vector<std::shared_ptr<SpeakerDescription>>& getDescriptions(const AudioFormat& format)
{
    // Descriptions are rebuilt when their count no longer matches the ids. The call goes through a
    // const reference, so it works on a const format.
    if (format.speakerDescriptions.size() != format.speakerIds.size())
        format.updateSpeakerDescriptions();
    return format.speakerDescriptions;
}

bool isFullRange(const SpeakerDescription& speaker)
{
    return speaker.lfeCutoff <= 0.0f;
}

bool contains(const std::vector<SpeakerId>& ids, SpeakerId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A channel beyond the end of the gain list gets gain 0 and is silenced.
float gainAt(const std::vector<float>& gains, int channel)
{
    return channel < int(gains.size()) ? gains[std::size_t(channel)] : 0.0f;
}
} // namespace

// This runs from 0 at k = 0 toward 1 at k = n without reaching it: for n = 4 the values are 0,
// 0.146, 0.5 and 0.854. For n below 2 it stays 0, so such a block keeps the old gain.
float rampShape(int k, int n)
{
    if (n < 2)
        return 0.0f;
    return float((1.0 - std::cos(M_PI * double(k) / double(n))) * 0.5);
}

void prepareBuffer(Signal32& buffer, int numChannels, int numSamples)
{
    const auto& data = buffer.getData();
    // When another owner still holds the storage, a new signal is allocated rather than
    // overwriting samples that owner may still read.
    if (data != nullptr && data.use_count() > 1)
    {
        buffer = Signal32(numChannels, numSamples);
        return;
    }
    // The last other owner may have let go on another thread (a writer, the host, the pool's collector):
    // its reads of the samples must be complete before they are overwritten here.
    std::atomic_thread_fence(std::memory_order_acquire);
    buffer.ensureDimensions(numChannels, numSamples);
}

Signal32 convertChannelFormat(const Signal32& input, const AudioFormat& inputFormat, const AudioFormat& outputFormat,
                              Signal32& buffer)
{
    // For the same rate and the same speaker ids, the input itself is returned and buffer is left
    // untouched.
    if (inputFormat.sampleRate == outputFormat.sampleRate && inputFormat.speakerIds == outputFormat.speakerIds)
        return input;

    const int n = input.getNumSamples();
    // Inputs are limited to the channels the signal actually has.
    const int numInputs = std::min(inputFormat.getNumChannels(), input.getNumChannels());
    const int numOutputs = outputFormat.getNumChannels();
    const auto& outputs = getDescriptions(outputFormat);
    const auto& inputs = getDescriptions(inputFormat);

    prepareBuffer(buffer, numOutputs, n);
    for (int o = 0; o < numOutputs; ++o)
        vo::setToZero(buffer.getWritePointer(o), n);

    const auto& inputIds = inputFormat.speakerIds;
    const bool stereo = inputIds.size() == 2 && contains(inputIds, SpeakerId::L) && contains(inputIds, SpeakerId::R);
    const bool leftCentreRight = inputIds.size() == 3 && contains(inputIds, SpeakerId::L)
                                 && contains(inputIds, SpeakerId::R) && contains(inputIds, SpeakerId::C);

    // Mono input is copied into every full-range output, and LFE outputs stay zero.
    if (numInputs == 1)
    {
        for (int o = 0; o < numOutputs; ++o)
            if (isFullRange(*outputs[std::size_t(o)]))
                vo::copy(input.getReadPointer(0), buffer.getWritePointer(o), n);
    }
    else if (stereo || leftCentreRight)
    {
        const float span = stereo ? 2.0f : 1.0f;
        for (int o = 0; o < numOutputs; ++o)
        {
            if (! isFullRange(*outputs[std::size_t(o)]))
                continue;
            float* out = buffer.getWritePointer(o);
            for (int j = 0; j < numInputs; ++j)
            {
                // The weight is 1 - |dx| / span. An output at an input's x takes weight 1. One a
                // unit away takes 0.5 in stereo and 0 in left-centre-right, where it is skipped.
                const float w = 1.0f - std::fabs(outputs[std::size_t(o)]->x - inputs[std::size_t(j)]->x) / span;
                if (w <= 0.0f)
                    continue;
                const float* in = input.getReadPointer(j);
                for (int k = 0; k < n; ++k)
                    out[k] += w * in[k];
            }
        }
    }
    else
    {
        // Other layouts copy by matching speaker id. Outputs with no match stay silent, and a
        // later input with the same id overwrites rather than adds.
        for (int j = 0; j < numInputs; ++j)
            for (int o = 0; o < numOutputs; ++o)
                if (outputFormat.speakerIds[std::size_t(o)] == inputIds[std::size_t(j)])
                    vo::copy(input.getReadPointer(j), buffer.getWritePointer(o), n);
    }
    return buffer;
}

void applyStereoSpread(const Signal32& x, float s, const AudioFormat& outputFormat, Signal32& result)
{
    const int numChannels = x.getNumChannels();
    const int n = x.getNumSamples();
    const auto& speakers = getDescriptions(outputFormat);
    // When result shares x's storage, the spread happens in place without a copy.
    const bool sameStorage = result.getData() == x.getData();
    auto fullRange = [&](int c) {
        // Channels beyond the descriptions count as full range.
        return c >= int(speakers.size()) || isFullRange(*speakers[std::size_t(c)]);
    };

    if (! sameStorage)
    {
        prepareBuffer(result, numChannels, n);
        for (int c = 0; c < numChannels; ++c)
            vo::copy(x.getReadPointer(c), result.getWritePointer(c), n);
    }
    if (numChannels < 2)
        return;

    // Each full-range channel becomes mid·(1 - s) + own·s, so s = 1 leaves it unchanged and s = 0
    // makes all of them equal to mid. In stereo with s = 0.5, L = 1 and R = 0: mid ≈ 0.707, L
    // becomes 0.854 and R becomes 0.354.
    const float norm = std::sqrt(1.0f / float(numChannels));
    const float keep = 1.0f - s;
    for (int k = 0; k < n; ++k)
    {
        float sum = result.getReadPointer(0)[k];
        for (int c = 1; c < numChannels; ++c)
            if (fullRange(c))
                sum += result.getReadPointer(c)[k];
        const float mid = sum * norm;
        for (int c = 0; c < numChannels; ++c)
            if (fullRange(c))
            {
                float* row = result.getWritePointer(c);
                row[k] = mid * keep + row[k] * s;
            }
    }
}

void applySmoothScaling(const std::vector<float>& target, const std::vector<float>& previous, const Signal32& x,
                        Signal32& result, bool accumulate)
{
    const int numChannels = x.getNumChannels();
    const int n = x.getNumSamples();
    // The ramp happens only when the gains changed and both lists match the channel count;
    // otherwise target gains apply flat. When accumulating, result must already have x's shape,
    // since it is not prepared.
    const bool ramp = target != previous && int(target.size()) == numChannels && int(previous.size()) == numChannels;

    if (! accumulate && result.getData() != x.getData())
        prepareBuffer(result, numChannels, n);

    for (int c = 0; c < numChannels; ++c)
    {
        const float* in = x.getReadPointer(c);
        float* out = result.getWritePointer(c);
        const float to = gainAt(target, c);
        const float from = ramp ? previous[std::size_t(c)] : to;
        if (from == to)
        {
            if (accumulate)
                for (int k = 0; k < n; ++k)
                    out[k] += in[k] * to;
            else
                vo::constantMultiply(in, to, out, n);
            continue;
        }
        const float difference = to - from;
        for (int k = 0; k < n; ++k)
        {
            // The gain goes from `from` at k = 0 to just short of `to` at k = n - 1. The next
            // block, with previous equal to target, then continues flat at `to`.
            const float gain = from + difference * rampShape(k, n);
            out[k] = accumulate ? out[k] + in[k] * gain : in[k] * gain;
        }
    }
}

} // namespace zolt::audio
