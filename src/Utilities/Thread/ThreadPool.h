#pragma once

#include "Utilities/Thread/BackgroundJob.h"

#include <cstddef>
#include <limits>
#include <memory>

namespace Vantrel::Utilities::Thread {

inline constexpr std::size_t POOL_QUEUE_UNLIMITED = std::numeric_limits<std::size_t>::max();

/// Runs jobs on workers that are created as they are needed, up to a maximum, and then kept.
/// The smallest priority value runs first; equal ones run in the order queued. Any thread may call.
class ThreadPool {
public:
    ThreadPool(std::size_t maxThreadsCount, std::size_t queueLimit);

    /// Aborts, then waits for the running jobs to return.
    ~ThreadPool();

    std::size_t maxThreadsCount() const;

    /// Waits until surplus workers have finished their jobs. Raises the queue limit to `count` if it is below.
    void setMaxThreadsCount(std::size_t count);

    /// Waits while the queue is full. After `abort`, the future is ABORTED.
    std::shared_ptr<IBackgroundJobFuture> queueJob(std::shared_ptr<IBackgroundJob> job, std::uint64_t priority);

    /// False, with `future` untouched, if the queue is full or the pool aborted.
    bool tryQueueJob(std::shared_ptr<IBackgroundJob> job, std::uint64_t priority,
                     std::shared_ptr<IBackgroundJobFuture>& future);

    /// Aborts the running and the queued jobs, without waiting, and closes the pool for good.
    void abort();

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Utilities::Thread
