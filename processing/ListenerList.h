#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zolt::audio
{
// What the listener lists share: the walks in progress on the calling thread, so that a list never waits
// for a walk of its own thread (a listener that removes itself, or another, from inside a callback).
class ListenerWalks
{
public:
    // Counts a walk in a list's walker counter, and marks it as one of the calling thread, for its lifetime.
    // No allocation, no lock.
    class Scope
    {
    public:
        explicit Scope(std::atomic<int>& walkerCount);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class ListenerWalks;

        std::atomic<int>& walkers;
        const Scope* outer;
    };

    // The calling thread's walks counted in this counter.
    static int countOnThisThread(const std::atomic<int>& walkerCount);
};

// A list of non-owning listener pointers that any thread may walk while the message thread adds and
// removes entries. A walk takes no lock and allocates nothing; once remove has returned, no walk on any
// other thread calls the removed listener again, so it may be destroyed at once. Listeners are called in
// registration order; a listener added during a walk may be missed by that walk, and one removed during
// a walk is not called by it after the removal.
template <typename Listener>
class ListenerList
{
public:
    ListenerList() : blocks(1), current(nullptr)
    {
        blocks.front() = std::make_unique<Block>(initialCapacity);
        current.store(blocks.front().get());
    }

    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // Appends the listener (a listener added twice is called twice).
    void add(Listener* listener)
    {
        const std::lock_guard<std::mutex> lock(writeLock);
        auto* block = current.load();
        const auto count = block->count.load();

        if (count < block->capacity)
        {
            block->slots[count].store(listener);
            block->count.store(count + 1);
            numRegistered.store(numRegistered.load() + 1);
            return;
        }

        // A full block is copied without its removed entries into a new one; walks that still hold the
        // old block keep reading it, so it is freed only by a removal that knows them all finished.
        std::vector<Listener*> live;
        for (std::size_t i = 0; i < count; ++i)
            if (auto* entry = block->slots[i].load())
                live.push_back(entry);
        live.push_back(listener);

        auto replacement = std::make_unique<Block>(std::max(initialCapacity, live.size() * 2));
        for (std::size_t i = 0; i < live.size(); ++i)
            replacement->slots[i].store(live[i]);
        replacement->count.store(live.size());

        current.store(replacement.get());
        blocks.push_back(std::move(replacement));
        numRegistered.store(live.size());
    }

    // Removes every registration of the listener, then waits until the walks that other threads had begun
    // are over.
    void remove(Listener* listener)
    {
        const std::lock_guard<std::mutex> lock(writeLock);
        for (const auto& block : blocks)
        {
            const auto count = block->count.load();
            for (std::size_t i = 0; i < count; ++i)
                if (block->slots[i].load() == listener)
                {
                    block->slots[i].store(nullptr);
                    if (block.get() == current.load())
                        numRegistered.store(numRegistered.load() - 1);
                }
        }

        // The slots are cleared before a counter is read, and a walker counts itself before it reads a slot
        // (all sequentially consistent): a walk that a wait below does not see cannot see the listener.
        // New walks count themselves in the counter of the current epoch, so neither wait can be drawn out
        // by walks that start after it: first the walks of the previous epoch end, then, after the switch,
        // those of this one.
        const unsigned int epoch = currentEpoch.load();
        waitForWalks(walkers[(epoch + 1) % 2]);
        currentEpoch.store(epoch + 1);
        waitForWalks(walkers[epoch % 2]);

        // Walks that start from now on read the current block; older ones can go when none of this thread's
        // walks still holds one.
        if (blocks.size() > 1 && ListenerWalks::countOnThisThread(walkers[0]) == 0
            && ListenerWalks::countOnThisThread(walkers[1]) == 0)
        {
            auto kept = std::move(blocks.back());
            blocks.clear();
            blocks.push_back(std::move(kept));
        }
    }

    // Calls f(listener) for every listener, in registration order.
    template <typename Function>
    void call(Function&& f) const
    {
        // Most lists are empty (an engine inside another processor): such a walk costs one load.
        if (numRegistered.load() == 0)
            return;
        const ListenerWalks::Scope scope(walkers[currentEpoch.load() % 2]);
        const auto* block = current.load();
        const auto count = block->count.load();
        for (std::size_t i = 0; i < count; ++i)
            if (auto* listener = block->slots[i].load())
                f(*listener);
    }

    // The registered listeners in order; message thread.
    std::vector<Listener*> getListeners() const
    {
        std::vector<Listener*> result;
        call([&result](Listener& listener) { result.push_back(&listener); });
        return result;
    }

    bool isEmpty() const { return getListeners().empty(); }

private:
    static constexpr std::size_t initialCapacity = 16;

    struct Block
    {
        explicit Block(std::size_t size) : capacity(size), slots(new std::atomic<Listener*>[size]) {}

        const std::size_t capacity;
        std::unique_ptr<std::atomic<Listener*>[]> slots;
        std::atomic<std::size_t> count{ 0 };
    };

    // The current block last; earlier ones only until no walk can hold them.
    std::vector<std::unique_ptr<Block>> blocks;
    std::atomic<Block*> current;
    // The registrations in the current block; written under the write lock.
    std::atomic<std::size_t> numRegistered{ 0 };
    // Walks in progress, counted by the epoch they started in; every removal starts a new epoch.
    mutable std::atomic<int> walkers[2] = { 0, 0 };
    std::atomic<unsigned int> currentEpoch{ 0 };
    std::mutex writeLock;

    // Until the counter holds only the calling thread's own walks.
    static void waitForWalks(const std::atomic<int>& counter)
    {
        const int own = ListenerWalks::countOnThisThread(counter);
        while (counter.load() > own)
            std::this_thread::yield();
    }
};
} // namespace zolt::audio
