#include "tools/hosting/InputFiles.h"

#include "foundation/File.h"
#include "tools/hosting/AvailableMemory.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zolt::hosting
{
namespace
{
// The longest render's file: its frames of two channels of 4-byte samples, and the other chunks.
constexpr std::int64_t maximumRenderFileBytes = std::int64_t(std::numeric_limits<int>::max()) * 2 * 4
                                                + maximumInputChunkBytes;
} // namespace

std::int64_t getMaximumInputBytes(std::int64_t availableMemory)
{
    const auto available = std::max<std::int64_t>(availableMemory, 0);
    // The file's bytes B and its decoded samples, at least B less its other chunks, fit together when
    // 2 B - maximumInputChunkBytes <= available; and the file alone must fit.
    const auto inMemory = std::min(available, available / 2 + maximumInputChunkBytes / 2);
    return std::min(maximumRenderFileBytes, inMemory);
}

bool readInputFile(const juce::File& file, std::string& bytes, juce::String& error)
{
    const auto path = file.getFullPathName();
    const auto name = file.getFileName();
    const auto available = getAvailableMemory();
    const auto maximum = getMaximumInputBytes(available);

    // The size the file gives (0 for a FIFO or a device, which the read refuses).
    const auto claimed = std::max<juce::int64>(file.getSize(), 0);
    if (claimed > maximum)
    {
        error = name + " holds more than the " + describeBytes(double(maximum))
                + (maximum < maximumRenderFileBytes
                       ? " that fit, with its decoded samples, in the " + describeBytes(double(available))
                             + " of memory available to the process"
                       : " a render can take (" + juce::String(std::numeric_limits<int>::max())
                             + " frames of two channels of 32-bit samples, and its other chunks)");
        return false;
    }

    // The read asks for a page at least: some files of the kernel refuse smaller reads (/proc/self/pagemap gives
    // whole 8-byte entries only).
    constexpr std::size_t smallestRead = 4096;
    using files::FileRead;
    FileRead read = FileRead::unreadable;
    try
    {
        read = files::readRegularFile(path.toStdString(), std::max(static_cast<std::size_t>(claimed), smallestRead - 1),
                                      bytes);
    }
    catch (const std::bad_alloc&)
    {
        std::string().swap(bytes);
        error = "cannot take the " + describeBytes(double(claimed)) + " of memory to read " + name;
        return false;
    }
    if (read == FileRead::truncated || (read == FileRead::complete && bytes.size() > std::uint64_t(claimed)))
    {
        std::string().swap(bytes);
        error = name + " holds more than the " + juce::String(claimed)
                + " bytes its size says: it has no end, or it grows while it is read";
        return false;
    }
    if (read != FileRead::complete)
    {
        error = "cannot read " + path + (read == FileRead::notRegularFile ? ": it is not a regular file" : "");
        return false;
    }
    return true;
}
} // namespace zolt::hosting
