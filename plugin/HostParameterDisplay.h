#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zolt
{
// Keeps what the host shows of a processor's parameters true to the processor. A few times a second, on the
// message thread, every parameter wrapper whose host view is out of date shows the host its value, and the
// host is asked once to read the values again. Changes made on the audio thread (a host's value landing on a
// step) only set a flag there; everything else happens here.
class HostParameterDisplay : private juce::Timer
{
public:
    // How often the parameters are looked at, in milliseconds.
    static constexpr int interval = 50;

    explicit HostParameterDisplay(juce::AudioProcessor& processorToShow);
    ~HostParameterDisplay() override;

    // Message thread: shows the host every value it does not know; true when there was any.
    bool update();

    // The host has just read every value itself (a state restore it started): nothing is left to show.
    void hostReadValues();

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE(HostParameterDisplay)
};
} // namespace zolt
