/*
 * A timer started in the constructor calls update every interval milliseconds on the message
 * thread until the destructor stops it. update asks each ParameterWrapper among the processor's
 * parameters to show its pending value, then sends the host one display update if any did;
 * hostReadValues only clears what is pending.
 */
#include "plugin/HostParameterDisplay.h"

#include "plugin/ParameterWrapper.h"

namespace zolt
{
HostParameterDisplay::HostParameterDisplay(juce::AudioProcessor& processorToShow) : processor(processorToShow)
{
    startTimer(interval);
}

HostParameterDisplay::~HostParameterDisplay()
{
    stopTimer();
}

bool HostParameterDisplay::update()
{
    bool shown = false;
    // The wrapper's call comes before the || so that it runs for every parameter; with shown
    // first, the loop would skip all wrappers after the first one that showed a value.
    for (auto* parameter : processor.getParameters())
        if (auto* wrapper = dynamic_cast<ParameterWrapper*>(parameter))
            shown = wrapper->showValueToHost() || shown;

    // One request for all of them, made outside the parameters' own notifications.
    if (shown)
        processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withParameterInfoChanged(true));
    return shown;
}

void HostParameterDisplay::hostReadValues()
{
    for (auto* parameter : processor.getParameters())
        if (auto* wrapper = dynamic_cast<ParameterWrapper*>(parameter))
            wrapper->hostReadValue();
}

void HostParameterDisplay::timerCallback()
{
    update();
}
} // namespace zolt
