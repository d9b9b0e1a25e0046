/*
 * Converts sample rate and pitch by reading the input at fractional positions that advance by a
 * step per output sample. setFormat and parameter changes, picked up at the start of process,
 * rebuild the polyphase table of windowed-sinc rows, and reset primes the queued history. Each
 * process call appends its input, copies the history to double precision, produces as many outputs
 * as the history covers, then drops the whole samples passed while keeping the fractional
 * position. One recursive mutex guards the table, history and position.
 */
#include "engine/SampleRateConversion.h"

#include "foundation/signals/VectorOperations.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zolt::audio
{
namespace
{
// Gives a float parameter its range and unit and starts it at its default, shown with two decimals
// on a linear scale.
void defineFloat(TypedProcessorParameter<float>& parameter, const char* name, const char* unit, float minimum,
                 float maximum, float defaultValue)
{
    parameter.name = name;
    parameter.unit = unit;
    parameter.minValue = minimum;
    parameter.maxValue = maximum;
    parameter.defaultValue = defaultValue;
    parameter.value = defaultValue;
    parameter.decimals = 2;
    parameter.scale = ProcessorParameter::linearScale;
}
} // namespace

SampleRateConversion::SampleRateConversion()
{
    defineFloat(pitchScale, "PitchScale", "%", 0.0f, 1000.0f, 100.0f);
    defineFloat(filterLength, "FilterLength", "ms", 0.1f, 100.0f, 1.5f);
    defineFloat(cutOffScaling, "CutOffScaling", "%", 50.0f, 100.0f, 100.0f);

    upSamplingFactor.name = "UpSamplingFactor";
    upSamplingFactor.minValue = 1;
    upSamplingFactor.maxValue = 4096;
    upSamplingFactor.defaultValue = 64;
    upSamplingFactor.value = 64;
    upSamplingFactor.decimals = 0;

    linearInterpolation.initialize("LinearInterpolation", "", false);

    registerParameter(pitchScaleId, pitchScale);
    registerParameter(filterLengthId, filterLength);
    registerParameter(cutOffScalingId, cutOffScaling);
    registerParameter(upSamplingFactorId, upSamplingFactor);
    registerParameter(linearInterpolationId, linearInterpolation);
}

bool SampleRateConversion::setFormat(const AudioFormat& input, const AudioFormat& output)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Checked before anything is stored, so a rejected format leaves the previous state as it was.
    if (input.getNumChannels() != output.getNumChannels())
        return false;
    BaseAudioProcessor::setFormat(input, output);
    // The tap count follows the input rate and the cut-off follows the rate ratio, so the table is
    // rebuilt before reset primes the history with the new tap count.
    updateSincTables();
    reset();
    return true;
}

double SampleRateConversion::getStep() const
{
    // Input samples advanced per output sample: 44100 in and 48000 out at 100 percent gives
    // 0.91875; at 200 percent, 1.8375.
    return inputFormat.sampleRate * double(pitchScale.value.load()) / (outputFormat.sampleRate * 100.0);
}

double SampleRateConversion::getRatio() const
{
    return outputFormat.sampleRate * 100.0 / (inputFormat.sampleRate * double(pitchScale.value.load()));
}

ProcessingInfo SampleRateConversion::getProcessingInfo()
{
    ProcessingInfo info;
    info.outputDelay = numTaps / 2 + 1;
    info.latency = 0;
    info.sampleRateRatio = getRatio();
    return info;
}

void SampleRateConversion::updateSincTables()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);

    const int phases = upSamplingFactor.value.load();
    // Filter length in milliseconds times the input rate: 1.5 ms at 48000 Hz gives 72 taps.
    numTaps = int(std::nearbyint(double(filterLength.value.load()) * inputFormat.sampleRate / 1000.0));
    maxPhase = phases - 1;
    sincTable = Signal64(phases, numTaps);
    identityPhase = -1;
    if (phases < 1)
        return;

    // Cut-off as a fraction of the input's Nyquist frequency: the lower of the two Nyquist frequencies.
    const float cutOff = std::min(float(getRatio()), 1.0f) * (cutOffScaling.value.load() / 100.0f);
    // When the output rate is lower the cut-off drops to the ratio, so 48000 to 44100 at 100
    // percent gives 0.91875 and the output stays below its own Nyquist frequency.
    const double c = M_PI * double(cutOff);
    const double sigma = double(float(numTaps) * 0.1f);
    const int centre = numTaps / 2;

    for (int i = 0; i < phases; ++i)
    {
        double* row = sincTable.getWritePointer(i);
        for (int j = 0; j < numTaps; ++j)
        {
            // Phase i evaluates the kernel shifted by i/phases of a sample, under a Gaussian
            // window whose width is a tenth of the filter length.
            const double x = double(j - centre) - double(i) / double(phases);
            const double w = std::exp(-0.5 * (x / sigma) * (x / sigma));
            const double a = c * x;
            const double k = a == 0.0 ? 1.0 : std::sin(a) / a;
            // Scaling by the cut-off keeps each row's sum near one, so the passband gain stays
            // near unity.
            row[j] = double(cutOff) * w * k;
        }
    }

    // At the full input bandwidth phase 0 vanishes at every whole tap but the centre: read the centre.
    if (cutOff == 1.0f)
        identityPhase = 0;
}

