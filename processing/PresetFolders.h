#pragma once

#include <juce_core/juce_core.h>

namespace zolt::presets
{
// The VST 3 bundle (<name>.vst3) that holds the module this code was loaded from, found through the
// module's own path; an empty File when the code runs outside such a bundle, as in a test program.
juce::File getPlugInBundle();

// The bundle of a module at <name>.vst3/Contents/x86_64-linux/<name>.so, or an empty File.
juce::File getBundleOfModule(const juce::File& module);

// The factory preset folder of a processor inside a bundle: Contents/Resources/Presets/<folder name>/Presets/
// when that is a directory, else Contents/Resources/Presets/. An empty File for an empty bundle.
juce::File getFactoryPresetFolder(const juce::File& bundle, const juce::String& processorFolderName);

// Whether the text can name a file inside a folder without leaving it: not empty, not "." or "..", and
// free of path separators and control characters.
bool isPlainFileName(const juce::String& name);
} // namespace zolt::presets
