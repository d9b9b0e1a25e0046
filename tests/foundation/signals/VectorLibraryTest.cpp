#include "foundation/signals/Signal.h"
#include "foundation/signals/VectorLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vlib = zolt::vlib;

TEST(VectorLibrary, LoadingTurnsDenormalModesOnForTheLoadingThread)
{
    // The test runner's main thread loaded the library.
    EXPECT_TRUE(vlib::getFlushToZero());
    EXPECT_TRUE(vlib::getDenormalsAreZero());

    volatile float tiny = 1e-38f;
    volatile float product = tiny * 0.001f; // a denormal result flushes to zero
    EXPECT_EQ(product, 0.0f);

    vlib::setFlushToZero(false);
    EXPECT_FALSE(vlib::getFlushToZero());
    vlib::setFlushToZero(true);
}

TEST(VectorLibrary, StatusTextsAndKinds)
{
    EXPECT_STREQ(vlib::getStatusString(vlib::status::noErr), "ippStsNoErr: No errors");
    EXPECT_STREQ(vlib::getStatusString(vlib::status::sizeErr), "ippStsSizeErr: Incorrect value for data size");
    EXPECT_TRUE(vlib::isError(vlib::status::divByZeroErr));
    EXPECT_FALSE(vlib::isError(vlib::status::divByZero));
    EXPECT_FALSE(vlib::isError(vlib::status::sqrtNegArg));
    EXPECT_STREQ(vlib::getStatusString(-999), "ippStsUnknownErr: Unknown error");
    EXPECT_STREQ(vlib::getStatusString(999), "ippStsUnknownWarning: Unknown warning");
}

TEST(VectorLibrary, AllocationIsAlignedAndCountsTheBytesHeld)
{
    EXPECT_EQ(vlib::malloc(0), nullptr);
    vlib::free(nullptr);

    for (std::size_t bytes : { std::size_t(1), std::size_t(64), std::size_t(65), std::size_t(1000), std::size_t(1025),
                               std::size_t(60000), std::size_t(131328), std::size_t(300000), std::size_t(5) << 20 })
    {
        SCOPED_TRACE(bytes);
        const auto inUse = vlib::getBytesInUse();
        const auto taken = vlib::getSystemAllocationCount();
        auto* block = static_cast<unsigned char*>(vlib::malloc(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        std::memset(block, 0xab, bytes); // the whole block is usable
        EXPECT_EQ(vlib::getBytesInUse() - inUse, std::int64_t(bytes));
        EXPECT_EQ(vlib::getSystemAllocationCount() - taken, 1);
        vlib::free(block);
        EXPECT_EQ(vlib::getBytesInUse(), inUse);
    }
}

// A freed block goes back to the system allocator, so that the memory the process holds follows what its signals
// need now: a burst of large signals leaves nothing behind once they are gone.
TEST(VectorLibrary, FreedBlocksGoBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine and reports none of it";
#endif
    const auto heldBySystem = [] {
        const auto info = mallinfo2();
        return std::int64_t(info.uordblks) + std::int64_t(info.hblkhd);
    };
    const auto before = heldBySystem();
    {
        std::vector<zolt::audio::Signal32> burst;
        for (int i = 0; i < 64; ++i)
            burst.emplace_back(2, 65536 + 16 * i, 0.0f);
        EXPECT_GT(heldBySystem() - before, std::int64_t(64) * 2 * 65536 * 4);
    }
    EXPECT_LT(heldBySystem() - before, std::int64_t(64) << 10);
}

TEST(VectorLibrary, AllocationFromManyThreads)
{
    // Threads allocate, write, check and free blocks of a few classes; no block is ever handed out twice.
    constexpr int numThreads = 8, rounds = 20000;
    std::atomic<int> corrupted { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back([t, &corrupted] {
            std::vector<std::pair<unsigned char*, std::size_t>> held;
            for (int i = 0; i < rounds; ++i)
            {
                const std::size_t bytes = 64u << ((i + t) % 4);
                auto* block = static_cast<unsigned char*>(vlib::malloc(bytes));
                std::memset(block, t + 1, bytes);
                held.emplace_back(block, bytes);
                if (held.size() > 6 || i % 3 == 0)
                {
                    auto [old, size] = held.front();
                    held.erase(held.begin());
                    for (std::size_t k = 0; k < size; ++k)
                        if (old[k] != (unsigned char) (t + 1))
                        {
                            ++corrupted;
                            break;
                        }
                    vlib::free(old);
                }
            }
            for (auto [block, size] : held)
                vlib::free(block);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted.load(), 0);
}

TEST(VectorLibrary, AllocatorServesStandardContainers)
{
    std::vector<double, vlib::Allocator<double>> values(1000, 1.5);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % 64, 0u);
    EXPECT_EQ(values[999], 1.5);
}

// Pages of the block that are present, of `count` pages from the middle of it on.
int presentPages(void* block, std::size_t bytes, int count)
{
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto middle = (reinterpret_cast<std::uintptr_t>(block) + bytes / 2) & ~(pageSize - 1);
    std::vector<unsigned char> present(static_cast<std::size_t>(count));
    if (mincore(reinterpret_cast<void*>(middle), std::size_t(count) * pageSize, present.data()) != 0)
        return -1;
    int n = 0;
    for (const unsigned char page : present)
        n += page & 1;
    return n;
}

// In a prefault scope a fresh block's pages are present before anything touches them; outside it, and once the
// scope (the inner one of two) has ended, they come on first touch. Blocks this large always come fresh from the
// system.
TEST(VectorLibrary, PrefaultScopeMakesFreshBlocksPresentBeforeTheirFirstTouch)
{
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool supported = madvise(probe, 4096, 23 /* MADV_POPULATE_WRITE */) == 0;
    munmap(probe, 4096);
    if (! supported)
        GTEST_SKIP() << "the kernel cannot make pages present ahead of time";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator hands freed memory out again";
#endif

    constexpr std::size_t bytes = std::size_t(40) << 20;
    constexpr int pages = 64;
    const auto allocate = [] {
        void* block = vlib::malloc(bytes);
        EXPECT_NE(block, nullptr);
        return block;
    };

    void* plain = allocate();
    EXPECT_EQ(presentPages(plain, bytes, pages), 0);
    {
        const vlib::ScopedPrefault outer;
        void* prefaulted = nullptr;
        {
            const vlib::ScopedPrefault inner;
            prefaulted = allocate();
        }
        EXPECT_EQ(presentPages(prefaulted, bytes, pages), pages);
        void* outerOnly = allocate();
        EXPECT_EQ(presentPages(outerOnly, bytes, pages), pages);
        vlib::free(outerOnly);
        vlib::free(prefaulted);
    }
    void* after = allocate();
    EXPECT_EQ(presentPages(after, bytes, pages), 0);
    vlib::free(after);
    vlib::free(plain);
}
