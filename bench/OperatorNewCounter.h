// Counts the calls of the global operator new, and the bytes it has handed out and not yet taken back, for
// benchmarks that report allocations per block or memory per object. The replacements below are
// definitions: include this header in exactly one file of a program (every benchmark program here is a
// single file).

#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace bench
{
inline std::atomic<std::int64_t> operatorNewCalls { 0 };
inline std::atomic<std::int64_t> operatorNewBytes { 0 };

inline std::int64_t countOperatorNewCalls()
{
    return operatorNewCalls.load(std::memory_order_relaxed);
}

// Bytes of the blocks that operator new handed out and operator delete has not yet taken back.
inline std::int64_t countOperatorNewBytes()
{
    return operatorNewBytes.load(std::memory_order_relaxed);
}

inline void releaseCountedBlock(void* block) noexcept
{
    if (block != nullptr)
        operatorNewBytes.fetch_sub(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}
} // namespace bench

// The replacements pair malloc with free themselves; GCC takes the free() for a mismatch once it inlines both.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t bytes)
{
    bench::operatorNewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(bytes != 0 ? bytes : 1))
    {
        bench::operatorNewBytes.fetch_add(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { bench::releaseCountedBlock(block); }
void operator delete(void* block, std::size_t) noexcept { bench::releaseCountedBlock(block); }
