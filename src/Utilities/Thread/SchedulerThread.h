#pragma once

#include "Utilities/Thread/ScheduledJob.h"

#include <chrono>
#include <memory>
#include <thread>

namespace Vantrel::Utilities::Thread {

/// One thread that runs its registered jobs whenever they are due, the most overdue first. Any thread may call.
/// The first exception from a job ends all running; the owner finds it through `failed` and `exception`, and is told
/// of it through `failureTrigger`, if it gives one, which must outlive this object.
class SchedulerThread {
public:
    explicit SchedulerThread(std::chrono::milliseconds destructionGrace = std::chrono::seconds(10),
                             IJobTrigger* failureTrigger = nullptr);
    SchedulerThread(const SchedulerThread&) = delete;
    SchedulerThread& operator=(const SchedulerThread&) = delete;

    /// Aborts, and leaves the thread behind if a job does not return within the grace time.
    ~SchedulerThread();

    /// The job is not owned. It must live until it is unregistered and a run that has begun has returned.
    void registerJob(IScheduledJob& job);

    /// Does not wait for a run in progress; `join` does. A job that is not registered is ignored.
    void unregisterJob(IScheduledJob& job);

    /// Stops the scheduler and aborts the job that is running, without waiting.
    void abort();

    /// Runs the jobs that are due now once more and waits, for at most the given time, until the scheduler has
    /// stopped. A second call returns at once.
    void join(std::int64_t milliseconds);

    bool failed() const;
    std::exception_ptr exception() const;

private:
    class Impl;
    const std::chrono::milliseconds m_destructionGrace;
    const std::shared_ptr<Impl> m_impl; ///< Shared with the thread, which may outlive this object.
    std::thread m_thread;
};

} // namespace Vantrel::Utilities::Thread
