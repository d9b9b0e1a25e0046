#pragma once

#include <cstdint>

namespace zolt::files
{
// The output side of the byte streams. Values are written as their raw little-endian bytes; a string
// as an int32 byte count followed by its UTF-8 bytes, without a terminating zero.
class BinaryOutputStream
{
public:
    virtual ~BinaryOutputStream() = default;
    virtual int write(const void* data, int numBytes) = 0; // returns the bytes written
    virtual void flush() = 0;
    virtual bool setPosition(std::int64_t position) = 0;
    virtual std::int64_t getPosition() const = 0;
    virtual bool canSeek() const { return true; }
    virtual void close() = 0;
};

// What writers receive, through a shared pointer.
class OutputStream : public BinaryOutputStream
{
};
} // namespace zolt::files
