/*
 * Keeps its own write position and writes each block to the replacement at that offset, so a
 * writer can seek back. The shared failed flag, once set, stops every later write.
 */
#include "tools/hosting/ReplacementStream.h"

namespace zolt::hosting
{
ReplacementStream::ReplacementStream(files::FileReplacement& file, bool& failure) : replacement(file), failed(failure)
{
    failed = failed || !replacement.isOk();
}

bool ReplacementStream::setPosition(juce::int64 newPosition)
{
    if (newPosition < 0)
    {
        failed = true;
        return false;
    }
    position = newPosition;
    return true;
}

bool ReplacementStream::write(const void* data, size_t numBytes)
{
    if (failed || !replacement.writeAt(std::uint64_t(position), data, numBytes))
    {
        failed = true;
        return false;
    }
    position += juce::int64(numBytes);
    return true;
}
} // namespace zolt::hosting
