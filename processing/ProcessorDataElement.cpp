/*
 * Builds a named blob by copying the caller's bytes into a new memory stream, then rewinds it so
 * readers start at the first byte.
 */
#include "processing/ProcessorDataElement.h"

#include "foundation/MemoryStream.h"

namespace zolt::audio
{
ProcessorDataElement::ProcessorDataElement(const std::string& elementName, const void* bytes, int numBytes)
    : name(elementName)
    , data(std::make_shared<zolt::files::MemoryStream>(1024))
{
    data->write(bytes, numBytes);
    data->setPosition(0);
}
} // namespace zolt::audio
