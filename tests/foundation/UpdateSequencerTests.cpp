#include "foundation/UpdateSequencer.h"

#include "foundation/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using zolt::testing::Gate;
using Sequencer = zolt::UpdateSequencer<std::shared_ptr<int>>;

// A job that announces it has started and then waits to be released, holding the worker.
struct BlockingJob
{
    std::shared_ptr<int> operator()()
    {
        started->open();
        release->wait();
        return std::make_shared<int>(value);
    }

    std::shared_ptr<Gate> started = std::make_shared<Gate>();
    std::shared_ptr<Gate> release = std::make_shared<Gate>();
    int value = 0;
};

BlockingJob blockingJob(int value)
{
    BlockingJob job;
    job.value = value;
    return job;
}

std::function<std::shared_ptr<int>()> countingJob(int value, std::atomic<int>& runs)
{
    return [value, &runs] {
        ++runs;
        return std::make_shared<int>(value);
    };
}

TEST(UpdateSequencer, ANewJobReplacesOneNotYetStarted)
{
    Sequencer sequencer;
    auto busy = blockingJob(1);
    sequencer.add(busy);
    busy.started->wait();
    EXPECT_FALSE(sequencer.isUpdatePending()); // taken and running

    std::atomic<int> runsOfA { 0 }, runsOfB { 0 };
    sequencer.add(countingJob(2, runsOfA));
    EXPECT_TRUE(sequencer.isUpdatePending());
    sequencer.add(countingJob(3, runsOfB));
    busy.release->open();
    sequencer.stop(); // runs the pending job first

    EXPECT_EQ(runsOfA, 0);
    EXPECT_EQ(runsOfB, 1);
    EXPECT_FALSE(sequencer.isUpdatePending());
    std::shared_ptr<int> result;
    ASSERT_TRUE(sequencer.takeResult(result));
    EXPECT_EQ(*result, 3); // the busy job's result was replaced before anyone took it
}

// Busy covers the whole job, waiting and running: once it ends the result is there to take.
TEST(UpdateSequencer, IsBusyUntilTheResultIsThere)
{
    Sequencer sequencer;
    EXPECT_FALSE(sequencer.isBusy());
    auto job = blockingJob(4);
    sequencer.add(job);
    EXPECT_TRUE(sequencer.isBusy());
    job.started->wait();
    EXPECT_TRUE(sequencer.isBusy()); // running, no longer pending
    EXPECT_FALSE(sequencer.isUpdatePending());

    job.release->open();
    while (sequencer.isBusy())
        std::this_thread::yield();
    std::shared_ptr<int> result;
    ASSERT_TRUE(sequencer.takeResult(result));
    EXPECT_EQ(*result, 4);
}

TEST(UpdateSequencer, TakeResultDeliversTheNewestFinishedResultOnce)
{
    Sequencer sequencer;
    auto untouched = std::make_shared<int>(-1);
    auto out = untouched;
    EXPECT_FALSE(sequencer.takeResult(out));
    EXPECT_EQ(out, untouched);

    // Two jobs finish while a third holds the worker: only the second result is there to take.
    auto first = blockingJob(1);
    auto second = blockingJob(2);
    auto third = blockingJob(3);
    sequencer.add(first);
    first.started->wait();
    sequencer.add(second);
    first.release->open();
    second.started->wait();
    sequencer.add(third);
    second.release->open();
    third.started->wait();

    ASSERT_TRUE(sequencer.takeResult(out));
    EXPECT_EQ(*out, 2);
    EXPECT_FALSE(sequencer.takeResult(out));
    EXPECT_EQ(*out, 2);
    third.release->open();
}

TEST(UpdateSequencer, AThrowingJobDeliversNothingAndTheWorkerGoesOn)
{
    Sequencer sequencer;
    auto first = blockingJob(1);
    sequencer.add(first);
    first.started->wait();

    Gate thrown;
    sequencer.add([&thrown]() -> std::shared_ptr<int> {
        thrown.open();
        throw std::runtime_error("rebuild failed");
    });
    first.release->open();
    thrown.wait();

    auto next = blockingJob(5);
    sequencer.add(next);
    next.started->wait(); // the worker survived the exception

    std::shared_ptr<int> out;
    ASSERT_TRUE(sequencer.takeResult(out));
    EXPECT_EQ(*out, 1); // the failed job left the earlier result in place

    next.release->open();
    sequencer.stop();
    ASSERT_TRUE(sequencer.takeResult(out));
    EXPECT_EQ(*out, 5);
}

TEST(UpdateSequencer, StopWaitsForTheRunningJobSoItsInputsCanBeDestroyed)
{
    auto input = std::make_unique<int>(7);
    std::atomic<int> readValue { 0 };
    Gate started, release;

    Sequencer sequencer;
    sequencer.add([&] {
        started.open();
        release.wait();
        readValue = *input;
        return std::shared_ptr<int>();
    });
    started.wait();

    std::thread opener([&] { release.open(); });
    sequencer.stop();
    opener.join();
    input.reset(); // safe: the job has finished
    EXPECT_EQ(readValue, 7);

    std::atomic<int> runs { 0 };
    sequencer.add(countingJob(1, runs));
    sequencer.stop();
    EXPECT_EQ(runs, 0); // nothing runs after stop
}

TEST(UpdateSequencer, DestroyingRunsThePendingJobAndWaitsForIt)
{
    std::atomic<int> runs { 0 };
    {
        Sequencer sequencer;
        sequencer.add(countingJob(1, runs));
    }
    EXPECT_EQ(runs, 1);
}

TEST(UpdateSequencer, TheOwnerCanCancelTheWaitingJobAndDiscardTheResult)
{
    Sequencer sequencer;
    auto busy = blockingJob(1);
    sequencer.add(busy);
    busy.started->wait();

    std::atomic<int> runs { 0 };
    sequencer.add(countingJob(2, runs));
    sequencer.cancelPendingJob();
    EXPECT_FALSE(sequencer.isUpdatePending());
    busy.release->open();
    sequencer.stop();
    EXPECT_EQ(runs, 0);

    sequencer.discardResult(); // the busy job's result
    std::shared_ptr<int> out;
    EXPECT_FALSE(sequencer.takeResult(out));
}
} // namespace
