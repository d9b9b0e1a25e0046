#pragma once

namespace zolt
{
// While an object of this class lives on a thread, the parameter values that thread announces to the host
// are values the plug-in changed by itself (undo, A/B, a preset, the step a host's value landed on), to be
// shown rather than taken as the user's edits. The plug-in's VST 3 wrapper, built from the corrected copy
// that cmake/juce-vst3-wrapper.patch makes, then updates its controller's value and has the host read the
// values again (kParamValuesChanged) instead of reporting an edit (performEdit), which a host would record as
// automation and send back to the plug-in.
class ScopedHostDisplayUpdate
{
public:
    ScopedHostDisplayUpdate() noexcept;
    ~ScopedHostDisplayUpdate() noexcept;

    ScopedHostDisplayUpdate(const ScopedHostDisplayUpdate&) = delete;
    ScopedHostDisplayUpdate& operator=(const ScopedHostDisplayUpdate&) = delete;

    // True on a thread inside such a scope.
    static bool isActive() noexcept;

private:
    bool wasActive;
};
} // namespace zolt
