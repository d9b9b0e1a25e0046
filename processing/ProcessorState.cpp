// The binary state of a processor: int32 N, then N records of (int32 id, float32 value), then, for processors
// with custom data, a marker, an int32 element count and the (name, data) elements. Little-endian throughout.

#include "processing/BaseAudioProcessor.h"
#include "processing/ProcessorDataElement.h"

#include "foundation/MemoryStream.h"
#include "foundation/TextDecoding.h"

#include <stdexcept>
#include <string>

namespace zolt::audio
{
namespace
{
template <typename Value>
void writeValue(zolt::files::OutputStream& stream, Value value)
{
    stream.write(&value, static_cast<int>(sizeof(Value)));
}

// False when the stream ends before the whole value.
template <typename Value>
bool readValue(zolt::files::InputStream& stream, Value& value)
{
    return stream.read(&value, static_cast<int>(sizeof(Value))) == static_cast<int>(sizeof(Value));
}

std::int64_t bytesLeft(const zolt::files::InputStream& stream)
{
    return stream.getLength() - stream.getPosition();
}

void writeCustomData(zolt::files::OutputStream& stream, BaseCustomData& custom)
{
    std::vector<ProcessorDataElement> elements;
    custom.getCustomData(elements);

    writeValue(stream, BaseAudioProcessor::customDataMarker);
    writeValue(stream, static_cast<std::int32_t>(elements.size()));
    for (const auto& element : elements)
    {
        writeValue(stream, static_cast<std::int32_t>(element.name.size()));
        stream.write(element.name.data(), static_cast<int>(element.name.size()));

        const auto length = static_cast<std::int32_t>(element.data->getLength());
        writeValue(stream, length);
        stream.write(element.data->getDataPtr(), length);
    }
}

// Appends one element; false, appending nothing, when the stream holds less than the element announces or
// its name is not well-formed UTF-8 or holds a NUL. Negative lengths throw std::length_error.
bool readCustomDataElement(zolt::files::InputStream& stream, std::vector<ProcessorDataElement>& elements)
{
    const auto nameStart = stream.getPosition();
    std::int32_t nameLength = 0;
    if (!readValue(stream, nameLength) || nameLength > bytesLeft(stream))
        return false;

    // readString reads the length again and rejects a negative one.
    stream.setPosition(nameStart);
    const std::string name = stream.readString();
    // A name becomes the tag of its element in preset text, which is read as UTF-8: only well-formed UTF-8
    // without a NUL comes back as the same bytes.
    if (name.find('\0') != std::string::npos || !zolt::text::isWellFormedUtf8(name))
        return false;

    std::int32_t dataLength = 0;
    if (!readValue(stream, dataLength))
        return false;
    if (dataLength < 0)
        throw std::length_error("Negative custom data length");
    if (dataLength > bytesLeft(stream))
        return false;

    std::vector<char> data(static_cast<size_t>(dataLength), 0);
    stream.read(data.data(), dataLength);
    elements.emplace_back(name, data.data(), dataLength);
    return true;
}

// Reads the custom-data block when the marker follows; anything else is left unread for the caller.
// False when the block holds fewer whole elements than it announces.
bool readCustomData(zolt::files::InputStream& stream, BaseCustomData& custom)
{
    if (!(stream.getLength() > stream.getPosition()))
        return true;

    const auto start = stream.getPosition();
    std::uint64_t marker = 0;
    if (!readValue(stream, marker) || marker != BaseAudioProcessor::customDataMarker)
    {
        stream.setPosition(start);
        return true;
    }

    std::int32_t count = 0;
    if (!readValue(stream, count) || count < 0)
        return false;

    std::vector<ProcessorDataElement> elements;
    bool complete = true;
    for (std::int32_t i = 0; i < count && complete; ++i)
        complete = readCustomDataElement(stream, elements);

    custom.setCustomData(elements);
    return complete;
}
} // namespace

bool BaseAudioProcessor::saveState(std::shared_ptr<zolt::files::OutputStream> stream)
{
    writeValue(*stream, static_cast<std::int32_t>(getNumOfParameters()));

    for (int id = 0; id < getNumOfParameters(); ++id)
    {
        writeValue(*stream, static_cast<std::int32_t>(id));
        writeValue(*stream, hasParameter(id) ? getParameterValue(id) : 0.0f);
    }

    if (auto* custom = dynamic_cast<BaseCustomData*>(this))
        writeCustomData(*stream, *custom);

    return true;
}

bool BaseAudioProcessor::loadState(std::shared_ptr<zolt::files::InputStream> stream)
{
    // The count comes from outside: a stream that ends before the records it announces stops at the last
    // whole record instead of applying stale values again and again.
    bool complete = true;
    try
    {
        std::int32_t count = 0;
        complete = readValue(*stream, count) && count >= 0;

        for (std::int32_t k = 0; complete && k < count; ++k)
        {
            std::int32_t id = 0;
            float value = 0.0f;
            complete = readValue(*stream, id) && readValue(*stream, value);

            if (complete && hasParameter(id))
                setParameterValue(id, value, nullptr, false);
        }
    }
    catch (const std::out_of_range&)
    {
        return false;
    }

    if (complete)
        if (auto* custom = dynamic_cast<BaseCustomData*>(this))
            complete = readCustomData(*stream, *custom);

    // Whole records may have been applied even when the stream fell short, so views are told either way.
    processorListeners.call([](Listener& listener) { listener.settingsChanged(); });

    return complete;
}
} // namespace zolt::audio
