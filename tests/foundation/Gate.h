#pragma once

#include <condition_variable>
#include <mutex>

namespace zolt::testing
{
// A one-way gate between threads: wait blocks until open has been called.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        isOpen = true;
        condition.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return isOpen; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool isOpen = false;
};
} // namespace zolt::testing
