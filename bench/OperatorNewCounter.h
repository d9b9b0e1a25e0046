// Counts the calls of the global operator new, for benchmarks that report allocations per block.
// The replacements below are definitions: include this header in exactly one file of a program
// (every benchmark program here is a single file).

#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench
{
inline std::atomic<std::int64_t> operatorNewCalls { 0 };

inline std::int64_t countOperatorNewCalls()
{
    return operatorNewCalls.load(std::memory_order_relaxed);
}
} // namespace bench

// The replacements pair malloc with free themselves; GCC takes the free() for a mismatch once it inlines both.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t bytes)
{
    bench::operatorNewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(bytes != 0 ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
