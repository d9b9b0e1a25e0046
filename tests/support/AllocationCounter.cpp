/*
 * Counts heap calls per thread by sending every allocation and free of the process through
 * noteAllocation and noteFree, which forward to the counter of the calling thread's open Scope. In
 * the sanitizer build the sanitizer's malloc and free hooks feed them; otherwise the C allocation
 * functions and the global new and delete operators are replaced and pass on to the C library's
 * internal allocator. record takes a backtrace, drops the call when countOnlyFrom has set module
 * ranges and no frame lies in them, then adds to the atomic totals and keeps the first few stacks
 * for describe.
 */
#include "support/AllocationCounter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

namespace zolt::testing
{
namespace
{
// The counter of the calling thread's open scope, and a guard against counting the counter's own work.
thread_local AllocationCounter* currentCounter = nullptr;
thread_local bool recording = false;

// The recording flag is set around record because record itself calls backtrace, which may
// allocate; without it that inner allocation would reach record again and recurse.
void noteAllocation(std::size_t size)
{
    if (currentCounter != nullptr && !recording)
    {
        recording = true;
        currentCounter->record(size);
        recording = false;
    }
}

// A null block is ignored, so free(nullptr) and delete of a null pointer never count as frees.
void noteFree(const volatile void* block)
{
    if (block != nullptr && currentCounter != nullptr && !recording)
    {
        recording = true;
        currentCounter->record(0, true);
        recording = false;
    }
}
} // namespace

AllocationCounter::AllocationCounter()
{
    // The first call of backtrace loads the unwinder, which allocates: done here, outside any scope.
    void* frame = nullptr;
    backtrace(&frame, 1);
}

// Each thread keeps only one pointer, so a second Scope replaces the first, and destroying either
// one stops counting on that thread.
AllocationCounter::Scope::Scope(AllocationCounter& counter)
{
    currentCounter = &counter;
}

AllocationCounter::Scope::~Scope()
{
    currentCounter = nullptr;
}

// Keeps each PT_LOAD segment of the first loaded object whose path ends in '/' and moduleFileName,
// at most maximumRanges of them. The count is reset to 0 first, so a name that matches nothing
// leaves 0 ranges and record then drops every call instead of counting all of them as at -1.
bool AllocationCounter::countOnlyFrom(const std::string& moduleFileName)
{
    struct Search
    {
        const std::string* name;
        AllocationCounter* counter;
    } search{ &moduleFileName, this };
    numModuleRanges = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const auto& name = *s.name;
            // With name "Plug-In.so", "/opt/x/Plug-In.so" matches, "/opt/x/MyPlug-In.so" fails the
            // '/' test, and a path no longer than the name is skipped; returning 0 lets the walk
            // go on, returning 1 below stops it.
            if (path.size() <= name.size() || path.compare(path.size() - name.size(), name.size(), name) != 0
                || path[path.size() - name.size() - 1] != '/')
                return 0;
            for (int h = 0; h < info->dlpi_phnum && s.counter->numModuleRanges < maximumRanges; ++h)
                if (info->dlpi_phdr[h].p_type == PT_LOAD)
                {
                    // dlpi_addr is the load bias, so adding the segment's virtual address gives
                    // its place in memory; the range ends p_memsz bytes later, exclusive.
                    const auto begin = std::uintptr_t(info->dlpi_addr + info->dlpi_phdr[h].p_vaddr);
                    s.counter->moduleRanges[std::size_t(s.counter->numModuleRanges++)] = { begin,
                                                                                           begin + info->dlpi_phdr[h].p_memsz };
                }
            return 1;
        },
        &search);
    return numModuleRanges > 0;
}

// A call counts if any frame, not only the innermost, lies in a range, so what library code
// allocates on the module's behalf is counted too.
bool AllocationCounter::isFromModule(void* const* frames, int numFrames) const
{
    for (int f = 0; f < numFrames; ++f)
        for (int r = 0; r < numModuleRanges; ++r)
        {
            const auto address = reinterpret_cast<std::uintptr_t>(frames[f]);
            if (address >= moduleRanges[std::size_t(r)].begin && address < moduleRanges[std::size_t(r)].end)
                return true;
        }
    return false;
}

