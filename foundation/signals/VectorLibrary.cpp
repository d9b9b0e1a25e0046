/*
 * Gives the signal library an aligned allocator with usage counters, optional page prefaulting,
 * denormal control and status texts. malloc puts a header in front of each block that records its
 * size and adds that size to bytesInUse; free reads the header back and subtracts it, so free
 * takes only pointers from this malloc. A thread-local flag, set through ScopedPrefault, decides
 * whether large new blocks are made resident at once. A static object turns flush-to-zero and
 * denormals-are-zero on for the thread that runs static initialisation.
 */
#include "foundation/signals/VectorLibrary.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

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
    // Known codes get fixed texts; any other code falls through and is reported as an error when
    // negative, as a warning otherwise.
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
// Aligned allocation. Every block carries a 64-byte header in front of it that records its size, for the
// count of bytes in use.
namespace
{
// A header of one whole alignment unit keeps raw + headerSize on a 64-byte boundary, since
// posix_memalign aligns raw.
constexpr std::size_t headerSize = alignment;

struct BlockHeader
{
    std::size_t bytes = 0; // usable bytes behind the header
};
static_assert(sizeof(BlockHeader) <= headerSize);

// Relaxed atomics: these are counts only and order no other memory.
std::atomic<std::int64_t> systemAllocations { 0 };
std::atomic<std::int64_t> bytesInUse { 0 };

// Thread-local, so a ScopedPrefault changes only allocations made on its own thread.
thread_local bool prefaulting = false;

// The pages that hold any of [begin, begin + bytes), all mapped, made present and writable (see ScopedPrefault).
void prefault(void* begin, std::size_t bytes) noexcept
{
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounds outward to whole pages: with 4096-byte pages, begin 0x1010 and 0x2000 bytes give
    // first 0x1000 and end 0x4000, three pages.
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes + pageSize - 1) & ~(pageSize - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE); // EINVAL before 5.14: no harm
#else
    (void) begin;
    (void) bytes;
#endif
}
} // namespace

void* malloc(std::size_t bytes) noexcept
{
    // A zero size gives null, as does a size so large that adding the header would overflow.
    if (bytes == 0 || bytes > std::numeric_limits<std::size_t>::max() - headerSize)
        return nullptr;

    void* raw = nullptr;
    if (posix_memalign(&raw, alignment, headerSize + bytes) != 0)
        return nullptr;
    systemAllocations.fetch_add(1, std::memory_order_relaxed);
    // The prefault covers the header as well, and only for blocks of at least prefaultSize.
    if (prefaulting && bytes >= prefaultSize)
        prefault(raw, headerSize + bytes);

    // The header is built in the raw storage here and destroyed in free before the storage goes
    // back.
    auto* header = new (raw) BlockHeader();
    header->bytes = bytes;
    bytesInUse.fetch_add(std::int64_t(bytes), std::memory_order_relaxed);
    return static_cast<char*>(raw) + headerSize;
}

void free(void* block) noexcept
{
    if (block == nullptr)
        return;
    // The header is found by stepping back headerSize bytes, which holds only for blocks from
    // malloc above.
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - headerSize);
    bytesInUse.fetch_sub(std::int64_t(header->bytes), std::memory_order_relaxed);
    header->~BlockHeader();
    std::free(header);
}

// Saving the previous flag lets nested scopes restore the outer setting as they end in reverse
// order.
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
    // A read-modify-write of the calling thread's MXCSR; other threads keep their own settings.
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
    // Without MXCSR the setters do nothing and both getters report false.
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
};
// Constructed during static initialisation, so only the thread running it gets the flags.
const StartUp startUp;
} // namespace

} // namespace zolt::vlib
