// The host state blob and the host's program list.

#include "plugin/ProcessorWrapper.h"

#include "foundation/MemoryStream.h"
#include "foundation/TextDecoding.h"
#include "processing/ProcessorSettingsManager.h"

#include <limits>
#include <string>
#include <vector>

namespace zolt
{
namespace
{
constexpr int streamGrowthReserve = 1024;
constexpr int headerSize = 12;
// Program changes that arrive this soon after a state restore belong to the restore and are dropped.
constexpr juce::uint32 programChangeGuardMilliseconds = 200;

template <typename Value>
void writeValue(files::OutputStream& stream, Value value)
{
    stream.write(&value, static_cast<int>(sizeof(Value)));
}

template <typename Value>
bool readValue(files::InputStream& stream, Value& value)
{
    return stream.read(&value, static_cast<int>(sizeof(Value))) == static_cast<int>(sizeof(Value));
}

ProcessorSettingsManager* asSettingsManager(const std::shared_ptr<audio::BaseAudioProcessor>& processor)
{
    return dynamic_cast<ProcessorSettingsManager*>(processor.get());
}
} // namespace

int ProcessorWrapper::getVersionCode() const
{
    juce::StringArray pieces;
    pieces.addTokens(version, ".", "");
    const auto piece = [&pieces](int index) { return index < pieces.size() ? pieces[index].getIntValue() : 0; };
    return piece(0) * 65536 + piece(1) * 256 + piece(2);
}

void ProcessorWrapper::getStateInformation(juce::MemoryBlock& destData)
{
    getCurrentProgramStateInformation(destData);
}

void ProcessorWrapper::getCurrentProgramStateInformation(juce::MemoryBlock& destData)
{
    destData.reset();
    juce::MemoryOutputStream stream(destData, false);
    getParameterSettings(stream);
}

void ProcessorWrapper::getParameterSettings(juce::OutputStream& stream)
{
    auto blob = std::make_shared<files::MemoryStream>(streamGrowthReserve);
    writeValue(*blob, stateMagic);
    writeValue(*blob, static_cast<std::int32_t>(pluginCode));
    writeValue(*blob, static_cast<std::int32_t>(getVersionCode()));

    processor->saveState(blob);

    const auto* manager = asSettingsManager(processor);
    const juce::String presetName = manager != nullptr ? manager->getCurrentPresetName() : juce::String();
    // Written as well-formed UTF-8, the only name a blob loads with: a name the string holds as other bytes
    // (a file's name, for one) is written as a file of those bytes reads.
    const auto heldBytes = text::getBytes(presetName);
    const auto savedName = text::isWellFormedUtf8(heldBytes) ? presetName : text::decodeText(heldBytes);
    const auto nameBytes = text::getBytes(savedName);
    writeValue(*blob, presetNameMarker);
    writeValue(*blob, static_cast<std::int32_t>(nameBytes.size()));
    blob->write(nameBytes.data(), static_cast<int>(nameBytes.size()));

    stream.write(blob->getDataPtr(), static_cast<size_t>(blob->getLength()));
}

void ProcessorWrapper::setStateInformation(const void* data, int sizeInBytes)
{
    setCurrentProgramStateInformation(data, sizeInBytes);
}

void ProcessorWrapper::setCurrentProgramStateInformation(const void* data, int sizeInBytes)
{
    const bool usable = data != nullptr && sizeInBytes > 0;
    juce::MemoryInputStream stream(usable ? data : "", usable ? static_cast<size_t>(sizeInBytes) : 0, false);
    setParameterSettings(stream);
    lastStateRestoreTime = juce::Time::getMillisecondCounter();
    // The host reads the restored values back itself (VST 3: the controller's setComponentState).
    hostParameterDisplay->hostReadValues();
}

bool ProcessorWrapper::setParameterSettings(juce::InputStream& stream)
{
    // The blob comes from the host's project file: anything in it may be damaged or hostile, and nothing
    // thrown while it is read may reach the host.
    const auto total = stream.getTotalLength();
    if (total < headerSize || total > std::numeric_limits<int>::max())
        return false;

    std::vector<char> bytes(static_cast<size_t>(total), 0);
    stream.read(bytes.data(), static_cast<int>(total));

    auto blob = std::make_shared<files::MemoryStream>(streamGrowthReserve);
    blob->write(bytes.data(), static_cast<int>(total));
    blob->setPosition(0);

    std::int32_t magic = 0, code = 0, versionCode = 0;
    readValue(*blob, magic);
    readValue(*blob, code);
    readValue(*blob, versionCode);
    if (magic != stateMagic || static_cast<std::uint32_t>(code) != pluginCode)
        return false;

    // What the processor held before, to go back to when the blob fails half-way.
    auto previousState = std::make_shared<files::MemoryStream>(streamGrowthReserve);
    processor->saveState(previousState);

    bool applied = false;
    try
    {
        applied = parseSettings(blob, static_cast<unsigned int>(versionCode));
    }
    catch (...)
    {
        applied = false;
    }

    if (!applied)
    {
        try
        {
            previousState->setPosition(0);
            processor->loadState(previousState);
        }
        catch (...)
        {
            // The state the processor wrote itself a moment ago; nothing better is left to restore.
        }
    }
    return applied;
}

bool ProcessorWrapper::parseSettings(std::shared_ptr<files::InputStream> stream, unsigned int)
{
    if (!processor->loadState(stream))
        return false;

    // The preset name block is optional; anything else after the state stays unread.
    const auto nameStart = stream->getPosition();
    std::uint64_t marker = 0;
    const bool hasMarker = readValue(*stream, marker);

    juce::String presetName;
    if (hasMarker && marker == presetNameMarker)
    {
        const auto bytes = stream->readString(); // throws on a negative or oversized length
        // The name is saved again byte for byte only when it is well-formed UTF-8 without a NUL (which no
        // string holds): any other would come back as other bytes.
        if (bytes.find('\0') != std::string::npos || !text::isWellFormedUtf8(bytes))
            return false;
        presetName = juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
    }
    else if (hasMarker && marker == legacyPresetNameMarker)
    {
        // 8-bit text up to a NUL byte or the end of the blob. A longer one than any preset name is damage.
        std::vector<juce::juce_wchar> characters;
        unsigned char byte = 0;
        while (readValue(*stream, byte) && byte != 0)
        {
            if (characters.size() >= static_cast<size_t>(longestLegacyPresetName))
                return false;
            characters.push_back(byte);
        }
        characters.push_back(0);
        presetName = juce::String(juce::CharPointer_UTF32(characters.data()));
    }
    else
    {
        stream->setPosition(nameStart);
        return true;
    }

    if (auto* manager = asSettingsManager(processor))
        manager->setCurrentPresetName(presetName);
    return true;
}

int ProcessorWrapper::getNumPrograms()
{
    const auto* manager = asSettingsManager(processor);
    return manager != nullptr ? manager->getNumOfPresets() : 0;
}

int ProcessorWrapper::getCurrentProgram()
{
    const auto* manager = asSettingsManager(processor);
    return manager != nullptr ? manager->getCurrentPresetIndex() : 0;
}

void ProcessorWrapper::setCurrentProgram(int index)
{
    // Unsigned difference: it stays right when the counter wraps.
    if (juce::Time::getMillisecondCounter() - lastStateRestoreTime < programChangeGuardMilliseconds)
        return;
    if (auto* manager = asSettingsManager(processor))
        manager->setCurrentPresetIndex(index);
}

const juce::String ProcessorWrapper::getProgramName(int index)
{
    const auto* manager = asSettingsManager(processor);
    return manager != nullptr ? manager->getPresetName(index) : juce::String();
}

void ProcessorWrapper::changeProgramName(int index, const juce::String& newName)
{
    if (auto* manager = asSettingsManager(processor))
        manager->setPresetName(index, newName);
}
} // namespace zolt
