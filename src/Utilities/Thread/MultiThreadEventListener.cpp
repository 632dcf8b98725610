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
    const std::lock_guard lock(m_mutex);
    ++m_reportCount;
    m_reported.notify_all();
}

void MultiThreadEventListener::waitUntilFinished(const std::function<bool()>& eventHandler,
                                                 const std::function<void()>& hangHandler,
                                                 const std::function<void()>& wakeUpHandler,
                                                 std::chrono::milliseconds hangTimeout)
{
    std::unique_lock lock(m_mutex);
    bool hung = false;
    while (!eventHandler()) {
        const std::uint64_t seen = m_reportCount;
        if (!m_reported.wait_for(lock, waitable(hangTimeout), [&] { return m_reportCount != seen; })) {
            hung = true;
            hangHandler();
        } else if (std::exchange(hung, false)) {
            wakeUpHandler();
        }
    }
}

} // namespace Vantrel::Utilities::Thread
