/*
 * Hands references from a caller that must not block to a background thread that drops them,
 * through a process-wide Releaser built on first use behind DeferredRelease's static functions.
 * The Releaser has 512 slots, each with an atomic state. release claims an empty slot, moves the
 * reference in and marks it full. releaseNow claims full slots, drops their references and marks
 * them empty again; it runs every 50 ms on the thread that prepare starts, or on any caller. If no
 * slot is free, release leaves the reference with its by-value parameter, which drops it on
 * return.
 */
#include "foundation/DeferredRelease.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zolt
{
namespace
{
// Far more than an owner lets go of between two rounds of the release thread: a program change retires a few
// objects per plug-in instance.
constexpr std::size_t numSlots = 512;
constexpr auto releaseInterval = std::chrono::milliseconds(50);

class Releaser
{
public:
    ~Releaser()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        // After the join, no other thread drains the slots, so whatever is still full is dropped
        // here.
        releaseNow();
    }

    void prepare()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable() && !stopping)
            thread = std::thread([this] { run(); });
    }

    void release(std::shared_ptr<const void>& object) noexcept
    {
        if (object == nullptr)
            return;
        // Each caller starts its search at a different slot. For example, start 513 begins at slot
        // 1 and wraps past 511 to 0.
        const std::size_t start = nextSlot.fetch_add(1, std::memory_order_relaxed);
        for (std::size_t i = 0; i < numSlots; ++i)
        {
            Slot& slot = slots[(start + i) % numSlots];
            int expected = empty;
            // The filling state keeps releaseNow away while the object moves in, because
            // releaseNow only claims full slots.
            if (slot.state.compare_exchange_strong(expected, filling, std::memory_order_acquire))
            {
                slot.object = std::move(object);
                pending.fetch_add(1, std::memory_order_relaxed);
                // This release store publishes the moved reference to the acquiring
                // compare-exchange in releaseNow.
                slot.state.store(full, std::memory_order_release);
                return;
            }
        }
    }

    void releaseNow()
    {
        for (Slot& slot : slots)
        {
            int expected = full;
            if (slot.state.compare_exchange_strong(expected, draining, std::memory_order_acquire))
            {
                slot.object.reset();
                pending.fetch_sub(1, std::memory_order_relaxed);
                slot.state.store(empty, std::memory_order_release);
            }
            else
            {
                // Being dropped by the other thread that releases: done once it is empty again.
                while (slot.state.load(std::memory_order_acquire) == draining)
                    std::this_thread::yield();
            }
        }
    }

    int getNumPending() const noexcept { return pending.load(std::memory_order_relaxed); }

private:
    enum : int
    {
        empty,
        filling,
        full,
        draining
    };

    struct Slot
    {
        std::atomic<int> state{ empty };
        std::shared_ptr<const void> object;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping)
        {
            // A timed round rather than a wake-up: the audio thread must not touch the lock.
            wake.wait_for(lock, releaseInterval, [this] { return stopping; });
            // The lock is released for the pass so that prepare and the destructor are not held up
            // by it.
            lock.unlock();
            releaseNow();
            lock.lock();
        }
    }

    std::array<Slot, numSlots> slots;
    std::atomic<std::size_t> nextSlot{ 0 };
    std::atomic<int> pending{ 0 };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

Releaser& releaser()
{
    static Releaser instance;
    return instance;
}
} // namespace

void DeferredRelease::prepare()
{
    releaser().prepare();
}

void DeferredRelease::release(std::shared_ptr<const void> object) noexcept
{
    releaser().release(object);
}

void DeferredRelease::releaseNow()
{
    releaser().releaseNow();
}

int DeferredRelease::getNumPending() noexcept
{
    return releaser().getNumPending();
}
} // namespace zolt
