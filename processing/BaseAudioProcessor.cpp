/*
 * Default behaviour for every processor: one input and one output, no tail, no editor, an empty
 * name and id, and a pass-through process. Parameters live in a vector indexed by id, where null
 * entries are gaps. The checked accessors throw for ids outside the vector, while gaps answer zero
 * or empty. A value change is kept only when it exceeds half a display step, and changes, gestures
 * and format changes reach listeners through processorListeners.
 */
#include "processing/BaseAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace zolt::audio
{
namespace
{
// Half a unit of the last displayed decimal: a smaller change is no change. The usual precisions come from a
// table made once with the same arithmetic, since a program change sets every parameter in one block.
double changeThreshold(int decimals)
{
    // For d = 2 this gives 0.5 * 0.01 = 0.005; the table holds d = 0 to 15.
    const auto compute = [](int d) { return 0.5 * std::pow(10.0, -static_cast<double>(d)); };
    static const auto table = [&compute] {
        std::array<double, 16> values{};
        for (std::size_t d = 0; d < values.size(); ++d)
            values[d] = compute(static_cast<int>(d));
        return values;
    }();
    // Precisions outside the table are computed on each call, so a negative count gives a large
    // step: -1 yields 5.0.
    if (decimals < 0 || decimals >= static_cast<int>(table.size()))
        return compute(decimals);
    return table[static_cast<std::size_t>(decimals)];
}
} // namespace

bool BaseAudioProcessor::setFormat(const AudioFormat& input, const AudioFormat& output)
{
    // Equal formats return early without notifying; a NaN sample rate never compares equal, so
    // such a format is stored and announced every time.
    if (input == inputFormat && output == outputFormat)
        return true;

    inputFormat = input;
    outputFormat = output;

    processorListeners.call([this](Listener& listener) { listener.formatChanged(inputFormat, outputFormat); });
    return true;
}

void BaseAudioProcessor::setEstimatedBlockSize(int blockSize)
{
    estimatedBlockSize = blockSize;
}

ProcessingInfo BaseAudioProcessor::getProcessingInfo()
{
    return {};
}

int BaseAudioProcessor::getNumOfInputs()
{
    return 1;
}

int BaseAudioProcessor::getNumOfOutputs()
{
    return 1;
}

bool BaseAudioProcessor::allowChannelCountChange()
{
    return false;
}

void BaseAudioProcessor::checkParameterIndex(int id) const
{
    if (id < 0 || id >= static_cast<int>(parameters.size()))
        throw std::out_of_range("Parameter index");
}

void BaseAudioProcessor::getParameterRange(int id, float& minimum, float& maximum)
{
    checkParameterIndex(id);
    // A gap inside the list reports a 0 to 0 range rather than throwing.
    if (auto* parameter = parameters[static_cast<size_t>(id)])
        parameter->getFloatParameterRange(minimum, maximum);
    else
        minimum = maximum = 0.0f;
}

bool BaseAudioProcessor::hasParameter(int id)
{
    return id >= 0 && id < static_cast<int>(parameters.size()) && parameters[static_cast<size_t>(id)] != nullptr;
}

float BaseAudioProcessor::getParameterValue(int id)
{
    checkParameterIndex(id);
    if (auto* parameter = parameters[static_cast<size_t>(id)])
        return parameter->getAsFloatValue();
    return 0.0f;
}

void BaseAudioProcessor::setParameterValue(int id, float value, void* source, bool notify)
{
    checkParameterIndex(id);
    auto* parameter = parameters[static_cast<size_t>(id)];
    if (parameter == nullptr)
        return;

    // The difference is taken in float, then widened. With 2 decimals and a stored 0.50, a request
    // of 0.504 differs by 0.004 and is dropped, while 0.506 is kept.
    const double difference = static_cast<double>(std::fabs(parameter->getAsFloatValue() - value));
    const double threshold = changeThreshold(parameter->getNumOfDecimalPlaces());

    // Written so that a NaN difference fails the test too.
    if (!(difference > threshold))
        return;

    parameter->setFromFloatValue(value);

    // Listeners get the requested value, not one read back from the parameter, along with the
    // source so they can skip their own changes.
    if (notify)
        processorListeners.call([=](Listener& listener) { listener.parameterChanged(id, value, source); });
}

void BaseAudioProcessor::setParameterValueAndNotifyAsGesture(int id, float value)
{
    // Start and end are sent even when the value is dropped as too small.
    processorListeners.call([id](Listener& listener) { listener.parameterStartGesture(id); });

    setParameterValue(id, value, nullptr, true);

    processorListeners.call([id](Listener& listener) { listener.parameterEndGesture(id); });
}

void BaseAudioProcessor::resetParameterValue(int id)
{
    checkParameterIndex(id);
    // A gap does nothing, not even a gesture.
    if (auto* parameter = parameters[static_cast<size_t>(id)])
        setParameterValueAndNotifyAsGesture(id, parameter->getDefaultValueAsFloat());
}

ParameterDescription BaseAudioProcessor::getParameterDescription(int id)
{
    if (!hasParameter(id))
        return {};
    return parameters[static_cast<size_t>(id)]->getDescription();
}

std::string BaseAudioProcessor::formatParameterValue(int id, float value)
{
    if (!hasParameter(id))
        return {};
    return parameters[static_cast<size_t>(id)]->formatFloatValue(value);
}

// The count includes gaps, so it is one more than the highest registered id.
int BaseAudioProcessor::getNumOfParameters()
{
    return static_cast<int>(parameters.size());
}

void BaseAudioProcessor::reset() {}

double BaseAudioProcessor::getTailLengthSeconds()
{
    return 0.0;
}

void BaseAudioProcessor::setNonRealtime(bool nonRealtime)
{
    // An atomic store, since the host may call this from any thread while processing reads the
    // flag.
    nonRealtimeProcessing.store(nonRealtime);
}

void BaseAudioProcessor::flush() {}

void BaseAudioProcessor::setProcessingPosition(std::int64_t) {}

Signal32 BaseAudioProcessor::process(const Signal32& input, bool bypassed)
{
    std::vector<Signal32> inputs{ input };
    std::vector<Signal32> outputs;
    process(inputs, outputs, bypassed);

    // A bus override that leaves no outputs gives Signal32::empty.
    if (outputs.empty())
        return Signal32::empty;
    return outputs.front();
}

void BaseAudioProcessor::process(const std::vector<Signal32>& inputs, std::vector<Signal32>& outputs, bool)
{
    // The bypass flag is ignored: bypassed or not, the inputs pass through.
    outputs = inputs;
}

bool BaseAudioProcessor::analyze(const Signal32&, bool)
{
    return false;
}

std::string BaseAudioProcessor::getName()
{
    return {};
}

zolt::UUID BaseAudioProcessor::getUniqueIdentifier()
{
    return zolt::stock_uuids::emptyUUID;
}

bool BaseAudioProcessor::hasUserInterface()
{
    return false;
}

ProcessorUI* BaseAudioProcessor::createUserInterface()
{
    return nullptr;
}

void BaseAudioProcessor::addListener(Listener* listener)
{
    processorListeners.add(listener);
}

void BaseAudioProcessor::removeListener(Listener* listener)
{
    processorListeners.remove(listener);
}

void BaseAudioProcessor::registerParameter(int id, ProcessorParameter& parameter)
{
    if (id < 0)
        throw std::out_of_range("Parameter index");
    // Registering id 5 into an empty list grows it to six entries with 0 to 4 null; an id
    // registered again is overwritten.
    if (static_cast<size_t>(id) >= parameters.size())
        parameters.resize(static_cast<size_t>(id) + 1, nullptr);
    parameters[static_cast<size_t>(id)] = &parameter;
}
} // namespace zolt::audio
