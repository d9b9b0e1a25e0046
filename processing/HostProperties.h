#pragma once

#include <juce_core/juce_core.h>

// What the host bridge tells a processor and its editors.
namespace zolt
{
// The vendor name put before every plug-in name, and the name of the vendor's data folders.
inline const juce::String companyName{ "Zolt Digital" };

// Ids of the processor properties the host bridge writes.
inline constexpr int plugInNamePropertyId = 6;    // std::string
inline constexpr int trackNamePropertyId = 8;     // std::string
inline constexpr int trackColourPropertyId = 9;   // unsigned int, ARGB
} // namespace zolt
