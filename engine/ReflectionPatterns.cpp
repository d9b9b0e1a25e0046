/*
 * Holds the engine's fixed early-reflection patterns as constant tables of records, one table per
 * preset, and hands out a pattern by index. Each table lists its records in rising delay order,
 * with the fields named in the comment above the first table. makePattern pairs a table with its
 * record count, and the patterns array fixes which index selects which table. Everything is
 * constexpr and built at compile time, so a lookup allocates nothing and needs no setup.
 */
#include "engine/ReflectionPatterns.h"

#include <array>

namespace zolt::audio
{

namespace
{

// delayMs, levelDb, proximityWeight, width, shape
constexpr ReflectionRecord room[] = {
    { 0.0f, 18.0f, 1.0f, 1.0f, 0 },   { 3.0f, 12.0f, -0.9f, 1.0f, 0 },  { 6.0f, 15.0f, 0.9f, 1.5f, 0 },
    { 9.0f, 9.0f, -0.9f, 1.5f, 0 },   { 12.0f, 6.0f, 0.9f, 2.0f, 0 },   { 15.0f, 0.0f, -0.9f, 2.0f, 0 },
    { 18.0f, 2.0f, 0.9f, 2.5f, 0 },   { 21.0f, -4.0f, -0.9f, 2.5f, 0 }, { 24.0f, 0.0f, 0.9f, 2.5f, 0 },
    { 27.0f, -6.0f, -0.9f, 2.5f, 0 },
};

// The three hall tables keep the 3 ms spacing and hold 10 to 12 records. From near to middle to
// far, the first record drops from 0 to -6 to -9 dB while the late records grow louder; hallFar
// peaks at 12 dB at 24 ms.
constexpr ReflectionRecord hallNear[] = {
    { 0.0f, 0.0f, 1.0f, 1.0f, 0 },    { 3.0f, 6.0f, -0.8f, 1.0f, 0 },  { 6.0f, 15.0f, 0.9f, 2.0f, 0 },
    { 9.0f, 9.0f, -0.9f, 2.0f, 0 },   { 12.0f, 9.0f, 0.9f, 2.0f, 0 },  { 15.0f, 3.0f, -0.9f, 2.0f, 0 },
    { 18.0f, 6.0f, 0.9f, 2.0f, 0 },   { 21.0f, 0.0f, -0.9f, 2.0f, 0 }, { 24.0f, 3.0f, 0.9f, 2.0f, 0 },
    { 27.0f, -3.0f, -0.9f, 2.0f, 0 },
};

constexpr ReflectionRecord hallMiddle[] = {
    { 0.0f, -6.0f, 1.0f, 1.0f, 0 },   { 3.0f, -12.0f, -0.8f, 1.0f, 0 }, { 6.0f, 6.0f, 0.9f, 1.5f, 0 },
    { 9.0f, 0.0f, -0.8f, 1.5f, 0 },   { 12.0f, 12.0f, 0.9f, 2.0f, 0 },  { 15.0f, 6.0f, -0.9f, 2.0f, 0 },
    { 18.0f, 6.0f, 0.9f, 2.0f, 0 },   { 21.0f, 0.0f, -0.9f, 2.0f, 0 },  { 24.0f, 0.0f, 0.9f, 2.0f, 0 },
    { 27.0f, -6.0f, -0.9f, 2.0f, 0 },
};

constexpr ReflectionRecord hallFar[] = {
    { 0.0f, -9.0f, 1.0f, 1.0f, 0 },  { 3.0f, -15.0f, -0.8f, 1.0f, 0 }, { 6.0f, -3.0f, 0.9f, 1.5f, 0 },
    { 9.0f, -9.0f, -0.8f, 1.5f, 0 }, { 12.0f, 3.0f, 0.9f, 2.0f, 0 },   { 15.0f, -3.0f, -0.9f, 2.0f, 0 },
    { 18.0f, 9.0f, 0.9f, 2.0f, 0 },  { 21.0f, 3.0f, -0.9f, 2.0f, 0 },  { 24.0f, 12.0f, 0.9f, 2.0f, 0 },
    { 27.0f, 6.0f, -0.9f, 2.0f, 0 }, { 30.0f, 6.0f, -0.9f, 2.0f, 0 },  { 33.0f, 0.0f, -0.9f, 2.0f, 0 },
};

// After the first record, the proximity weights shrink in size from 0.9 to 0.6 as the delay grows,
// still alternating in sign.
constexpr ReflectionRecord chamber[] = {
    { 0.0f, 21.0f, 1.0f, 1.0f, 0 },   { 3.0f, 15.0f, -0.9f, 1.0f, 0 },  { 6.0f, 18.0f, 0.9f, 1.5f, 0 },
    { 9.0f, 12.0f, -0.9f, 1.5f, 0 },  { 12.0f, 6.0f, 0.8f, 2.0f, 0 },   { 15.0f, 0.0f, -0.8f, 2.0f, 0 },
    { 18.0f, 0.0f, 0.7f, 2.0f, 0 },   { 21.0f, -6.0f, -0.7f, 2.0f, 0 }, { 24.0f, -3.0f, 0.6f, 2.0f, 0 },
    { 27.0f, -9.0f, -0.6f, 2.0f, 0 },
};

// Every proximityWeight here is 0. stereoPlate below has the same delays, levels and widths, with
// weights alternating between +1 and -1.
constexpr ReflectionRecord monoPlate[] = {
    { 0.0f, 18.0f, 0.0f, 2.0f, 0 },  { 3.0f, 15.0f, 0.0f, 4.0f, 0 },  { 6.0f, 3.0f, 0.0f, 8.0f, 0 },
    { 9.0f, 0.0f, 0.0f, 8.0f, 0 },   { 12.0f, -6.0f, 0.0f, 8.0f, 0 }, { 15.0f, -6.0f, 0.0f, 8.0f, 0 },
    { 18.0f, -6.0f, 0.0f, 8.0f, 0 }, { 21.0f, -6.0f, 0.0f, 8.0f, 0 }, { 24.0f, -6.0f, 0.0f, 8.0f, 0 },
    { 27.0f, -6.0f, 0.0f, 8.0f, 0 }, { 30.0f, -6.0f, 0.0f, 8.0f, 0 },
};

constexpr ReflectionRecord stereoPlate[] = {
    { 0.0f, 18.0f, 1.0f, 2.0f, 0 },   { 3.0f, 15.0f, -1.0f, 4.0f, 0 },  { 6.0f, 3.0f, 1.0f, 8.0f, 0 },
    { 9.0f, 0.0f, -1.0f, 8.0f, 0 },   { 12.0f, -6.0f, 1.0f, 8.0f, 0 },  { 15.0f, -6.0f, -1.0f, 8.0f, 0 },
    { 18.0f, -6.0f, 1.0f, 8.0f, 0 },  { 21.0f, -6.0f, -1.0f, 8.0f, 0 }, { 24.0f, -6.0f, 1.0f, 8.0f, 0 },
    { 27.0f, -6.0f, -1.0f, 8.0f, 0 }, { 30.0f, -6.0f, 1.0f, 8.0f, 0 },
};

// Unlike the other tables, the delays here are uneven, running from 3 to 42 ms over 8 records.
constexpr ReflectionRecord outdoor[] = {
    { 3.0f, 15.0f, 0.8f, 1.0f, 0 },  { 4.8f, 6.0f, -0.9f, 1.2f, 0 },  { 7.1f, 4.0f, 0.8f, 2.0f, 0 },
    { 12.2f, 6.0f, -0.8f, 2.0f, 0 }, { 17.7f, 13.0f, 0.2f, 2.5f, 0 }, { 24.0f, 3.0f, -0.8f, 3.0f, 0 },
    { 30.0f, 5.0f, -0.7f, 3.0f, 0 }, { 42.0f, 8.0f, 0.4f, 4.0f, 0 },
};

// Records fall every 2.5 ms with a fixed width of 2.5, and the weights come in pairs: +1, +1, -1,
// -1.
constexpr ReflectionRecord digitalShort[] = {
    { 2.5f, -15.0f, 1.0f, 2.5f, 0 },   { 5.0f, 3.0f, 1.0f, 2.5f, 0 },     { 7.5f, -18.0f, -1.0f, 2.5f, 0 },
    { 10.0f, 0.0f, -1.0f, 2.5f, 0 },   { 12.5f, -6.0f, 1.0f, 2.5f, 0 },   { 15.0f, 12.0f, 1.0f, 2.5f, 0 },
    { 17.5f, -15.0f, -1.0f, 2.5f, 0 }, { 20.0f, 3.0f, -1.0f, 2.5f, 0 },   { 22.5f, -15.0f, 1.0f, 2.5f, 0 },
    { 25.0f, 3.0f, 1.0f, 2.5f, 0 },    { 27.5f, -18.0f, -1.0f, 2.5f, 0 }, { 30.0f, 0.0f, -1.0f, 2.5f, 0 },
};

// The first six records match digitalShort. The table then continues the same 2.5 ms grid up to 50
// ms, for 20 records in all.
constexpr ReflectionRecord digitalLong[] = {
    { 2.5f, -15.0f, 1.0f, 2.5f, 0 },   { 5.0f, 3.0f, 1.0f, 2.5f, 0 },     { 7.5f, -18.0f, -1.0f, 2.5f, 0 },
    { 10.0f, 0.0f, -1.0f, 2.5f, 0 },   { 12.5f, -6.0f, 1.0f, 2.5f, 0 },   { 15.0f, 12.0f, 1.0f, 2.5f, 0 },
    { 17.5f, -9.0f, -1.0f, 2.5f, 0 },  { 20.0f, 9.0f, -1.0f, 2.5f, 0 },   { 22.5f, -9.0f, 1.0f, 2.5f, 0 },
    { 25.0f, 9.0f, 1.0f, 2.5f, 0 },    { 27.5f, -12.0f, -1.0f, 2.5f, 0 }, { 30.0f, 6.0f, -1.0f, 2.5f, 0 },
    { 32.5f, -15.0f, 1.0f, 2.5f, 0 },  { 35.0f, 3.0f, 1.0f, 2.5f, 0 },    { 37.5f, -15.0f, -1.0f, 2.5f, 0 },
    { 40.0f, 3.0f, -1.0f, 2.5f, 0 },   { 42.5f, -15.0f, 1.0f, 2.5f, 0 },  { 45.0f, -3.0f, 1.0f, 2.5f, 0 },
    { 47.5f, -12.0f, -1.0f, 2.5f, 0 }, { 50.0f, -6.0f, -1.0f, 2.5f, 0 },
};

// Width grows by 0.1 per record, from 2.0 at 3 ms to 3.1 at 36 ms.
constexpr ReflectionRecord tiled[] = {
    { 3.0f, 12.0f, 1.0f, 2.0f, 0 },   { 6.0f, 6.0f, -1.0f, 2.1f, 0 },   { 9.0f, 8.0f, 1.0f, 2.2f, 0 },
    { 12.0f, 3.0f, -1.0f, 2.3f, 0 },  { 15.0f, 6.0f, 1.0f, 2.4f, 0 },   { 18.0f, 0.0f, -1.0f, 2.5f, 0 },
    { 21.0f, 3.0f, 1.0f, 2.6f, 0 },   { 24.0f, -3.0f, -1.0f, 2.7f, 0 }, { 27.0f, 0.0f, 1.0f, 2.8f, 0 },
    { 30.0f, -6.0f, -1.0f, 2.9f, 0 }, { 33.0f, -3.0f, 1.0f, 3.0f, 0 },  { 36.0f, -9.0f, -1.0f, 3.1f, 0 },
};

// The three wide tables and reverse are the only ones whose records use shape 1; every other table
// uses 0.
constexpr ReflectionRecord wideShort[] = {
    { 3.0f, 12.0f, 1.0f, 2.0f, 1 },   { 6.0f, 6.0f, -1.0f, 2.0f, 1 },  { 9.0f, 3.0f, 1.0f, 2.0f, 1 },
    { 12.0f, -3.0f, -1.0f, 2.0f, 1 }, { 15.0f, -3.0f, 1.0f, 2.0f, 1 }, { 18.0f, -9.0f, -1.0f, 2.0f, 1 },
};

constexpr ReflectionRecord wideMedium[] = {
    { 3.0f, 0.0f, 1.0f, 2.0f, 1 },   { 6.0f, 0.0f, -1.0f, 2.0f, 1 },  { 9.0f, 12.0f, 1.0f, 2.0f, 1 },
    { 12.0f, 0.0f, -1.0f, 2.0f, 1 }, { 15.0f, -6.0f, 1.0f, 2.0f, 1 }, { 18.0f, -6.0f, -1.0f, 2.0f, 1 },
};

constexpr ReflectionRecord wideLong[] = {
    { 3.0f, 0.0f, 1.0f, 2.0f, 1 },   { 6.0f, 0.0f, -1.0f, 2.0f, 1 },    { 9.0f, 9.0f, 1.0f, 2.0f, 1 },
    { 12.0f, 6.0f, -1.0f, 2.0f, 1 }, { 15.0f, 2.0f, 1.0f, 2.0f, 1 },    { 18.0f, 0.0f, -1.0f, 2.0f, 1 },
    { 21.0f, -4.0f, 1.0f, 2.0f, 1 }, { 24.0f, -10.0f, -1.0f, 2.0f, 1 },
};

// Levels rise in pairs from -12 dB to 12 dB, so the latest records are the loudest.
constexpr ReflectionRecord reverse[] = {
    { 3.0f, -12.0f, 1.0f, 2.0f, 1 },  { 6.0f, -12.0f, -1.0f, 2.0f, 1 }, { 9.0f, -6.0f, 1.0f, 2.0f, 1 },
    { 12.0f, -6.0f, -1.0f, 2.0f, 1 }, { 15.0f, 0.0f, 1.0f, 2.0f, 1 },   { 18.0f, 0.0f, -1.0f, 2.0f, 1 },
    { 21.0f, 6.0f, 1.0f, 2.0f, 1 },   { 24.0f, 6.0f, -1.0f, 2.0f, 1 },  { 27.0f, 12.0f, 1.0f, 2.0f, 1 },
    { 30.0f, 12.0f, -1.0f, 2.0f, 1 },
};

// n is deduced from the table itself, so a pattern's count always matches its table's length.
// Adding a record to a table needs no other change.
template <std::size_t n>
constexpr ReflectionPattern makePattern(const ReflectionRecord (&records)[n])
{
    return { records, static_cast<int>(n) };
}

// A pattern's position in this array is the index that getReflectionPattern takes: 0 gives room
// and 14 gives reverse. An initializer with more entries than numReflectionPatterns does not
// compile.
constexpr std::array<ReflectionPattern, numReflectionPatterns> patterns = {
    makePattern(room),         makePattern(hallNear),    makePattern(hallMiddle),  makePattern(hallFar),
    makePattern(chamber),      makePattern(monoPlate),   makePattern(stereoPlate), makePattern(outdoor),
    makePattern(digitalShort), makePattern(digitalLong), makePattern(tiled),       makePattern(wideShort),
    makePattern(wideMedium),   makePattern(wideLong),    makePattern(reverse),
};

} // namespace

const ReflectionPattern& getReflectionPattern(int index)
{
    // Callers pass an index from 0 to numReflectionPatterns - 1. The returned reference stays
    // valid for the whole program, since the array has static storage.
    return patterns[static_cast<std::size_t>(index)];
}

} // namespace zolt::audio