void AllocationCounter::record(std::size_t size, bool isFree)
{
    Stack stack;
    stack.isFree = isFree;
    stack.size = size;
    // backtrace fills at most maximumFrames (40) return addresses, innermost first, the counting
    // code's own frames included.
    stack.numFrames = backtrace(stack.frames.data(), maximumFrames);
    // At -1 every call passes; at 0 or more the call needs a frame inside the module.
    if (numModuleRanges >= 0 && !isFromModule(stack.frames.data(), stack.numFrames))
        return;

    if (isFree)
    {
        frees.fetch_add(1);
    }
    else
    {
        count.fetch_add(1);
        bytes.fetch_add(std::int64_t(size));
    }
    // fetch_add gives each call its own index, so threads fill distinct slots; recorded keeps
    // counting past maximumStacks (4) while only the first four stacks are stored.
    const auto index = recorded.fetch_add(1);
    if (index < maximumStacks)
        stacks[std::size_t(index)] = stack;
}

// Each frame prints its address and, where dladdr finds it, the module path with the frame's
// offset from the module's base in hex and the symbol name: a frame 0x1a30 bytes past its module's
// base prints "+0x1a30".
std::string AllocationCounter::describe() const
{
    std::ostringstream text;
    text << getCount() << " allocations, " << getBytes() << " bytes, " << getFrees() << " frees";
    const auto numStacks = std::min<std::int64_t>(recorded.load(), maximumStacks);
    for (std::int64_t s = 0; s < numStacks; ++s)
    {
        const auto& stack = stacks[std::size_t(s)];
        if (stack.isFree)
            text << "\nfree:";
        else
            text << "\nallocation of " << stack.size << " bytes:";
        for (int f = 0; f < stack.numFrames; ++f)
        {
            Dl_info info{};
            text << "\n    " << stack.frames[std::size_t(f)];
            if (dladdr(stack.frames[std::size_t(f)], &info) == 0)
                continue;
            if (info.dli_fname != nullptr)
                text << " " << info.dli_fname << "+0x" << std::hex
                     << (static_cast<char*>(stack.frames[std::size_t(f)]) - static_cast<char*>(info.dli_fbase))
                     << std::dec;
            if (info.dli_sname != nullptr)
            {
                int status = 0;
                // __cxa_demangle returns a malloc'd string and status 0 on success; otherwise the
                // raw name is printed and the null result is freed, which does nothing.
                char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                text << " " << (status == 0 ? demangled : info.dli_sname);
                std::free(demangled);
            }
        }
    }
    return text.str();
}
} // namespace zolt::testing

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocation functions; it tells a hook about every allocation instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace
{
void onMalloc(const volatile void*, std::size_t size)
{
    zolt::testing::noteAllocation(size);
}

void onFree(const volatile void* block)
{
    zolt::testing::noteFree(block);
}

// The hooks are installed during static initialisation, as this constant's initialiser, so no call
// is needed.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace
#else
// The C library's own allocator under the replaced functions. Every program and module of the process
// calls the definitions below, since the program's symbols come first; operator new calls malloc.
extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size)
{
    zolt::testing::noteAllocation(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    zolt::testing::noteAllocation(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size)
{
    // Counted as one allocation of the new size, whether block is null or not.
    zolt::testing::noteAllocation(size);
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    zolt::testing::noteAllocation(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    zolt::testing::noteAllocation(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    // The alignment must be a power of two and a multiple of the pointer size: with 8-byte
    // pointers, 24 passes the first test but 24 & 23 is 16, so EINVAL is returned and nothing is
    // counted.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    zolt::testing::noteAllocation(size);
    void* block = __libc_memalign(alignment, size);
    // A null block for a size of 0 is a success: null is stored and 0 returned.
    if (block == nullptr && size != 0)
        return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(std::size_t size)
{
    zolt::testing::noteAllocation(size);
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size)
{
    zolt::testing::noteAllocation(size);
    return __libc_pvalloc(size);
}

void free(void* block)
{
    zolt::testing::noteFree(block);
    __libc_free(block);
}
}

// The global operators, in every form, so that what a module's code allocates with new and frees with delete is
// seen as such whatever the C++ library's own operators call.
namespace
{
// A request for 0 bytes allocates 1, so new returns a non-null pointer or throws std::bad_alloc;
// the counted size stays the one asked for.
void* allocateOrThrow(std::size_t size)
{
    zolt::testing::noteAllocation(size);
    if (void* block = __libc_malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    zolt::testing::noteAllocation(size);
    if (void* block = __libc_memalign(static_cast<std::size_t>(alignment), size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void release(void* block) noexcept
{
    zolt::testing::noteFree(block);
    __libc_free(block);
}
} // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    zolt::testing::noteAllocation(size);
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    zolt::testing::noteAllocation(size);
    return __libc_malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    zolt::testing::noteAllocation(size);
    return __libc_memalign(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    zolt::testing::noteAllocation(size);
    return __libc_memalign(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
}
// Each form of delete ignores its size, alignment and nothrow arguments and frees through release,
// so it counts once as a free.
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
#endif
