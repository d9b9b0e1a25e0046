#pragma once

#include <juce_core/juce_core.h>

namespace zolt::hosting
{
// JUCE's WAV reader believes the sizes and counts in a file's chunks: an 81-byte file whose cue chunk claims
// half a gigabyte of cue points keeps it busy for minutes and takes gigabytes of memory. This check walks the
// chunks of a RIFF or RF64 WAVE file before the reader does and refuses a chunk that reaches beyond the end
// of the file, and a cue or sampler chunk that counts more points or loops than it holds. A data chunk may
// reach beyond the end (a file cut short): its samples are read as far as they go.
//
// True for a file whose chunks are sound and for any file that is no WAVE file (other readers check their
// own formats); false with the reason in problem.
bool checkWaveChunks(const juce::File& file, juce::String& problem);
} // namespace zolt::hosting
