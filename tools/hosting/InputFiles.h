#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace zolt::hosting
{
// Room for what a sound file holds beside its sound data: its format, markers, loops and labels (the check takes
// at most 4096), metadata and padding. Real files hold kilobytes of them.
constexpr std::int64_t maximumInputChunkBytes = std::int64_t(64) << 20;

// The most bytes a sound file to render can hold when the process can take availableMemory bytes more:
// - a render takes at most 2^31 - 1 sample frames (the framework's buffers count samples in an int) of at most
//   two channels, whose samples the file holds in at most 4 bytes each (the check refuses others), so its sound
//   data takes at most 16 GiB, and maximumInputChunkBytes more for the rest;
// - the file's bytes are held while its samples are decoded into 32-bit floats, which take at least as many
//   bytes as its sound data: both together must fit in the available memory.
std::int64_t getMaximumInputBytes(std::int64_t availableMemory);

// Reads a sound file to render: only a regular file (as files::readRegularFile reads it), no larger than
// getMaximumInputBytes allows, and never more than the size the file gives. A regular file holds what its size
// says; one that holds more is a file of the kernel's (some under /proc give 0 bytes and never end) or one being
// written to, and is refused one byte past its size. The read takes one buffer of that size and never more: a
// buffer that cannot be had is refused too. False with the reason in error.
bool readInputFile(const juce::File& file, std::string& bytes, juce::String& error);
} // namespace zolt::hosting
