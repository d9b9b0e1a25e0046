#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace zolt::testing
{
// Counts heap calls: every call of malloc, calloc, realloc, the aligned allocators and every form of the
// global operator new (allocations), and of free and every form of operator delete, the sized and aligned
// ones included (frees), that a thread makes while it has a scope of a counter open, also when the call comes
// from a plug-in module the program loaded. A test program gets this by linking zolt_allocation_counter
// (which replaces the C library's allocation functions and the global operators in that program, or installs
// the sanitizer's allocation hooks in the sanitizer build).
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

    // Allocations, and their bytes.
    std::int64_t getCount() const { return count.load(); }
    std::int64_t getBytes() const { return bytes.load(); }
    // Frees of a block that was not null.
    std::int64_t getFrees() const { return frees.load(); }
    // Allocations and frees.
    std::int64_t getHeapCalls() const { return getCount() + getFrees(); }

    // The size and call stack of each of the first heap calls counted (a few), one frame a line, with the
    // module and the function where they are known.
    std::string describe() const;

    // Called by the replaced allocation functions; a free records a size of 0.
    void record(std::size_t size, bool isFree = false);

private:
    static constexpr int maximumStacks = 4;
    static constexpr int maximumFrames = 40;

    struct Stack
    {
        bool isFree = false;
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
    std::atomic<std::int64_t> frees{ 0 };
    std::atomic<std::int64_t> recorded{ 0 };
    std::atomic<std::int64_t> bytes{ 0 };
    std::array<Stack, maximumStacks> stacks{};
};
} // namespace zolt::testing
