#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace zolt::hosting
{
// JUCE's WAV and AIFF readers believe what a file's chunks say: a cue chunk that claims half a gigabyte keeps
// the WAV reader busy for minutes and takes gigabytes; an AIFF file with zero bits per sample makes a division
// by zero, one without sound data leaves the reader's data position unset; a list of zero-length labels makes
// the reader copy the rest of the file once per label; deep XML in a metadata chunk overflows the parser's
// stack. This check walks every chunk of a RIFF or RF64 WAVE file or of an AIFF or AIFF-C file as the readers
// do, to the end of the file, and refuses before a reader sees it a file that has
// - a chunk that reaches beyond the end of the file, or an entry that reaches beyond its chunk (the sound data
//   may reach beyond the end: a file cut short is read as far as it goes);
// - sizes or counts that the readers take for negative, or more entries than the chunk holds;
// - no format or no sound data, more than one of either, or sound data before the format;
// - no channels or more than two (the readers build a channel layout channel by channel, and the tool
//   processes mono and stereo);
// - samples that the readers do not decode: anything but 8, 16, 24 and 32-bit integers and 32-bit floating
//   point, or compressed samples;
// - more markers, cue points, loops and labels together than maximumMarkers, which no sound file needs and
//   which the readers take a long while to list;
// - XML in a metadata chunk that the check of untrusted XML refuses;
// - text that is not well-formed UTF-8 (up to its first zero) in a metadata chunk whose XML the reader parses,
//   or in a tag of an AIFF file's loop tags ('cate'): the framework's strings keep such bytes as they are, and
//   its parser steps over a sequence cut short past the string's end (the readers keep the text of names,
//   labels and comments as strings too, but never step through them, so those are let be);
// - loop tags shorter than their header, or ending inside the first bytes of a tag, which the AIFF reader
//   reads past the copy of the chunk it made.
constexpr int maximumMarkers = 4096;

enum class AudioFileFormat
{
    wave, // RIFF or RF64 WAVE
    aiff  // AIFF or AIFF-C
};

struct AudioFileLayout
{
    AudioFileFormat format = AudioFileFormat::wave;
    // The sample frames that the file holds from the start of its sound data to the end of the sound data's
    // chunk or of the file, whichever comes first: the most a reader can give.
    std::int64_t framesInFile = 0;
};

// True with the layout for a file that the readers can be given, false with the reason in problem (which
// begins with the name).
bool checkAudioFile(const char* bytes, std::size_t size, const juce::String& name, AudioFileLayout& layout,
                    juce::String& problem);
} // namespace zolt::hosting
