#pragma once

#include <cstdint>
#include <exception>

namespace Vantrel::Utilities::Thread {

enum class BackgroundJobState : std::int32_t {
    SCHEDULED,
    RUNNING,
    SUCCEEDED,
    FAILED,  ///< `run` threw, whether or not an abort was requested.
    ABORTED, ///< Aborted before it started, or `run` returned after an abort request.
};

/// The enumerator's name; empty for any other value.
const wchar_t* to_string(BackgroundJobState state);

/// A unit of work for a `DispatcherThread`, a `ThreadPool` or a `SchedulerThread`.
class IBackgroundJob {
public:
    virtual ~IBackgroundJob() = default;

    /// Makes a running `run` return soon. Called on another thread, only while the job runs, perhaps more than once.
    /// The caller holds a lock: this must neither block nor call the executor or the future.
    virtual void abort() = 0;

    /// Called on the executor's thread with no lock held. Throwing anything fails the job.
    virtual void run() = 0;
};

/// Follows and controls a queued job from any thread. It keeps the job alive, and may outlive the executor.
class IBackgroundJobFuture {
public:
    virtual ~IBackgroundJobFuture() = default;

    /// Whether the job finished within the time; a negative time has no limit.
    virtual bool wait(std::int64_t milliseconds) = 0;

    /// Tells a running job to stop. Any other becomes ABORTED at once, even one that has finished.
    virtual void abort() = 0;

    virtual BackgroundJobState state() const = 0;

    /// What `run` threw, if anything.
    virtual std::exception_ptr error() const = 0;

    bool finished() const;
};

} // namespace Vantrel::Utilities::Thread