void SampleRateConversion::reset()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    position = 0.0;
    history.clear();
    // Half a filter of zeros puts the first input sample at the filter centre for position 0.
    const int primed = numTaps / 2;
    if (primed > 0)
        history.add(Signal32(inputFormat.getNumChannels(), primed, 0.0f));
}

double SampleRateConversion::interpolate(const double* x, int phase, int offset) const
{
    if (phase == identityPhase)
        return x[offset + numTaps / 2];
    return vo::dotProduct(x + offset, sincTable.getReadPointer(phase), numTaps);
}

Signal32 SampleRateConversion::process(const Signal32& input, bool bypassed)
{
    if (! input.hasStorage() || input.getNumSamples() == 0)
        return Signal32();

    std::lock_guard<std::recursive_mutex> lock(mutex);

    // Every flag is read and cleared in one step, so a change arriving meanwhile is kept for the next call.
    bool rebuild = false;
    for (ProcessorParameter* parameter : { static_cast<ProcessorParameter*>(&pitchScale),
                                           static_cast<ProcessorParameter*>(&filterLength),
                                           static_cast<ProcessorParameter*>(&cutOffScaling),
                                           static_cast<ProcessorParameter*>(&upSamplingFactor) })
        rebuild = parameter->changed.exchange(false) || rebuild;
    // The interpolation switch is read in the loop on every call and needs no table, so its flag
    // is cleared without a rebuild.
    linearInterpolation.changed.exchange(false);
    if (rebuild)
        updateSincTables();

    const double step = getStep();
    history.add(input);

    // A pass-through advances one input sample per output sample, so it counts with a step of 1: with the
    // resampling step it would hand out more samples than are queued.
    const bool passThrough = step == 1.0 || bypassed;
    const auto queued = history.getNumSamples();
    // numTaps + 1 samples are held back because each output reads numTaps samples from its offset
    // and linear interpolation may read one offset further. With 1000 queued, 72 taps and a step
    // of 0.91875, count is 927 / 0.91875, about 1008.98, giving 1008 outputs.
    const double count = (double(queued) - numTaps - 1) / (passThrough ? 1.0 : step);
    // The negated test also rejects a NaN count; a pitch scale of 0 gives a step of 0 and an
    // infinite count, which either this test or the INT_MAX bound rejects.
    if (! (count >= 1.0) || count > double(INT_MAX))
        return Signal32();
    const int n = int(count);

    const int numChannels = outputFormat.getNumChannels();
    const int historyChannels = history.getNumChannels();
    queuedSamples.ensureDimensions(historyChannels, int(queued));
    history.peek(queuedSamples);
    historySamples.ensureDimensions(historyChannels, int(queued));
    for (int c = 0; c < historyChannels; ++c)
        vo::convert32To64(queuedSamples.getReadPointer(c), historySamples.getWritePointer(c), int(queued));
    outputSamples.ensureDimensions(numChannels, n);

    if (passThrough)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            double* out = outputSamples.getWritePointer(c);
            if (c < historyChannels)
                vo::copy(historySamples.getReadPointer(c), out, n);
            else
                vo::setToValue(0.0, out, n);
        }
        position += n;
    }
    else
    {
        const int phases = maxPhase + 1;
        const bool linear = linearInterpolation.value.load();
        for (int m = 0; m < n; ++m)
        {
            // Splits the position into a table row and a whole-sample offset: with 64 phases and
            // position 2.3, q is 147.2, giving phase 19, offset 2 and fraction 0.2.
            const double q = position * phases;
            const auto a = static_cast<std::int64_t>(q);
            const int phase = int(a % phases);
            const int offset = int(a / phases);
            // After the last phase, the neighbour wraps to phase 0 of the next offset.
            const int nextPhase = int((a + 1) % phases);
            const int nextOffset = int((a + 1) / phases);
            const float fraction = float(q - double(a));

            for (int c = 0; c < numChannels; ++c)
            {
                double value = 0.0;
                if (c < historyChannels)
                {
                    const double* x = historySamples.getReadPointer(c);
                    value = interpolate(x, phase, offset);
                    if (linear)
                        value += (interpolate(x, nextPhase, nextOffset) - value) * double(fraction);
                }
                outputSamples.getWritePointer(c)[m] = value;
            }
            position += step;
        }
    }

    // The whole samples passed leave the history and the fraction carries into the next call,
    // keeping position below 1.
    const double consumed = std::trunc(position);
    position -= consumed;
    history.skip(int(consumed));

    Signal32 output(numChannels, n);
    for (int c = 0; c < numChannels; ++c)
        vo::convert64To32(outputSamples.getReadPointer(c), output.getWritePointer(c), n);
    return output;
}

std::string SampleRateConversion::getName()
{
    return "ReSample";
}
} // namespace zolt::audio
