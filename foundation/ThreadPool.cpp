#include "foundation/ThreadPool.h"

namespace zolt
{
ThreadPool::ThreadPool(int numThreads)
{
    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back([this] { runWorker(); });
}

ThreadPool::~ThreadPool()
{
    stop();
}

void ThreadPool::runWorker()
{
    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (stopping)
                return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task(); // a packaged task: it keeps its own exception
    }
}

void ThreadPool::stop()
{
    stopping = true;
    std::unique_lock<std::mutex> lock(mutex);
    condition.notify_all();

    // Join outside the lock, so that workers can still take it on their way out.
    while (!threads.empty())
    {
        lock.unlock();
        if (threads.back().joinable())
            threads.back().join();
        lock.lock();
        threads.pop_back();
    }
}
} // namespace zolt
