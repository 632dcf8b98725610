#pragma once

#include "Utilities/Thread/IEventListener.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Vantrel::Utilities::Thread {

/// Where the owner of several `ThreadHolder`s waits for them: any report wakes it.
class MultiThreadEventListener : public IEventListener {
public:
    void onProcessing() override { notifyController(); }
    void onError() override;
    void onExit() override { notifyController(); }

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
};

} // namespace Vantrel::Utilities::Thread
