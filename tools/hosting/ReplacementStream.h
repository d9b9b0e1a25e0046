#pragma once

#include "foundation/FileReplacement.h"

#include <juce_core/juce_core.h>

namespace zolt::hosting
{
// A seekable juce::OutputStream over a files::FileReplacement, for JUCE's writers that go back to finish a header
// (the WAV writer writes its header last, in its destructor, and then deletes the stream). Every write goes to the
// replacement at the current position; a failure is remembered in failed, which the caller owns because the
// writer deletes the stream, and fails every write after it. The caller commits the replacement only once the
// writer is gone and failed is still false.
class ReplacementStream : public juce::OutputStream
{
public:
    ReplacementStream(files::FileReplacement& replacement, bool& failed);

    void flush() override {}
    bool setPosition(juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write(const void* data, size_t numBytes) override;

private:
    files::FileReplacement& replacement;
    bool& failed;
    juce::int64 position = 0;
};
} // namespace zolt::hosting
