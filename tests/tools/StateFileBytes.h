#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace zolt::testing
{
// The framework's binary form of a state document, as the host program saves one: its mark, the text's byte
// count, the text and a zero.
inline juce::MemoryBlock stateFileOf(std::string_view text)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out(bytes, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return bytes;
}
} // namespace zolt::testing
