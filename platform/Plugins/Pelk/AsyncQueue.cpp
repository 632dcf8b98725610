/*
 * Implements a first-in, first-out queue of component pointers and the event that tells a consumer
 * about new items. Enqueue stores an item and then signals the attached event; the consumer waits
 * on that event and calls Dequeue. Signals do not count items, so after one wake-up the consumer
 * should dequeue until it gets UzoResult_NothingHeld.
 */
#include "platform/Plugins/Pelk/Components.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace Pelk {
namespace {

class Event : public Jovix::Uzo::Implements<IEvent> {
public:
    UzoResult Signal() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_signalled = true;
        }
        m_condition.notify_one();
        return UzoResult_OK;
    }

    UzoResult Wait(std::uint32_t milliseconds) override
    {
        std::unique_lock lock(m_mutex);
        // The flag is tested before sleeping and after each wake-up, so a signal sent before the
        // wait is not lost and a spurious wake-up does not end it.
        const auto signalled = [this] { return m_signalled; };
        if (milliseconds == infinite)
            m_condition.wait(lock, signalled);
        else if (!m_condition.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled))
            return UzoResult_TimedOut;
        // A successful wait uses up the signal. Two signals with no wait between them release one
        // wait, not two.
        m_signalled = false;
        return UzoResult_OK;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

class AsyncQueue : public Jovix::Uzo::Implements<IAsyncQueue> {
public:
    UzoResult Enqueue(IUzoUnknown* item) override
    {
        if (!item)
            return UzoResult_InvalidArgument;
        UzoPtr<IEvent> event;
        {
            const std::lock_guard lock(m_mutex);
            m_items.emplace_back(item);
            // Taken under the lock but signalled after it, so a woken consumer does not run into
            // the mutex still held here, and a concurrent SetSignalEvent cannot drop the event
            // meanwhile.
            event = m_event;
        }
        if (event)
            event->Signal();
        return UzoResult_OK;
    }

    UzoResult Dequeue(IUzoUnknown** item, std::uint32_t flags) override
    {
        if (!item || flags != 0)
            return UzoResult_InvalidArgument;
        const std::lock_guard lock(m_mutex);
        if (m_items.empty()) {
            *item = nullptr;
            return UzoResult_NothingHeld;
        }
        *item = m_items.front().detach();
        m_items.pop_front();
        return UzoResult_OK;
    }

    UzoResult SetSignalEvent(IEvent* event) override
    {
        bool waiting = false;
        {
            const std::lock_guard lock(m_mutex);
            m_event = UzoPtr<IEvent>(event);
            // Items queued before the event was attached signalled nothing, so they are announced
            // now.
            waiting = !m_items.empty();
        }
        if (event && waiting)
            event->Signal();
        return UzoResult_OK;
    }

private:
    std::mutex m_mutex;
    std::deque<UzoPtr<IUzoUnknown>> m_items;
    UzoPtr<IEvent> m_event;
};

} // namespace

Jovix::Uzo::ComponentClass asyncQueueClass()
{
    return Jovix::Uzo::componentClass<AsyncQueue>(UzoCompID_AsyncQueue, L"Asynchronous queue");
}

Jovix::Uzo::ComponentClass eventClass()
{
    return Jovix::Uzo::componentClass<Event>(UzoCompID_Event, L"Event");
}

} // namespace Pelk
