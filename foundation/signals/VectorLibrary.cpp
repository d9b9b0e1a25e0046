#include "foundation/signals/VectorLibrary.h"

#include <atomic>
#include <new>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define ZOLT_VLIB_HAS_MXCSR 1
#endif

namespace zolt::vlib
{

const char* getStatusString(Status s) noexcept
{
    switch (s)
    {
        case status::noErr: return "ippStsNoErr: No errors";
        case status::nullPtrErr: return "ippStsNullPtrErr: Null pointer error";
        case status::sizeErr: return "ippStsSizeErr: Incorrect value for data size";
        case status::divByZeroErr: return "ippStsDivByZeroErr: An attempt to divide by zero";
        case status::thresholdErr: return "ippStsThresholdErr: Invalid threshold bounds";
        case status::relFreqErr: return "ippStsRelFreqErr: Relative frequency outside [0, 0.5)";
        case status::phaseErr: return "ippStsPhaseErr: Phase outside [0, 2*pi)";
        case status::sampleFactorErr: return "ippStsSampleFactorErr: Sampling factor below 1";
        case status::samplePhaseErr: return "ippStsSamplePhaseErr: Sampling phase outside [0, factor)";
        case status::memAllocErr: return "ippStsMemAllocErr: Not enough memory";
        case status::fftNotReadyErr: return "ippStsFftNotReadyErr: Transform not planned";
        case status::divByZero: return "ippStsDivByZero: Zero divisor, the quotient is infinite or not a number";
        case status::sqrtNegArg: return "ippStsSqrtNegArg: Negative argument, the square root is not a number";
        default: break;
    }
    return s < 0 ? "ippStsUnknownErr: Unknown error" : "ippStsUnknownWarning: Unknown warning";
}

//==================================================================================================
// Aligned allocation with per-size-class free lists.
//
// Every block carries a 64-byte header in front of it that records its size class. Freed blocks of a
// pooled class go onto a lock-free stack for that class and are never returned to the system, so the
// memory held is the peak use per class. The stack head packs a 48-bit pointer with a 16-bit tag
// that changes on every push and pop, which guards the compare-and-swap against reuse of a block
// between a reader's load and its swap (ABA).
namespace
{
constexpr std::size_t headerSize = alignment;
static_assert(headerSize % alignment == 0);

struct BlockHeader
{
    std::atomic<BlockHeader*> next { nullptr };
    std::uint32_t sizeClass = 0;
    std::size_t bytes = 0; // usable bytes behind the header
};
static_assert(sizeof(BlockHeader) <= headerSize);

// Classes: 64-byte steps up to 1 KiB, then sixteen classes per doubling up to maximumPooledSize. A block
// holds at most a sixteenth more than asked for: spectra of 2^k + 1 bins and rows padded to 64 bytes land
// just above a doubling, where coarser classes would hold up to a quarter more.
constexpr std::size_t smallStep = 64;
constexpr std::size_t smallLimit = 1024;
constexpr int numSmallClasses = int(smallLimit / smallStep); // 64 ... 1024
constexpr int classesPerDoubling = 16;
constexpr int numLargeClasses = (22 - 10) * classesPerDoubling; // 1 KiB ... 4 MiB
constexpr int numClasses = numSmallClasses + numLargeClasses;
constexpr std::uint32_t unpooled = 0xffffffffu;
static_assert(maximumPooledSize == (std::size_t(1) << 22));

int floorLog2(std::size_t x) noexcept { return 63 - __builtin_clzll((unsigned long long) x); }

// The class of a request of `bytes` (1 or more), or -1 when it is too large to pool.
int sizeClassOf(std::size_t bytes) noexcept
{
    if (bytes <= smallLimit)
        return int((bytes + smallStep - 1) / smallStep) - 1;
    if (bytes > maximumPooledSize)
        return -1;
    const int e = floorLog2(bytes - 1);                                      // 2^e < bytes <= 2^(e+1)
    const std::size_t step = (std::size_t(1) << e) / classesPerDoubling;     // a sixteenth of 2^e
    const int k = int((bytes - (std::size_t(1) << e) + step - 1) / step);    // 1 ... 16
    return numSmallClasses + (e - 10) * classesPerDoubling + (k - 1);
}

std::size_t sizeOfClass(int c) noexcept
{
    if (c < numSmallClasses)
        return std::size_t(c + 1) * smallStep;
    const int i = c - numSmallClasses;
    const int e = 10 + i / classesPerDoubling;
    return (std::size_t(1) << e) + std::size_t(i % classesPerDoubling + 1) * ((std::size_t(1) << e) / classesPerDoubling);
}

constexpr std::uint64_t pointerMask = (std::uint64_t(1) << 48) - 1;

std::atomic<std::uint64_t> freeLists[numClasses] {};
std::atomic<std::int64_t> systemAllocations { 0 };
std::atomic<std::int64_t> bytesInUse { 0 };

BlockHeader* pop(std::atomic<std::uint64_t>& head) noexcept
{
    std::uint64_t old = head.load(std::memory_order_acquire);
    for (;;)
    {
        auto* block = reinterpret_cast<BlockHeader*>(old & pointerMask);
        if (block == nullptr)
            return nullptr;
        const auto next = reinterpret_cast<std::uint64_t>(block->next.load(std::memory_order_relaxed));
        const std::uint64_t tag = (old >> 48) + 1;
        if (head.compare_exchange_weak(old, next | (tag << 48), std::memory_order_acquire,
                                       std::memory_order_acquire))
            return block;
    }
}

void push(std::atomic<std::uint64_t>& head, BlockHeader* block) noexcept
{
    std::uint64_t old = head.load(std::memory_order_relaxed);
    for (;;)
    {
        block->next.store(reinterpret_cast<BlockHeader*>(old & pointerMask), std::memory_order_relaxed);
        const std::uint64_t tag = (old >> 48) + 1;
        if (head.compare_exchange_weak(old, reinterpret_cast<std::uint64_t>(block) | (tag << 48),
                                       std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

thread_local bool prefaulting = false;

// The pages that hold any of [begin, begin + bytes), all mapped, made present and writable (see ScopedPrefault).
void prefault(void* begin, std::size_t bytes) noexcept
{
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes + pageSize - 1) & ~(pageSize - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE); // EINVAL before 5.14: no harm
#else
    (void) begin;
    (void) bytes;
#endif
}

void* allocateFromSystem(std::size_t bytes, std::uint32_t sizeClass) noexcept
{
    void* raw = nullptr;
    if (posix_memalign(&raw, alignment, headerSize + bytes) != 0)
        return nullptr;
    systemAllocations.fetch_add(1, std::memory_order_relaxed);
    if (prefaulting && bytes >= prefaultSize)
        prefault(raw, headerSize + bytes);

    auto* header = new (raw) BlockHeader();
    // A block whose address does not fit the packed stack head is never pooled.
    header->sizeClass = (reinterpret_cast<std::uint64_t>(raw) & ~pointerMask) == 0 ? sizeClass : unpooled;
    header->bytes = bytes;
    bytesInUse.fetch_add(std::int64_t(bytes), std::memory_order_relaxed);
    return static_cast<char*>(raw) + headerSize;
}
} // namespace

// Under AddressSanitizer every block goes to the system, so that use after free is caught and
// pooled blocks are not reported as leaks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooling = false;
#else
constexpr bool pooling = true;
#endif

void* malloc(std::size_t bytes) noexcept
{
    if (bytes == 0)
        return nullptr;

    const int c = pooling ? sizeClassOf(bytes) : -1;
    if (c < 0)
        return allocateFromSystem(bytes, unpooled);

    if (BlockHeader* block = pop(freeLists[c]))
    {
        bytesInUse.fetch_add(std::int64_t(block->bytes), std::memory_order_relaxed);
        return reinterpret_cast<char*>(block) + headerSize;
    }
    return allocateFromSystem(sizeOfClass(c), std::uint32_t(c));
}

void free(void* block) noexcept
{
    if (block == nullptr)
        return;
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - headerSize);
    bytesInUse.fetch_sub(std::int64_t(header->bytes), std::memory_order_relaxed);
    if (header->sizeClass == unpooled)
    {
        header->~BlockHeader();
        std::free(header);
        return;
    }
    push(freeLists[header->sizeClass], header);
}

ScopedPrefault::ScopedPrefault(bool enabled) noexcept : previous(prefaulting)
{
    prefaulting = enabled;
}

ScopedPrefault::~ScopedPrefault()
{
    prefaulting = previous;
}

bool isPrefaulting() noexcept { return prefaulting; }

std::int64_t getSystemAllocationCount() noexcept { return systemAllocations.load(std::memory_order_relaxed); }

std::int64_t getBytesInUse() noexcept { return bytesInUse.load(std::memory_order_relaxed); }

//==================================================================================================
// Denormal control through the MXCSR register (SSE): bit 15 flush-to-zero, bit 6 denormals-are-zero.
namespace
{
#if ZOLT_VLIB_HAS_MXCSR
constexpr unsigned flushToZeroBit = 0x8000;
constexpr unsigned denormalsAreZeroBit = 0x0040;

void setMxcsrBit(unsigned bit, bool enabled) noexcept
{
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(enabled ? (csr | bit) : (csr & ~bit));
}

bool getMxcsrBit(unsigned bit) noexcept { return (_mm_getcsr() & bit) != 0; }
#endif
} // namespace

void setFlushToZero(bool enabled) noexcept
{
#if ZOLT_VLIB_HAS_MXCSR
    setMxcsrBit(flushToZeroBit, enabled);
#else
    (void) enabled;
#endif
}

void setDenormalsAreZero(bool enabled) noexcept
{
#if ZOLT_VLIB_HAS_MXCSR
    setMxcsrBit(denormalsAreZeroBit, enabled);
#else
    (void) enabled;
#endif
}

bool getFlushToZero() noexcept
{
#if ZOLT_VLIB_HAS_MXCSR
    return getMxcsrBit(flushToZeroBit);
#else
    return false;
#endif
}

bool getDenormalsAreZero() noexcept
{
#if ZOLT_VLIB_HAS_MXCSR
    return getMxcsrBit(denormalsAreZeroBit);
#else
    return false;
#endif
}

//==================================================================================================
// Library start-up: the loading thread runs with flush-to-zero and denormals-are-zero on. Every part of
// the signal library calls into this file (allocation, status texts), and the link options of
// zolt_signals name the anchor below as well, so the static-library linker always keeps it.
extern "C" const int zolt_signals_start_up_anchor = 0;

namespace
{
struct StartUp
{
    StartUp() noexcept
    {
        setFlushToZero(true);
        setDenormalsAreZero(true);
    }

    // Constructed before any cache of the library that holds blocks, so destroyed after them: the pools
    // go back to the system when the library (the plug-in's module) is unloaded.
    ~StartUp()
    {
        for (auto& list : freeLists)
            while (BlockHeader* block = pop(list))
            {
                block->~BlockHeader();
                std::free(block);
            }
    }
};
const StartUp startUp;
} // namespace

} // namespace zolt::vlib
