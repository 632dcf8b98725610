#pragma once

#include "Utilities/Thread/BackgroundJob.h"

#include <cstddef>
#include <memory>

namespace Vantrel::Utilities::Thread {

enum class DispatcherJobPriority : std::int32_t { Low = 1, Normal = 2, High = 3 };

/// One thread that runs jobs one after another: the most urgent first, equally urgent ones in the order queued.
/// Any thread may call.
class DispatcherThread {
public:
    DispatcherThread();

    /// Aborts, then waits for the running job to return.
    ~DispatcherThread();

    /// Throws `InvalidState` after `abort`.
    std::shared_ptr<IBackgroundJobFuture> queueJob(std::shared_ptr<IBackgroundJob> job, DispatcherJobPriority priority);

    /// Aborts the running job and every queued one, without waiting.
    void abort();

    /// Includes the running job.
    std::size_t queuedJobsCount() const;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Utilities::Thread
