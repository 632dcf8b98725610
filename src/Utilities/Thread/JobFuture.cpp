/*
 * Keeps a job's state, error and abort request under one mutex and signals each finish through a
 * condition variable. An executor calls execute, while other threads use wait, state, error and
 * abort. The job's run is called without the mutex, so those calls need not wait for it to return.
 */
#include "Utilities/Thread/JobFuture.h"

#include "Utilities/Thread/Timeout.h"

namespace Vantrel::Utilities::Thread {

bool JobFuture::wait(std::int64_t milliseconds)
{
    const auto isFinished = [this] { return hasFinished(); };
    std::unique_lock lock(m_mutex);
    // Zero just polls: the result is whether the job has finished by now.
    if (milliseconds >= 0)
        return m_finished.wait_for(lock, waitable(std::chrono::milliseconds(milliseconds)), isFinished);
    m_finished.wait(lock, isFinished);
    return true;
}

void JobFuture::abort()
{
    const std::lock_guard lock(m_mutex);
    requestAbort();
}

void JobFuture::abortUnlessFinished()
{
    const std::lock_guard lock(m_mutex);
    if (!hasFinished())
        requestAbort();
}

BackgroundJobState JobFuture::state() const
{
    const std::lock_guard lock(m_mutex);
    return m_state;
}

std::exception_ptr JobFuture::error() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

void JobFuture::execute()
{
    std::unique_lock lock(m_mutex);
    if (m_abortRequested)
        return;
    m_state = BackgroundJobState::RUNNING;
    // From here an abort goes to the job, perhaps before run has begun, so a job must not reset
    // its abort request as run starts.
    lock.unlock();

    std::exception_ptr error;
    try {
        m_job->run();
    } catch (...) {
        error = std::current_exception();
    }

    lock.lock();
    m_error = std::move(error);
    if (m_error)
        finish(BackgroundJobState::FAILED);
    else
        finish(m_abortRequested ? BackgroundJobState::ABORTED : BackgroundJobState::SUCCEEDED);
}

void JobFuture::requestAbort()
{
    m_abortRequested = true;
    // The state is checked under the mutex that execute takes to record the outcome, so a job
    // whose outcome is recorded gets no late abort.
    if (m_state == BackgroundJobState::RUNNING)
        m_job->abort();
    else
        finish(BackgroundJobState::ABORTED);
}

void JobFuture::finish(BackgroundJobState state)
{
    m_state = state;
    m_finished.notify_all();
}

} // namespace Vantrel::Utilities::Thread
