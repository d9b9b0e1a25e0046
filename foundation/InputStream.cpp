/*
 * Reads length-prefixed strings from a byte stream, checking the stored count against the bytes
 * left before anything is allocated.
 */
#include "foundation/InputStream.h"

#include <algorithm>
#include <stdexcept>

namespace zolt::files
{
std::string InputStream::readString()
{
    std::int32_t count = 0;
    if (read(&count, sizeof(count)) != static_cast<int>(sizeof(count)))
        return {};

    if (count < 0)
        throw std::length_error("readString: negative string length " + std::to_string(count));

    // Clamped at zero, so a position past the length leaves nothing. With length 10 and position
    // 4, 6 bytes are left, so a count of 7 throws.
    const std::int64_t bytesLeft = std::max<std::int64_t>(getLength() - getPosition(), 0);
    if (count > bytesLeft)
        throw std::length_error("readString: string length " + std::to_string(count) + " exceeds the "
                                + std::to_string(bytesLeft) + " bytes left in the stream");

    std::string text(static_cast<std::size_t>(count), '\0');
    read(text.data(), count);
    return text;
}
} // namespace zolt::files
