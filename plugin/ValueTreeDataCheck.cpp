#include "plugin/ValueTreeDataCheck.h"

#include <cstdint>
#include <cstring>

namespace zolt
{
namespace
{
constexpr int maximumDepth = 64;

// The value markers of juce::var's binary form.
enum Marker : unsigned char
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8
};

// Walks the data the way the framework's reader does, refusing every read that would leave the data.
class Walker
{
public:
    Walker(const unsigned char* data, std::size_t size) : position(data), end(data + size) {}

    // ValueTree::readFromStream: type, property count, the properties, child count, the children. A tree
    // with an empty type is what the reader takes for the end of a list of children.
    bool readTree(int depth, bool& isTree)
    {
        bool empty = true;
        if (!readString(empty))
            return false;
        isTree = !empty;
        if (empty)
            return true;

        std::int64_t numProperties = 0;
        if (!readCompressedInt(numProperties))
            return false;
        if (numProperties < 0)
            return true; // the reader stops reading this tree here
        // Each property takes at least a name terminator and the size byte of its value.
        if (numProperties > std::int64_t(remaining() / 2))
            return false;
        for (std::int64_t i = 0; i < numProperties; ++i)
        {
            bool emptyName = true;
            if (!readString(emptyName))
                return false;
            // The reader skips the value of a property without a name: it reads the next name instead.
            if (!emptyName && !readVar(depth))
                return false;
        }

        std::int64_t numChildren = 0;
        if (!readCompressedInt(numChildren))
            return false;
        // The reader reserves room for every announced child before it reads one.
        if (numChildren > std::int64_t(remaining()) || (numChildren > 0 && depth >= maximumDepth))
            return false;
        for (std::int64_t i = 0; i < numChildren; ++i)
        {
            bool childIsTree = false;
            if (!readTree(depth + 1, childIsTree))
                return false;
            if (!childIsTree)
                return true; // the reader stops at the first child that is no tree
        }
        return true;
    }

private:
    std::size_t remaining() const { return std::size_t(end - position); }

    bool skip(std::int64_t count)
    {
        if (count < 0 || std::uint64_t(count) > remaining())
            return false;
        position += count;
        return true;
    }

    bool readByte(unsigned char& byte)
    {
        if (position == end)
            return false;
        byte = *position++;
        return true;
    }

    // InputStream::readString: bytes up to a NUL byte, which must be in the data.
    bool readString(bool& empty)
    {
        const auto* terminator = static_cast<const unsigned char*>(std::memchr(position, 0, remaining()));
        if (terminator == nullptr)
            return false;
        empty = terminator == position;
        position = terminator + 1;
        return true;
    }

    // InputStream::readCompressedInt: a byte with the number of little-endian bytes that follow (at most
    // 4) and the sign in its top bit.
    bool readCompressedInt(std::int64_t& value)
    {
        unsigned char sizeByte = 0;
        if (!readByte(sizeByte))
            return false;
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || std::size_t(numBytes) > remaining())
            return false;
        std::uint32_t bits = 0;
        for (int i = 0; i < numBytes; ++i)
            bits |= std::uint32_t(position[i]) << (8 * i);
        position += numBytes;
        const auto magnitude = std::int64_t(std::int32_t(bits));
        value = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
        return true;
    }

    // var::readFromStream: a size, a marker and the value.
    bool readVar(int depth)
    {
        std::int64_t numBytes = 0;
        if (!readCompressedInt(numBytes))
            return false;
        if (numBytes <= 0)
            return true;

        unsigned char marker = 0;
        if (!readByte(marker))
            return false;
        switch (marker)
        {
            case intMarker: return skip(4);
            case boolTrueMarker:
            case boolFalseMarker: return true;
            case doubleMarker:
            case int64Marker: return skip(8);
            case arrayMarker:
            {
                std::int64_t numElements = 0;
                if (!readCompressedInt(numElements))
                    return false;
                // Each element takes at least its size byte.
                if (numElements > std::int64_t(remaining()) || (numElements > 0 && depth >= maximumDepth))
                    return false;
                for (std::int64_t i = 0; i < numElements; ++i)
                    if (!readVar(depth + 1))
                        return false;
                return true;
            }
            case stringMarker:
            case binaryMarker:
            default: return skip(numBytes - 1);
        }
    }

    const unsigned char* position;
    const unsigned char* end;
};
} // namespace

bool isWellFormedValueTreeData(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    bool isTree = false;
    return Walker(static_cast<const unsigned char*>(data), size).readTree(0, isTree);
}
} // namespace zolt
