/*
 * Tests a worker pool whose add returns a future typed by the task's result. Gates hold a worker
 * inside a task until the test releases it, so what is queued at each check is known.
 */
#include "foundation/ThreadPool.h"

#include "foundation/Gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{
using zolt::ThreadPool;
using zolt::testing::Gate;

// A zero timeout polls without blocking: ready means the task has already stored its result or
// exception.
bool isReady(const std::future<void>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(ThreadPool, RunsTasksInTheOrderTheyWereAdded)
{
    ThreadPool pool(1);
    Gate started, release;
    std::string order;

    // The only worker is held here, so the next two tasks can only queue; waiting on started
    // ensures this task runs before they are added.
    auto blocker = pool.add([&] {
        started.open();
        release.wait();
        return 0;
    });
    started.wait();
    auto first = pool.add([&] {
        order += "a";
        return 1;
    });
    auto second = pool.add([&] {
        order += "b";
        return std::string("two");
    });
    release.open();

    EXPECT_EQ(second.get(), "two");
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(blocker.get(), 0);
    EXPECT_EQ(order, "ab");
}

TEST(ThreadPool, AThrowingTaskReportsThroughItsFutureAndTheWorkerGoesOn)
{
    ThreadPool pool(2);
    auto failing = pool.add([]() -> int { throw std::runtime_error("task failed"); });
    auto next = pool.add([] { return 42; });

    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(next.get(), 42);
}

TEST(ThreadPool, TasksOfAPoolWithoutThreadsNeverRunAndReportABrokenPromise)
{
    bool ran = false;
    std::future<void> result;
    {
        // No thread runs the task; destroying the pool at the closing brace drops its promise, so
        // get throws broken_promise rather than waiting forever.
        ThreadPool pool(0);
        result = pool.add([&] { ran = true; });
        EXPECT_FALSE(isReady(result));
    }

    try
    {
        result.get();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::future_error& error)
    {
        EXPECT_EQ(error.code(), std::future_errc::broken_promise);
    }
    EXPECT_FALSE(ran);
}

TEST(ThreadPool, StopWaitsForTheRunningTaskAndLaterTasksNeverRun)
{
    ThreadPool pool(1);
    Gate started, release;
    auto running = pool.add([&] {
        started.open();
        release.wait();
    });
    started.wait();

    // stop waits for the running task, which waits on release, so the release must come from
    // another thread or stop would not return.
    std::thread opener([&] { release.open(); });
    pool.stop();
    opener.join();
    EXPECT_TRUE(isReady(running)); // joined, so the task had finished

    auto late = pool.add([] {});
    EXPECT_FALSE(isReady(late));
    pool.stop(); // a second stop is harmless
}
} // namespace
