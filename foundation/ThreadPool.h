#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace zolt
{
// A fixed set of worker threads that run tasks in the order they were added and hand each result back
// through a future. Workers run tasks without holding the lock, so add never waits for a task.
class ThreadPool
{
public:
    // Starts numThreads workers; none when numThreads <= 0 (tasks then never run).
    explicit ThreadPool(int numThreads);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Stops, then discards the tasks still queued: their futures report a broken promise.
    virtual ~ThreadPool();

    // Queues callable; an exception it throws is delivered through the future. A task added after
    // stop never runs.
    template <typename Callable>
    auto add(Callable&& callable) -> std::future<std::invoke_result_t<std::decay_t<Callable>>>
    {
        using Result = std::invoke_result_t<std::decay_t<Callable>>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<Callable>(callable));
        auto future = task->get_future();
        {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.emplace_back([task] { (*task)(); });
        }
        condition.notify_one();
        return future;
    }

    // Makes every worker leave after its current task and joins them, the last started first. Tasks
    // still queued stay unrun.
    void stop();

private:
    void runWorker();

    std::vector<std::thread> threads;
    std::list<std::function<void()>> tasks;
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<bool> stopping { false };
};
} // namespace zolt
