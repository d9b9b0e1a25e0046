/*
 * Brackets a user gesture on a parameter with the parameter's own flag: begin sets it and
 * notifies, end clears it and notifies, and a begin or end that finds the flag already in that
 * state does nothing, so an end from any control closes a gesture that another control opened.
 */
#include "ui/editors/ParameterGesture.h"

#include "processing/BaseAudioProcessor.h"

namespace zolt::audio
{
void beginParameterGesture(BaseAudioProcessor& processor, int id)
{
    if (!processor.hasParameter(id))
        return;

    // Indexed by id only after hasParameter has accepted it.
    auto& parameter = *processor.parameters[static_cast<size_t>(id)];
    if (parameter.inGesture)
        return;

    parameter.inGesture = true;
    processor.processorListeners.call([id](BaseAudioProcessor::Listener& listener)
                                      { listener.parameterStartGesture(id); });
}

void endParameterGesture(BaseAudioProcessor& processor, int id)
{
    if (!processor.hasParameter(id))
        return;

    auto& parameter = *processor.parameters[static_cast<size_t>(id)];
    if (!parameter.inGesture)
        return;

    parameter.inGesture = false;
    processor.processorListeners.call([id](BaseAudioProcessor::Listener& listener)
                                      { listener.parameterEndGesture(id); });
}
} // namespace zolt::audio
