#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// The small vector library under the signal code: status codes and their texts, 64-byte-aligned
// allocation, and the processor's denormal modes. The real FFT lives in
// VectorLibraryFFT.h; other parts of the library add their own VectorLibrary*.h files.
namespace zolt::vlib
{

// Status of a library operation: 0 is success, a negative value an error, a positive one a warning.
using Status = int;

namespace status
{
constexpr Status noErr = 0;

// Errors.
constexpr Status nullPtrErr = -1;
constexpr Status sizeErr = -2;
constexpr Status divByZeroErr = -3;
constexpr Status thresholdErr = -4;
constexpr Status relFreqErr = -5;
constexpr Status phaseErr = -6;
constexpr Status sampleFactorErr = -7;
constexpr Status samplePhaseErr = -8;
constexpr Status memAllocErr = -9;
constexpr Status fftNotReadyErr = -10;

// Warnings.
constexpr Status divByZero = 1;
constexpr Status sqrtNegArg = 2;
} // namespace status

inline bool isError(Status s) noexcept { return s < 0; }

// The text of a status, in the form "<name>: <description>"; unknown codes give a generic text.
const char* getStatusString(Status s) noexcept;

// Memory aligned to `alignment` bytes, not initialised; nullptr for 0 bytes or when memory runs out. Every
// block comes from the system allocator and goes back to it when freed: the audio thread takes none (what it
// writes is made when it is prepared), so nothing is gained by keeping freed blocks, and a process that keeps
// none holds what its signals need now rather than the most they ever needed. Safe from any thread.
constexpr std::size_t alignment = 64;

void* malloc(std::size_t bytes) noexcept;
void free(void* block) noexcept;

// A standard allocator over malloc and free above, for containers and shared pointers whose memory should be
// aligned and counted as the signals' is (allocate throws std::bad_alloc when memory runs out).
template <typename T>
struct Allocator
{
    using value_type = T;

    Allocator() noexcept = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count == 0)
            return nullptr;
        if (void* block = vlib::malloc(count * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t) noexcept { vlib::free(block); }

    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const Allocator<U>&) const noexcept { return false; }
};

// While an object of this class lives on a thread, the blocks of at least prefaultSize bytes that the thread
// takes from the system have their pages made present at once: one call into the kernel for the whole block
// instead of a page fault on the first touch of each page, which costs far more on virtual machines. Where
// the kernel cannot (before Linux 5.14), the pages come on first touch as usual. For preparation: never on
// the audio thread. Scopes nest; a scope made with `enabled` false turns it off for its lifetime.
constexpr std::size_t prefaultSize = std::size_t(32) << 10;

class ScopedPrefault
{
public:
    explicit ScopedPrefault(bool enabled = true) noexcept;
    ~ScopedPrefault();
    ScopedPrefault(const ScopedPrefault&) = delete;
    ScopedPrefault& operator=(const ScopedPrefault&) = delete;

private:
    bool previous;
};

// Whether a ScopedPrefault is in effect on the calling thread.
bool isPrefaulting() noexcept;

// How many blocks were taken so far (for measurements).
std::int64_t getSystemAllocationCount() noexcept;

// The bytes of the blocks handed out and not yet freed (for measurements).
std::int64_t getBytesInUse() noexcept;

// Flush-to-zero and denormals-are-zero: per-thread modes of the processor's floating-point unit.
void setFlushToZero(bool enabled) noexcept;
void setDenormalsAreZero(bool enabled) noexcept;
bool getFlushToZero() noexcept;
bool getDenormalsAreZero() noexcept;

// The calling thread's two modes, for a helper thread that must compute as its caller would: taken where
// the helper is started, applied first thing on the helper.
struct DenormalModes
{
    bool flushToZero = getFlushToZero();
    bool denormalsAreZero = getDenormalsAreZero();

    void apply() const noexcept
    {
        setFlushToZero(flushToZero);
        setDenormalsAreZero(denormalsAreZero);
    }
};

} // namespace zolt::vlib
