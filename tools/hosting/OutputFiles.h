#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <string_view>

namespace zolt::hosting
{
// The host program's output files all go through files::FileReplacement: a file at the path is replaced only by a
// complete new one, and a path that holds something other than a regular file is refused and left as it is. The
// temporary file of each is removed when an interrupt ends the program (InterruptedOutput.h).

// Whether a file can be written at the path: false, with the reason in error, for what the replacement refuses
// (something other than a regular file at the path, a folder where no file can be made). Asked before the work
// that makes the file, so that it is not done in vain; nothing at the path changes.
bool canReplace(const std::string& path, std::string& error);

// Writes exactly these bytes. False, with the reason in error and the old file as it was, unless all were written.
bool writeFileBytes(const std::string& path, std::string_view bytes, std::string& error);

// Writes the samples as a 32-bit floating-point WAV file, as juce::WavAudioFormat writes one, straight to the new
// file (never the whole file in memory). False, with the reason in error and the old file as it was, unless every
// byte was written.
bool writeWavFile(const std::string& path, const juce::AudioBuffer<float>& samples, double sampleRate,
                  std::string& error);
} // namespace zolt::hosting
