#pragma once

#include "Utilities/Thread/IEventListener.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace Vantrel::Utilities::Thread {

/// Runs `processing` on a named thread of its own and reports to a listener. Any thread may control and query it.
///
///     run -> [pause -> waitForPause -> run]... -> the work ends, or abort -> reset -> run ...
///
/// Pause and abort are requests, which the work sees in `checkPaused` and `aborted`. Destruction joins the thread
/// but does not abort it; a derived class calls `cleanUp` first in its own destructor.
class ThreadHolder {
public:
    enum ThreadState : std::int32_t {
        TS_READY_TO_START,
        TS_RUNNING,
        TS_PAUSED,
        TS_FINISHED_SUCCESS,
        TS_FINISHED_FAIL,
        TS_FINISHED_ABORT,
        TS_FINISHED_TERMINATE,
    };

    /// The listener must outlive the thread.
    ThreadHolder(IEventListener& listener, std::wstring threadName);
    virtual ~ThreadHolder();

    const std::wstring& getThreadName() const { return m_threadName; }
    IEventListener& getEventListener() const { return m_listener; }

    /// Starts the thread and waits until it runs, or withdraws a pause. Does nothing on a finished holder.
    /// Throws `std::system_error` if there is no thread to be had, `OSError` if it does not start in time.
    void run();

    void pause();

    /// Blocks until the thread is paused or finished.
    void waitForPause();

    /// Also ends a pause.
    void abort();

    /// Cancels the thread at its next cancellation point or pause check; the listener hears nothing more.
    void terminate();

    /// Joins a finished thread, so that the holder can run again. Does nothing on one that has not finished.
    void reset();

    ThreadState getState() const;
    bool finished() const;

    /// The thread exists and has not finished.
    bool active() const;
    bool pausingOrPaused() const;

    /// Stays true until the next thread starts.
    bool aborted() const;

    /// What ended the last run that failed.
    std::exception_ptr getError() const;

    /// For the work to call at least once for each unit of work. Blocks while a pause is requested.
    void checkPaused();

protected:
    virtual void processing() = 0;

    /// What to log for an exception that is of no known family.
    virtual std::wstring getUnknownExceptionMsg() const = 0;

    /// Joins the thread, if there is one.
    void cleanUp();

private:
    /// As a parameter, shows that the caller holds `m_mutex`.
    using Lock = std::unique_lock<std::mutex>;

    enum class Request { None, Pause, Abort };

    void start(Lock& lock);
    void resume(Lock& lock);
    void join(Lock& lock);
    void process();
    bool enterBody();
    void leaveBody(const std::exception_ptr& error);
    void setState(Lock&, ThreadState state);
    void setError(Lock& lock, const std::exception_ptr& error);
    std::wstring messageOf(const std::exception_ptr& error) const;
    bool finished(Lock&) const { return m_state >= TS_FINISHED_SUCCESS; }
    bool active(Lock& lock) const { return m_hasThread && !finished(lock); }

    IEventListener& m_listener;
    const std::wstring m_threadName;

    std::mutex m_joinMutex; ///< Lets one caller join at a time. Taken before `m_mutex`.
    mutable std::mutex m_mutex;
    std::condition_variable m_stateChanged;
    std::condition_variable m_resumed;
    ThreadState m_state = TS_READY_TO_START;
    std::uint64_t m_stateChangeCount = 0;
    Request m_request = Request::None;
    std::exception_ptr m_error;
    std::thread m_thread;
    bool m_hasThread = false; ///< Unlike `m_thread.joinable()`, also true while the thread is being joined.
};

} // namespace Vantrel::Utilities::Thread
