/*
 * Lets one thread sleep until worker threads report, and notices when they fall silent. Reports
 * raise a counter, and waitUntilFinished compares it with the value it last saw before running its
 * handlers again. During a quiet time, processing reports may merely record their time and set
 * m_heldReport, which waitForReport uses to choose when to wake. The handler mutex keeps ordinary
 * reports out while a handler runs; m_mutex guards the sleep itself.
 */
#include "Utilities/Thread/MultiThreadEventListener.h"

#include "Utilities/Thread/Timeout.h"

#include <utility>

namespace Vantrel::Utilities::Thread {

void MultiThreadEventListener::onProcessing()
{
    const Clock::rep now = Clock::now().time_since_epoch().count();
    if (now < m_quietUntil.load(std::memory_order_acquire)) {
        const WakeTest wakeAnyway = m_wakeAnyway.load(std::memory_order_acquire);
        if (!wakeAnyway || !wakeAnyway()) {
            Clock::rep latest = m_lastQuietReport.load(std::memory_order_relaxed);
            // Moves the time forward only, so a thread that was delayed cannot overwrite a later
            // report with its older one.
            while (latest < now && !m_lastQuietReport.compare_exchange_weak(latest, now, std::memory_order_relaxed)) {
            }
            // The first one of a quiet tells the waiter to wake as the quiet ends.
            if (!m_heldReport.exchange(true)) {
                // The flag changes outside the mutex. Locking before the notification keeps it
                // from falling between the waiter's check and its sleep, where it would be lost.
                const std::lock_guard lock(m_mutex);
                m_reported.notify_all();
            }
            return;
        }
    }
    notifyController();
}

void MultiThreadEventListener::quietUntil(Clock::time_point time, WakeTest wakeAnyway, bool wakeAsItEnds)
{
    // Stored before the time, so a thread that sees the new quiet also sees the test that belongs
    // to it.
    m_wakeAnyway.store(wakeAnyway, std::memory_order_release);
    m_quietUntil.store(time.time_since_epoch().count(), std::memory_order_release);
    if (wakeAsItEnds)
        m_heldReport = true;
}

void MultiThreadEventListener::onError()
{
    // Set before the wake-up, so the event handler that it causes already sees the error.
    setErrorOccured();
    notifyController();
}

void MultiThreadEventListener::notifyController()
{
    const std::lock_guard betweenHandlers(m_handlerMutex);
    interruptWait();
}

void MultiThreadEventListener::interruptWait()
{
    const std::lock_guard lock(m_mutex);
    ++m_reportCount;
    m_reported.notify_all();
}

void MultiThreadEventListener::waitUntilFinished(const std::function<bool()>& eventHandler,
                                                 const std::function<void()>& hangHandler,
                                                 const std::function<void()>& wakeUpHandler,
                                                 std::chrono::milliseconds hangTimeout)
{
    std::unique_lock handling(m_handlerMutex);
    bool hung = false;
    // The count is read before the handler runs. If the handler calls interruptWait, the count
    // differs from it and the next wait returns at once.
    for (std::uint64_t seen = m_reportCount; !eventHandler();) {
        handling.unlock();
        const bool reported = waitForReport(seen, hangTimeout);
        handling.lock();

        if (reported) {
            seen = m_reportCount;
            if (std::exchange(hung, false))
                wakeUpHandler();
        } else {
            hung = true;
            hangHandler();
        }
    }
    if (hung)
        wakeUpHandler();
}

bool MultiThreadEventListener::waitForReport(std::uint64_t seen, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    const auto reported = [&] { return m_reportCount != seen; };
    Clock::time_point deadline = Clock::now() + waitable(timeout);
    for (;;) {
        const bool held = m_heldReport.load();
        const Clock::time_point quietEnd(Clock::duration(m_quietUntil.load(std::memory_order_acquire)));
        // With a timeout of 5 s, a quiet that ends at 200 ms and a report held at 50 ms, the
        // waiter wakes at 50 ms, loops, and then sleeps until 200 ms.
        const Clock::time_point wake = held ? std::min(deadline, quietEnd) : deadline;
        if (m_reported.wait_until(lock, wake, [&] { return reported() || m_heldReport.load() != held; })) {
            // Only the held flag has changed, so the wake time must be worked out again.
            if (!reported())
                continue;
            m_heldReport = false;
            return true;
        }
        // The quiet has ended with a report held back, which is due now.
        if (held && Clock::now() >= quietEnd) {
            m_heldReport = false;
            return true;
        }
        // Reports that did not wake this thread have kept the work from being silent for so long.
        const Clock::time_point alive =
            Clock::time_point(Clock::duration(m_lastQuietReport.load(std::memory_order_relaxed))) + waitable(timeout);
        // If the quiet lasts 60 s, the timeout is 5 s and the last quiet report came 3 s into the
        // wait, the deadline moves from 5 s to 8 s. Without a later report the work counts as
        // hung.
        if (alive <= deadline)
            return false;
        deadline = alive;
    }
}

} // namespace Vantrel::Utilities::Thread
