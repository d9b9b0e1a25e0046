/*
 * An in-memory stream over a byte vector that may be larger than the length, with one position for
 * both reading and writing.
 */
#include "foundation/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace zolt::files
{
MemoryStream::MemoryStream(int reserve) : growthReserve(std::max(reserve, 0)) // a negative reserve could under-size a write
{
}

void MemoryStream::resizeBuffer(std::int64_t newSize)
{
    buffer.resize(static_cast<std::size_t>(newSize)); // new bytes are zero
}

int MemoryStream::write(const void* data, int numBytes)
{
    if (numBytes <= 0)
        return 0;

    // Grows to the write's end plus the reserve: an empty stream with reserve 16 becomes 20 bytes
    // when 4 bytes are written.
    if (position + numBytes > static_cast<std::int64_t>(buffer.size()))
        resizeBuffer(position + numBytes + growthReserve);

    std::memcpy(buffer.data() + position, data, static_cast<std::size_t>(numBytes));
    position += numBytes;
    // A write after seeking back never shortens the length.
    length = std::max(length, position);
    return numBytes;
}

int MemoryStream::read(void* destination, int numBytes)
{
    // Copies the bytes between position and length, at most numBytes; none for a negative count or
    // a position at or past the length.
    const auto count = static_cast<int>(std::clamp<std::int64_t>(length - position, 0, std::max(numBytes, 0)));
    if (count > 0)
        std::memcpy(destination, buffer.data() + position, static_cast<std::size_t>(count));
    position += count;
    return count;
}

bool MemoryStream::setPosition(std::int64_t newPosition)
{
    if (newPosition < 0)
        return false;

    if (newPosition > length)
        resizeBuffer(newPosition + growthReserve);
    position = newPosition;
    return true;
}
} // namespace zolt::files
