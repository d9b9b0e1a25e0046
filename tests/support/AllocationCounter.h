#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace zolt::testing
{
// Counts heap allocations: every call of malloc, calloc, realloc, the aligned allocators and the global
// operator new that a thread makes while it has a scope of a counter open, also when the call comes from
// a plug-in module the program loaded. A test program gets this by linking zolt_allocation_counter
// (which replaces the C library's allocation functions in that program, or installs the sanitizer's
// allocation hook in the sanitizer build).
//
//     AllocationCounter allocations;
//     for (...)
//     {
//         const AllocationCounter::Scope counting(allocations); // this thread only
//         instance.processBlock(buffer, midi);
//     }
//     EXPECT_EQ(allocations.getCount(), 0) << allocations.describe();
//
// countOnlyFrom narrows the count to allocations made by code of one loaded module (a hosted plug-in),
// leaving out what the host's own code around the call allocates.
class AllocationCounter
{
public:
    AllocationCounter();

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Counts the calling thread's allocations into the counter while it lives. Scopes do not nest.
    class Scope
    {
    public:
        explicit Scope(AllocationCounter& counter);
        ~Scope();

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Counts only allocations with a caller in the loaded module whose file name is moduleFileName (as
    // "Plug-In.so"); false, counting nothing, when no such module is loaded.
    bool countOnlyFrom(const std::string& moduleFileName);

    std::int64_t getCount() const { return count.load(); }
    std::int64_t getBytes() const { return bytes.load(); }

    // The size and call stack of each of the first allocations counted (a few), one frame a line, with the
    // module and the function where they are known.
    std::string describe() const;

    // Called by the replaced allocation functions.
    void record(std::size_t size);

private:
    static constexpr int maximumStacks = 4;
    static constexpr int maximumFrames = 40;

    struct Stack
    {
        std::size_t size = 0;
        int numFrames = 0;
        std::array<void*, maximumFrames> frames{};
    };

    struct Range
    {
        std::uintptr_t begin = 0, end = 0;
    };
    bool isFromModule(void* const* frames, int numFrames) const;

    static constexpr int maximumRanges = 8;
    std::array<Range, maximumRanges> moduleRanges{};
    int numModuleRanges = -1; // -1: every allocation counts

    std::atomic<std::int64_t> count{ 0 };
    std::atomic<std::int64_t> bytes{ 0 };
    std::array<Stack, maximumStacks> stacks{};
};
} // namespace zolt::testing
