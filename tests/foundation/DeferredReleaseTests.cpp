/*
 * Tests deferred release of shared pointers. release hands a reference to a release thread, which
 * drops it there; releaseNow drops what still waits on the calling thread; getNumPending counts
 * what is queued. Tracked records which thread destroyed it, and an allocation counter checks that
 * handing a reference over makes no heap call.
 */
#include "foundation/DeferredRelease.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Tells where and whether it was destroyed.
struct Tracked
{
    // Holds references to the caller's counter and thread id, so the caller must keep both alive
    // until the object is destroyed.
    explicit Tracked(std::atomic<int>& count, std::thread::id& where) : destroyed(count), destroyedOn(where) {}
    ~Tracked()
    {
        destroyedOn = std::this_thread::get_id();
        ++destroyed;
    }
    std::atomic<int>& destroyed;
    std::thread::id& destroyedOn;
    // The vector gives the destructor heap memory to free.
    std::vector<float> memory = std::vector<float>(1000);
};

// Not a timing: the limit only keeps a broken release thread from hanging the test.
bool waitFor(const std::function<bool()>& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(DeferredRelease, TheLastReferenceIsDroppedOnTheReleaseThreadWithoutAHeapCallOnTheReleasingOne)
{
    zolt::DeferredRelease::prepare();
    std::atomic<int> destroyed{ 0 };
    std::vector<std::thread::id> places(100);
    std::vector<std::shared_ptr<Tracked>> objects;
    for (auto& place : places)
        objects.push_back(std::make_shared<Tracked>(destroyed, place));

    zolt::testing::AllocationCounter heap;
    {
        const zolt::testing::AllocationCounter::Scope counting(heap);
        for (auto& object : objects)
            zolt::DeferredRelease::release(std::move(object));
    }
    // 100 releases made no heap call on this thread, although each dropped the last reference to
    // an object owning heap memory.
    EXPECT_EQ(heap.getHeapCalls(), 0) << heap.describe();

    ASSERT_TRUE(waitFor([&] { return destroyed == 100 && zolt::DeferredRelease::getNumPending() == 0; }));
    for (const auto& place : places)
        EXPECT_NE(place, std::this_thread::get_id());
}

TEST(DeferredRelease, AReferenceOthersStillHoldKeepsItsObject)
{
    zolt::DeferredRelease::prepare();
    std::atomic<int> destroyed{ 0 };
    std::thread::id place;
    auto object = std::make_shared<Tracked>(destroyed, place);
    std::shared_ptr<Tracked> released = object;
    zolt::DeferredRelease::release(std::move(released));
    // releaseNow drops only the released copy; object still holds a reference, so nothing is
    // destroyed until object.reset.
    zolt::DeferredRelease::releaseNow();
    EXPECT_EQ(destroyed, 0);
    object.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(DeferredRelease, ReleaseNowDropsWhatWaitsOnTheCallingThread)
{
    std::atomic<int> destroyed{ 0 };
    std::thread::id place;
    zolt::DeferredRelease::release(std::make_shared<Tracked>(destroyed, place));
    zolt::DeferredRelease::releaseNow();
    // The release thread may be quicker; either way the object is gone once releaseNow returns.
    EXPECT_EQ(destroyed, 1);
}
} // namespace
