#pragma once

#include "foundation/InputStream.h"
#include "foundation/OutputStream.h"

#include <vector>

namespace zolt::files
{
// A growable in-memory byte buffer, written and read through the same object and one shared position.
// Bytes between the length and the end of the buffer are always zero.
class MemoryStream : public OutputStream, public InputStream
{
public:
    // growthReserve: how many bytes beyond the immediate need the buffer grows by.
    explicit MemoryStream(int growthReserve);

    int write(const void* data, int numBytes) override;
    int read(void* destination, int numBytes) override;

    void flush() override {}
    void close() override {}

    // Seeking beyond the length resizes the buffer to position + growthReserve and leaves the length;
    // a later write extends the length, and the skipped bytes read back as zero. A negative position
    // is refused (false) and leaves the position unchanged.
    bool setPosition(std::int64_t newPosition) override;
    std::int64_t getPosition() const override { return position; }
    std::int64_t getLength() const override { return length; }
    bool canSeek() const override { return true; }

    // Bytes 0 to getLength() - 1 are the written data.
    const std::uint8_t* getDataPtr() const { return buffer.data(); }

private:
    void resizeBuffer(std::int64_t newSize);

    int growthReserve;
    std::vector<std::uint8_t> buffer;
    std::int64_t position = 0;
    std::int64_t length = 0;
};
} // namespace zolt::files
