#pragma once

#include <juce_core/juce_core.h>

namespace zolt
{
// Opens a document or a web address with the desktop's opener, xdg-open, found on the search path. The
// opener runs as a process of its own, detached from the caller, with the target as its one argument: no
// shell reads the target, so blanks, quotes or "$(...)" in it are only characters of a name. The caller is
// not kept waiting for the opener and leaves no finished process behind. False when no opener was found or
// no process could be started; what the opener then does is its own affair.
bool openWithSystemOpener(const juce::String& target);
} // namespace zolt
