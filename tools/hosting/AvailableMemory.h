#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zolt::hosting
{
// The bytes of memory this process can still take: the least of what the system has available without
// swapping (MemAvailable), what the process's limits of address space and of data (RLIMIT_AS, RLIMIT_DATA)
// leave beside what it already holds, and what the memory limits of its control group and of the groups above
// it leave (cgroup v2 memory.max, v1 memory.limit_in_bytes). The machine's physical memory when none of these
// can be read.
std::int64_t getAvailableMemory();

// An amount of memory or of a file in messages: gigabytes with one decimal, "3.5 GB".
juce::String describeBytes(double bytes);
} // namespace zolt::hosting
