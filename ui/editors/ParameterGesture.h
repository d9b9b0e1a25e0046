#pragma once

namespace zolt::audio
{
class BaseAudioProcessor;

// A user gesture on a parameter, shared by every control of that parameter through the parameter's
// gesture flag. The processor's listeners (the host bridge among them) hear one begin and one end per
// gesture, whichever controls open and close it. Message thread only.

// Opens the gesture when none is open: sets the flag and tells every listener. Nothing for an id without a
// parameter.
void beginParameterGesture(BaseAudioProcessor& processor, int id);

// Closes the gesture when one is open: clears the flag and tells every listener.
void endParameterGesture(BaseAudioProcessor& processor, int id);
} // namespace zolt::audio
