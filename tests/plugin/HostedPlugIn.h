#pragma once

// Hosting a built VST 3 bundle in a test, through JUCE's VST 3 hosting as a host does, and reading its
// factory and its saved state as raw bytes.

#include "tools/hosting/PlugInFactory.h"
#include "tools/hosting/PlugInLoading.h"
#include "tools/hosting/Rendering.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zolt::testing
{
using namespace zolt::hosting;
using Bytes = std::vector<unsigned char>;

// The bundle that holds a module: <bundle>/Contents/x86_64-linux/<name>.so
inline juce::File bundleOfModule(const char* modulePath)
{
    return juce::File(modulePath).getParentDirectory().getParentDirectory().getParentDirectory();
}

// What the component saves, without the host's wrapping (JUCE's host keeps it base64 in its own XML).
inline Bytes getComponentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation(block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText());
    const auto* data = static_cast<const unsigned char*>(component.getData());
    return Bytes(data, data + component.getSize());
}

// Hands the bytes to the component as a host restoring a project does.
inline void setComponentState(juce::AudioPluginInstance& instance, const Bytes& bytes)
{
    juce::XmlElement xml("VST3PluginState");
    juce::MemoryBlock component(bytes.data(), bytes.size());
    xml.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    instance.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

inline std::uint32_t bigEndianAt(const Bytes& bytes, size_t offset)
{
    return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16)
           | (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
}

inline std::uint32_t littleEndianAt(const Bytes& bytes, size_t offset)
{
    return std::uint32_t(bytes[offset]) | (std::uint32_t(bytes[offset + 1]) << 8)
           | (std::uint32_t(bytes[offset + 2]) << 16) | (std::uint32_t(bytes[offset + 3]) << 24);
}

inline std::uint32_t fourCharacterCode(const char* code)
{
    return (std::uint32_t(static_cast<unsigned char>(code[0])) << 24)
           | (std::uint32_t(static_cast<unsigned char>(code[1])) << 16)
           | (std::uint32_t(static_cast<unsigned char>(code[2])) << 8)
           | std::uint32_t(static_cast<unsigned char>(code[3]));
}

// The component state that a VST 3 able to replace its VST 2 edition writes: a "VstW" header of 16 bytes,
// a VST 2 bank ("CcnK", "FBCh") of 160 bytes, then the bank's opaque chunk. The framework's wrapper puts
// its own private data after the plug-in's state inside that chunk.
struct Vst2CompatibleState
{
    static constexpr size_t vstwSize = 16;
    static constexpr size_t bankHeaderSize = 160;

    explicit Vst2CompatibleState(const Bytes& componentState) : bytes(componentState) {}

    bool hasHeaders() const
    {
        return bytes.size() >= vstwSize + bankHeaderSize && bigEndianAt(bytes, 0) == fourCharacterCode("VstW")
               && bigEndianAt(bytes, 16) == fourCharacterCode("CcnK")
               && bigEndianAt(bytes, 24) == fourCharacterCode("FBCh");
    }

    std::uint32_t bankVersion() const { return bigEndianAt(bytes, 28); }
    std::uint32_t fxId() const { return bigEndianAt(bytes, 32); }
    std::uint32_t fxVersion() const { return bigEndianAt(bytes, 36); }
    std::uint32_t chunkSize() const { return bigEndianAt(bytes, vstwSize + 156); }

    // The plug-in's own state: the chunk without the framework's trailing private data.
    Bytes plugInState() const
    {
        Bytes chunk(bytes.begin() + vstwSize + bankHeaderSize, bytes.end());
        static const std::string identifier = "JUCEPrivateData";
        if (chunk.size() < identifier.size() + 16
            || std::memcmp(chunk.data() + chunk.size() - identifier.size(), identifier.data(), identifier.size()) != 0)
            return chunk;
        std::uint64_t privateSize = 0;
        std::memcpy(&privateSize, chunk.data() + chunk.size() - identifier.size() - 8, 8);
        chunk.resize(chunk.size() - identifier.size() - 8 - privateSize - 8);
        return chunk;
    }

    // The same headers around another plug-in state (the framework's private data left out).
    static Bytes wrap(const Bytes& headerSource, const Bytes& plugInState)
    {
        const auto size = static_cast<std::uint32_t>(plugInState.size());
        Bytes wrapped;
        wrapped.reserve(vstwSize + bankHeaderSize + plugInState.size());
        wrapped.insert(wrapped.end(), headerSource.begin(), headerSource.begin() + vstwSize + 156);
        for (int shift = 24; shift >= 0; shift -= 8)
            wrapped.push_back(static_cast<unsigned char>(size >> shift));
        std::copy(plugInState.begin(), plugInState.end(), std::back_inserter(wrapped));
        return wrapped;
    }

    Bytes bytes;
};

// Processes the signal in blocks of the given sizes (cycled); before each block, beforeBlock may change
// parameters. Returns the output.
template <typename BeforeBlock>
juce::AudioBuffer<float> processInBlocks(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                         const std::vector<int>& blockSizes, BeforeBlock beforeBlock)
{
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output(channels, input.getNumSamples());
    juce::MidiBuffer midi;
    int position = 0;
    for (size_t block = 0; position < input.getNumSamples(); ++block)
    {
        const int size = std::min(blockSizes[block % blockSizes.size()], input.getNumSamples() - position);
        beforeBlock(static_cast<int>(block));
        juce::AudioBuffer<float> buffer(channels, size);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input, std::min(c, input.getNumChannels() - 1), position, size);
        instance.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            output.copyFrom(c, position, buffer, c, 0, size);
        position += size;
    }
    return output;
}

inline juce::AudioBuffer<float> processInBlocks(juce::AudioPluginInstance& instance,
                                                const juce::AudioBuffer<float>& input, int blockSize)
{
    return processInBlocks(instance, input, { blockSize }, [](int) {});
}

// The transport of a DAW that plays: a VST 3 plug-in then takes the host's parameter changes from the process
// calls, on the audio thread, rather than from its edit controller on the message thread. Give it to
// AudioProcessor::setPlayHead and advance it after each block.
class PlayingTransport : public juce::AudioPlayHead
{
public:
    explicit PlayingTransport(double sampleRate) : rate(sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying(true);
        position.setTimeInSamples(samples);
        position.setTimeInSeconds(double(samples) / rate);
        position.setBpm(120.0);
        return position;
    }

    void advance(int numSamples) { samples += numSamples; }

private:
    double rate;
    std::int64_t samples = 0;
};

inline bool isFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(c, i)))
                return false;
    return true;
}

} // namespace zolt::testing
