// Settings snapshots of the settings manager: A/B compare, undo and redo.
//
// A snapshot is the processor's binary state, the custom data of a processor that has any, then the
// name marker and the current preset name:
//   binary state | [int32 count, count x (string name, int32 length, bytes)] | uint64 marker | string name

#include "processing/ProcessorSettingsManager.h"

#include "processing/BaseAudioProcessor.h"
#include "processing/ProcessorDataElement.h"

#include <stdexcept>

namespace zolt
{
namespace
{
// The smallest snapshot: an empty binary state (4 bytes), the marker (8) and an empty name (4).
constexpr std::int64_t minimumSnapshotSize = 16;

// Copies the sizeof(Value) bytes of the value as they lie in memory, with no byte-order
// conversion.
template <typename Value> void writeValue(files::OutputStream& stream, Value value)
{
    stream.write(&value, (int)sizeof(Value));
}

// Starts from a zeroed value, then reads sizeof(Value) bytes over it.
template <typename Value> Value readValue(files::InputStream& stream)
{
    Value value{};
    stream.read(&value, (int)sizeof(Value));
    return value;
}

// Writes an int32 length, then the bytes. This is the layout that readString takes back in
// setState, and it is used for names and data alike.
void writeBytes(files::OutputStream& stream, const void* data, std::int64_t size)
{
    writeValue(stream, (std::int32_t)size);
    stream.write(data, (int)size);
}
} // namespace

bool ProcessorSettingsManager::getState(std::shared_ptr<files::MemoryStream> stream)
{
    // Writes from the start, so a reused stream such as alternateState is written over from its
    // first byte rather than appended to.
    stream->setPosition(0);
    managedProcessor->saveState(stream);

    // setState makes the same cast, so the element block is written and read for the same
    // processors only.
    if (auto* source = dynamic_cast<audio::BaseCustomData*>(managedProcessor))
    {
        std::vector<audio::ProcessorDataElement> elements;
        source->getCustomData(elements);
        writeValue(*stream, (std::int32_t)elements.size());

        for (const auto& element : elements)
        {
            writeBytes(*stream, element.name.data(), (std::int64_t)element.name.size());
            writeBytes(*stream, element.data->getDataPtr(), element.data->getLength());
        }
    }

    // The marker tells setState that a preset name follows; a snapshot without it leaves the
    // current name in place.
    writeValue(*stream, stateNameMarker);
    const auto name = currentPresetName.toStdString();
    writeBytes(*stream, name.data(), (std::int64_t)name.size());
    return true;
}

bool ProcessorSettingsManager::setState(std::shared_ptr<files::MemoryStream> stream)
{
    // Shorter streams are refused before anything reaches the processor.
    if (stream->getLength() < minimumSnapshotSize)
        return false;

    stream->setPosition(0);
    managedProcessor->loadState(stream);

    if (auto* target = dynamic_cast<audio::BaseCustomData*>(managedProcessor))
    {
        std::vector<audio::ProcessorDataElement> elements;
        const auto count = readValue<std::int32_t>(*stream);

        for (std::int32_t i = 0; i < count; ++i)
        {
            const auto name = stream->readString();
            const auto size = readValue<std::int32_t>(*stream);

            // Throws after loadState has already applied the parameters, so a failed restore can
            // leave them changed.
            if (size < 0)
                throw std::length_error("ProcessorSettingsManager::setState: negative data length");

            std::vector<char> bytes((size_t)size, 0);
            stream->read(bytes.data(), size);
            elements.emplace_back(name, bytes.data(), size);
        }

        target->setCustomData(elements);
    }

    // Needs more than 8 bytes left. At position 100 of a 108-byte stream the marker alone would
    // fit, but the test fails and no name is read.
    if (stream->getPosition() + 8 < stream->getLength())
    {
        if (readValue<std::uint64_t>(*stream) == stateNameMarker)
        {
            const auto name = stream->readString();
            setCurrentPresetName(juce::String::fromUTF8(name.data(), (int)name.size()));
        }
        else
        {
            // Rewinds over the 8 bytes that turned out not to be the marker.
            stream->setPosition(stream->getPosition() - 8);
        }
    }

    return true;
}

std::shared_ptr<files::MemoryStream> ProcessorSettingsManager::takeSnapshot()
{
    auto snapshot = std::make_shared<files::MemoryStream>(snapshotGrowthReserve);
    getState(snapshot);
    return snapshot;
}

void ProcessorSettingsManager::copyToAlternate()
{
    getState(alternateState);
}

// The current settings are captured before setState changes them, then become the alternate, so a
// second call switches back.
void ProcessorSettingsManager::switchToAlternateSettings()
{
    auto current = takeSnapshot();
    setState(alternateState);
    alternateState = std::move(current);
}

void ProcessorSettingsManager::storeUndoState()
{
    // A new undo point drops the whole redo history.
    undoStates.push_back(takeSnapshot());
    redoStates.clear();
    announceUndoHistory();
}

void ProcessorSettingsManager::undo()
{
    restoreNewest(undoStates, redoStates);
}

void ProcessorSettingsManager::redo()
{
    restoreNewest(redoStates, undoStates);
}

bool ProcessorSettingsManager::canUndo() const
{
    return !undoStates.empty();
}

bool ProcessorSettingsManager::canRedo() const
{
    return !redoStates.empty();
}

// When the source stack is empty, nothing changes and no announcement is made. Otherwise the
// current settings go onto the other stack first, so an undo followed by a redo returns to them.
void ProcessorSettingsManager::restoreNewest(SnapshotStack& from, SnapshotStack& to)
{
    if (from.empty())
        return;

    to.push_back(takeSnapshot());
    setState(from.back());
    from.pop_back();
    announceUndoHistory();
}
} // namespace zolt
