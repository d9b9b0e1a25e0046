#pragma once

namespace zolt::audio
{
class BaseAudioProcessor;
}
class LevelMeter;

// Half a second of a decaying stereo noise burst at 48 kHz through the processor, so that its output reaches the
// editor's meter, which analyses what it was given every few blocks.
void playBurst(zolt::audio::BaseAudioProcessor& processor, LevelMeter& meter);
