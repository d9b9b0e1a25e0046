#pragma once

#include <cstdint>

namespace zolt::audio
{

// One reflection of an early-reflection pattern, at room scale 1.
struct ReflectionRecord
{
    float delayMs;         // time of the reflection in ms
    float levelDb;         // level in dB
    float proximityWeight; // -1 to 1: positive favours outputs near the input speaker, negative the far side
    float width;           // burst length factor: width x 3 ms x room scale (attack width x 0.3 ms x room scale)
    std::int32_t shape;    // 0 exponential burst (24 dB attack, 24 dB decay), any other value a Hann burst
};

// The records of one pattern.
struct ReflectionPattern
{
    const ReflectionRecord* records;
    int numRecords;
};

// The fifteen patterns, indexed by the EarlyReflectionsType value.
constexpr int numReflectionPatterns = 15;

// The pattern of an EarlyReflectionsType value; the index lies in 0 to numReflectionPatterns - 1.
const ReflectionPattern& getReflectionPattern(int index);

} // namespace zolt::audio
