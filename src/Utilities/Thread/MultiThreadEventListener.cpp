#include "Utilities/Thread/MultiThreadEventListener.h"

#include "Utilities/Thread/Timeout.h"

#include <utility>

namespace Vantrel::Utilities::Thread {

void MultiThreadEventListener::onError()
{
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
    return m_reported.wait_for(lock, waitable(timeout), [&] { return m_reportCount != seen; });
}

} // namespace Vantrel::Utilities::Thread
