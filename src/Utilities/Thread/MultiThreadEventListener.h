#pragma once

#include "Utilities/Thread/IEventListener.h"
#include "Utilities/Thread/ScheduledJob.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Vantrel::Utilities::Thread {

/// Where the owner of several `ThreadHolder`s waits for them: any report wakes it, unless the owner has asked for
/// quiet. It is also the trigger of jobs that must run on the waiting thread.
class MultiThreadEventListener : public IEventListener, public IJobTrigger {
public:
    using Clock = std::chrono::steady_clock;
    /// Whether a report during a quiet time wakes the waiter all the same. Any thread may call it, with no lock held.
    using WakeTest = bool (*)() noexcept;

    void onProcessing() override;
    void onError() override;
    void onExit() override { notifyController(); }

    /// Wakes the waiter like `interruptWait`.
    void trigger() override { interruptWait(); }

    /// Until `time`, a report of processing wakes the waiter only if `wakeAnyway` says so; otherwise it only shows
    /// that the work is alive, and the hang timeout runs from the latest such report. A report so held back wakes the
    /// waiter as the quiet ends, so that work that then waits for more input is not first heard of at the hang
    /// timeout; with `wakeAsItEnds` the waiter wakes then in any case, for what it has yet to handle. Exits, errors
    /// and the calls below always wake it. `Clock::time_point::min()` ends the quiet.
    void quietUntil(Clock::time_point time, WakeTest wakeAnyway = nullptr, bool wakeAsItEnds = false);

    /// Makes the waiter call its event handler again.
    void notifyController();
    /// The same without waiting for a handler that is running, so that a handler itself may call it.
    void interruptWait();

    /// The flag is never cleared. Setting it wakes nobody.
    void setErrorOccured() { m_errorOccured = true; }
    bool errorOccured() const { return m_errorOccured; }

    /// Blocks until `eventHandler`, which is called first and after every report or time-out, returns true.
    /// `hangHandler` is called whenever `hangTimeout` passes without a report, `wakeUpHandler` at the first report
    /// after that or else at the end. Reports wait while a handler runs, so a handler must not report, nor join a
    /// reporting thread.
    void waitUntilFinished(const std::function<bool()>& eventHandler, const std::function<void()>& hangHandler,
                           const std::function<void()>& wakeUpHandler, std::chrono::milliseconds hangTimeout);

private:
    bool waitForReport(std::uint64_t seen, std::chrono::milliseconds timeout);

    std::mutex m_handlerMutex; ///< Held while a handler runs. Taken before `m_mutex`.
    std::mutex m_mutex;
    std::condition_variable m_reported;
    std::atomic<std::uint64_t> m_reportCount = 0; ///< Tells a report from a spurious wake-up.
    std::atomic<bool> m_errorOccured{false};

    // Clock ticks since the clock's epoch.
    std::atomic<Clock::rep> m_quietUntil = Clock::time_point::min().time_since_epoch().count();
    std::atomic<WakeTest> m_wakeAnyway = nullptr;
    std::atomic<Clock::rep> m_lastQuietReport = Clock::time_point::min().time_since_epoch().count();
    /// A report came during the quiet and has woken nobody yet.
    std::atomic<bool> m_heldReport = false;
};

} // namespace Vantrel::Utilities::Thread
