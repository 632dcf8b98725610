/*
 * Drives one thread through its states for controllers on other threads. `run` starts it and waits
 * for a change of state; `process` then marks it running, does the work with cancellation enabled
 * and records how it ended. Controllers leave a request or, for `terminate`, a cancellation, and
 * the work meets them in `checkPaused` or `aborted`. State, request and error share `m_mutex`;
 * `m_stateChanged` wakes those who wait for the thread, and `m_resumed` wakes the paused thread.
 * Listener calls are made without the mutex, so a listener may query the holder.
 */
#include "Utilities/Thread/ThreadHolder.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/ExceptionHelper.h"
#include "Utilities/Thread/RefusedThread.h"
#include "platform/MXF/Types/WideTextException.h"

#include <pthread.h>

#include <chrono>

namespace Vantrel::Utilities::Thread {
namespace {

constexpr std::chrono::seconds startTimeout{10};

// Indexed by `ThreadState`, so the order must follow the enum: `TS_PAUSED` is 2 and finds the
// third title.
constexpr const wchar_t* stateTitles[] = {L"TS_READY_TO_START",    L"TS_RUNNING",       L"TS_PAUSED",
                                          L"TS_FINISHED_SUCCESS",  L"TS_FINISHED_FAIL", L"TS_FINISHED_ABORT",
                                          L"TS_FINISHED_TERMINATE"};

/// Sets, for a scope, whether the calling thread can be cancelled. Only the work itself may be: a cancellation
/// inside an appender or a listener would end the process.
class Cancellability {
public:
    explicit Cancellability(int state) { pthread_setcancelstate(state, &m_previous); }
    ~Cancellability() { pthread_setcancelstate(m_previous, nullptr); }

private:
    int m_previous = PTHREAD_CANCEL_ENABLE;
};

} // namespace

ThreadHolder::ThreadHolder(IEventListener& listener, std::wstring threadName)
    : m_listener(listener), m_threadName(std::move(threadName))
{
}

ThreadHolder::~ThreadHolder()
{
    cleanUp();
}

void ThreadHolder::run()
{
    Lock lock(m_mutex);
    // Stays true after the work ends, until the thread has been joined, so a finished holder
    // matches neither branch.
    if (!m_hasThread) {
        start(lock);
    } else if (!finished(lock) && m_request == Request::Pause) {
        VANTREL_LOG_INFO(L"ThreadHolder::run is about to resume a thread " << m_threadName << L".");
        m_request = Request::None;
        resume(lock);
    }
}

void ThreadHolder::pause()
{
    Lock lock(m_mutex);
    // A pause cannot replace an abort, while `abort` does replace a pause.
    if (!active(lock) || m_request != Request::None)
        return;
    VANTREL_LOG_INFO(L"ThreadHolder::pause requested in thread " << m_threadName << L".");
    m_request = Request::Pause;
}

void ThreadHolder::waitForPause()
{
    Lock lock(m_mutex);
    m_stateChanged.wait(lock, [&] { return m_state == TS_PAUSED || finished(lock); });
}

void ThreadHolder::abort()
{
    Lock lock(m_mutex);
    if (!active(lock) || m_request == Request::Abort)
        return;
    VANTREL_LOG_INFO(L"ThreadHolder::abort in thread " << m_threadName << L".");
    m_request = Request::Abort;
    if (m_state == TS_READY_TO_START)
        setState(lock, TS_FINISHED_ABORT);
    resume(lock);
}

void ThreadHolder::terminate()
{
    Lock lock(m_mutex);
    // `join` moves the thread out before it waits, so a thread that is being joined is no longer
    // cancelled here.
    if (!m_thread.joinable())
        return;
    VANTREL_LOG_INFO(L"ThreadHolder::terminate in thread " << m_threadName << L".");
    pthread_cancel(m_thread.native_handle());
    setState(lock, TS_FINISHED_TERMINATE);
    // A paused thread waits with cancellation disabled and is not woken by `pthread_cancel`; it
    // needs this to leave the loop in `checkPaused`.
    m_resumed.notify_all();
}

void ThreadHolder::reset()
{
    // `join` gives up `m_mutex` while it waits. A second `reset` is held here until the first is
    // done, rather than joining the same thread.
    const std::lock_guard joining(m_joinMutex);
    Lock lock(m_mutex);
    if (!finished(lock))
        return;
    join(lock);
    setState(lock, TS_READY_TO_START);
}

ThreadHolder::ThreadState ThreadHolder::getState() const
{
    const Lock lock(m_mutex);
    return m_state;
}

bool ThreadHolder::finished() const
{
    Lock lock(m_mutex);
    return finished(lock);
}

bool ThreadHolder::active() const
{
    Lock lock(m_mutex);
    return active(lock);
}

bool ThreadHolder::pausingOrPaused() const
{
    Lock lock(m_mutex);
    return active(lock) && m_request == Request::Pause;
}

bool ThreadHolder::aborted() const
{
    const Lock lock(m_mutex);
    return m_request == Request::Abort;
}

std::exception_ptr ThreadHolder::getError() const
{
    const Lock lock(m_mutex);
    return m_error;
}

void ThreadHolder::checkPaused()
{
    m_listener.onProcessing();
    {
        const Cancellability shielded(PTHREAD_CANCEL_DISABLE);
        Lock lock(m_mutex);
        // If a new pause follows `run` before this thread wakes, the state is running again, and
        // the next round sets it back to paused, which wakes `waitForPause`. Without the test for
        // termination, a request that is still `Pause` would overwrite the final state.
        while (m_request == Request::Pause && m_state != TS_FINISHED_TERMINATE) {
            setState(lock, TS_PAUSED);
            m_resumed.wait(lock);
        }
    }
    // A cancellation held back during the pause takes effect here.
    pthread_testcancel();
    m_listener.onProcessing();
}

void ThreadHolder::cleanUp()
{
    const std::lock_guard joining(m_joinMutex);
    Lock lock(m_mutex);
    join(lock);
}

void ThreadHolder::start(Lock& lock)
{
    using namespace std::chrono;
    VANTREL_LOG_INFO(L"ThreadHolder::run is about to start a thread " << m_threadName << L".");
    const auto startTime = steady_clock::now();

    m_thread = startThread(m_threadName, [this] { process(); });
    // Set only now, so that a refused thread leaves the holder free to try again. The new thread
    // cannot get through `enterBody` before the wait below releases the mutex.
    m_hasThread = true;
    m_request = Request::None;

    // The state itself will not do: a short run may have been reset again before this thread wakes.
    const std::uint64_t changesBefore = m_stateChangeCount;
    // A quick run that is reset passes running, finished and ready: a count of 4 becomes 7, though
    // the state is the same as before.
    if (!m_stateChanged.wait_for(lock, startTimeout, [&] { return m_stateChangeCount != changesBefore; })) {
        const std::wstring osError = ExceptionHelper::lastErrorMessage();
        KIV_THROW(OSError, L"Failed to start a thread " << m_threadName << L" within " << startTimeout.count()
                                                        << L" sec. Last OS error: \"" << osError << L"\".");
    }
    VANTREL_LOG_INFO(L"ThreadHolder::run started a thread "
                     << m_threadName << L" in " << duration_cast<milliseconds>(steady_clock::now() - startTime).count()
                     << L" ms.");
}

void ThreadHolder::resume(Lock& lock)
{
    // The controller changes the state, because the thread does not do so itself when it leaves
    // the pause.
    if (m_state == TS_PAUSED)
        setState(lock, TS_RUNNING);
    m_resumed.notify_all();
}

void ThreadHolder::join(Lock& lock)
{
    if (!m_hasThread)
        return;
    // The thread still needs the mutex if it was aborted before its body began, or if its listener queries the holder.
    std::thread thread = std::move(m_thread);
    lock.unlock();
    thread.join();
    lock.lock();
    m_hasThread = false;
}

void ThreadHolder::process()
{
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    if (!enterBody())
        return;
    VANTREL_LOG_INFO(L"Thread " << m_threadName << L" starts.");

    std::exception_ptr error;
    try {
        // Ends before the handler is entered, so recording the error and calling the listener
        // cannot be cancelled.
        const Cancellability cancellable(PTHREAD_CANCEL_ENABLE);
        processing();
    } catch (...) {
        error = std::current_exception();
        // Only the unwinding of a cancellation cannot be captured, and stopping it would end the process. It is not
        // caught by its name, because it carries no object to which a reference could bind.
        if (!error)
            throw;
    }

    leaveBody(error);
    VANTREL_LOG_INFO(L"Thread " << m_threadName << L" finishes.");
}

bool ThreadHolder::enterBody()
{
    Lock lock(m_mutex);
    if (m_state == TS_FINISHED_TERMINATE)
        return false;
    setState(lock, TS_RUNNING);
    return true;
}

void ThreadHolder::leaveBody(const std::exception_ptr& error)
{
    Lock lock(m_mutex);
    if (m_state == TS_FINISHED_TERMINATE)
        return;
    // An exception outranks an abort request: work that throws after `abort` ends as failed.
    if (error)
        setError(lock, error);
    else
        setState(lock, m_request == Request::Abort ? TS_FINISHED_ABORT : TS_FINISHED_SUCCESS);
    // Released only after the final state is set, so the listener already finds the holder
    // finished.
    lock.unlock();

    if (error)
        m_listener.onError();
    else
        m_listener.onExit();
}

void ThreadHolder::setState(Lock&, ThreadState state)
{
    if (m_state == state)
        return;
    VANTREL_LOG_INFO(L"ThreadHolder is changing state to " << stateTitles[state] << L" in thread " << m_threadName
                                                           << L".");
    m_state = state;
    ++m_stateChangeCount;
    m_stateChanged.notify_all();
}

void ThreadHolder::setError(Lock& lock, const std::exception_ptr& error)
{
    m_error = error;
    VANTREL_LOG_WARN(L"ThreadHolder received thread exception with the following message: " << messageOf(error));
    setState(lock, TS_FINISHED_FAIL);
}

std::wstring ThreadHolder::messageOf(const std::exception_ptr& error) const
{
    try {
        // Thrown again to be sorted by type. The first handler that matches is taken, so
        // `std::exception` stands after the two families with wide text.
        std::rethrow_exception(error);
    } catch (const Exceptions::BaseException& exception) {
        return exception.what();
    } catch (const MXF::SDK::Templates::WideTextException& exception) {
        // The failures of the MXF, IMF and AAF layers.
        return exception.what();
    } catch (const std::exception& exception) {
        return Kiv::Utilities::StringHelper::stringToWstring(exception.what());
    } catch (...) {
        return getUnknownExceptionMsg();
    }
}

} // namespace Vantrel::Utilities::Thread
