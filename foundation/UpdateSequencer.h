#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zolt
{
// One background thread with one job slot and one result slot. A new job replaces a job that has not
// started yet, so only the newest request is worked on; the finished result waits until the owner
// takes it. The owner's calls only ever take a lock for a moment: the worker holds no lock while it
// runs a job. The two locks are never held together.
template <typename T>
class UpdateSequencer
{
public:
    UpdateSequencer() { workerThread = std::make_unique<std::thread>([this] { runWorker(); }); }

    UpdateSequencer(const UpdateSequencer&) = delete;
    UpdateSequencer& operator=(const UpdateSequencer&) = delete;

    virtual ~UpdateSequencer() { stop(); }

    // Puts a job that calls callable (taking nothing, returning T) into the slot, replacing a job not
    // yet started, and wakes the worker.
    template <typename Callable>
    void add(Callable&& callable)
    {
        std::function<T()> newJob(std::forward<Callable>(callable));
        std::lock_guard<std::mutex> lock(jobMutex);
        std::swap(job, newJob); // the replaced job is released after the lock
        jobPending = true;
        jobCondition.notify_one();
    }

    // True from add until the worker takes the job; false while it runs.
    bool isUpdatePending() const
    {
        std::lock_guard<std::mutex> lock(jobMutex);
        return jobPending;
    }

    // True while a job waits or runs: once it turns false, the result of the last job added is there to
    // take (unless the job failed or was cancelled).
    bool isBusy() const
    {
        std::lock_guard<std::mutex> lock(jobMutex);
        return jobPending || jobRunning;
    }

    // When a result is ready, moves it into out, empties the slot and returns true; otherwise returns
    // false and leaves out alone.
    bool takeResult(T& out)
    {
        std::lock_guard<std::mutex> lock(resultMutex);
        if (!resultReady)
            return false;
        resultReady = false;
        out = std::move(result);
        result = T();
        return true;
    }

    // A job added but not yet taken will not run. A running job goes on; its result arrives later.
    void cancelPendingJob()
    {
        std::lock_guard<std::mutex> lock(jobMutex);
        jobPending = false;
    }

    // A result not yet taken will not be taken.
    void discardResult()
    {
        T discarded;
        std::lock_guard<std::mutex> lock(resultMutex);
        resultReady = false;
        std::swap(discarded, result); // released after the lock
    }

    // Stops the worker and waits for it: a pending job still runs once, a running one finishes. After
    // stop no job runs, so an owner calls it before destroying what its jobs read. Results already
    // stored can still be taken.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(jobMutex);
            stopping = true;
            jobCondition.notify_all();
        }
        if (workerThread && workerThread->joinable())
            workerThread->join();
    }

private:
    void runWorker()
    {
        for (;;)
        {
            std::function<T()> current;
            bool stopNow = false;
            {
                std::unique_lock<std::mutex> lock(jobMutex);
                jobCondition.wait(lock, [this] { return stopping || jobPending; });
                if (jobPending)
                {
                    current = job; // the slot keeps its job until the next add
                    jobPending = false;
                    jobRunning = true;
                }
                stopNow = stopping;
            }

            if (current)
            {
                runJob(current);
                std::lock_guard<std::mutex> lock(jobMutex);
                jobRunning = false;
            }
            if (stopNow)
                return;
        }
    }

    void runJob(const std::function<T()>& current)
    {
        T fresh;
        try
        {
            fresh = current();
        }
        catch (...)
        {
            // A failed job delivers nothing; the result slot keeps what it held and the worker goes on.
            return;
        }

        T replaced; // an untaken older result, released after the lock
        std::lock_guard<std::mutex> lock(resultMutex);
        std::swap(replaced, result);
        result = std::move(fresh);
        resultReady = true;
    }

    std::unique_ptr<std::thread> workerThread;
    bool stopping = false;
    mutable std::mutex jobMutex;
    std::function<T()> job;
    bool jobPending = false;
    bool jobRunning = false;
    std::condition_variable jobCondition;
    mutable std::mutex resultMutex;
    T result {};
    bool resultReady = false;
};
} // namespace zolt
