#pragma once

#include "Utilities/Thread/BackgroundJob.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Vantrel::Utilities::Thread {

/// A queued job with its outcome, as the dispatcher and the pool hold it.
class JobFuture final : public IBackgroundJobFuture {
public:
    explicit JobFuture(std::shared_ptr<IBackgroundJob> job) : m_job(std::move(job)) {}

    bool wait(std::int64_t milliseconds) override;
    void abort() override;
    BackgroundJobState state() const override;
    std::exception_ptr error() const override;

    /// Runs the job on the calling thread and records the outcome, unless it has been aborted.
    void execute();

    /// The executor's abort, which leaves the outcome of a job that has just finished as it is.
    void abortUnlessFinished();

private:
    // These need the mutex.
    bool hasFinished() const { return m_state > BackgroundJobState::RUNNING; }
    void requestAbort();
    void finish(BackgroundJobState state);

    const std::shared_ptr<IBackgroundJob> m_job;
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_abortRequested = false;
    BackgroundJobState m_state = BackgroundJobState::SCHEDULED;
    std::exception_ptr m_error;
};

} // namespace Vantrel::Utilities::Thread
