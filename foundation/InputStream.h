#pragma once

#include <cstdint>
#include <string>

namespace zolt::files
{
// The input side of the byte streams (see OutputStream.h for the value conventions).
class BinaryInputStream
{
public:
    virtual ~BinaryInputStream() = default;
    // Returns the bytes read: fewer at the end of the stream, the rest of the destination untouched.
    virtual int read(void* destination, int numBytes) = 0;
    virtual bool setPosition(std::int64_t position) = 0;
    virtual std::int64_t getPosition() const = 0;
    virtual std::int64_t getLength() const = 0;
    virtual bool canSeek() const { return true; }
    virtual void close() = 0;
};

// What readers receive, through a shared pointer.
class InputStream : public BinaryInputStream
{
public:
    // Reads an int32 byte count and that many bytes. Throws std::length_error when the count is
    // negative or larger than the bytes left, so that a damaged or hostile state cannot make it
    // allocate gigabytes; the position is then just past the count. A stream that ends inside the
    // count gives an empty string.
    std::string readString();
};
} // namespace zolt::files
