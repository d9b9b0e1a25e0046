#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zolt::files
{
class MemoryStream;
}

namespace zolt::audio
{
// A named binary blob a processor carries in its binary state.
class ProcessorDataElement
{
public:
    // Copies the bytes into a new memory stream positioned at its start.
    ProcessorDataElement(const std::string& elementName, const void* bytes, int numBytes);

    std::string name;
    std::shared_ptr<zolt::files::MemoryStream> data;
};

// Implemented by processors that keep named blobs beside their parameter values; found by dynamic cast.
class BaseCustomData
{
public:
    virtual ~BaseCustomData() = default;

    // Appends the processor's blobs; true when it has any.
    virtual bool getCustomData(std::vector<ProcessorDataElement>& elements) = 0;
    // Replaces the processor's blobs with the list.
    virtual bool setCustomData(const std::vector<ProcessorDataElement>& elements) = 0;
};
} // namespace zolt::audio
