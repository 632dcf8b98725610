#include "OzmFI/OzmFIAsyncQueuePuller.h"

#include "Kiv/Assert.h"
#include "Utilities/UzoCreate.h"

#include <chrono>

namespace Vantrel::OzmFI {

struct OzmFIAsyncQueuePuller::Impl {
    UzoPtr<Pelk::IAsyncQueue> m_queue;
    UzoPtr<Pelk::IEvent> m_queueEvent;
};

OzmFIAsyncQueuePuller::OzmFIAsyncQueuePuller() : m_impl(std::make_unique<Impl>()) {}

OzmFIAsyncQueuePuller::OzmFIAsyncQueuePuller(UzoPtr<Pelk::IAsyncQueue> queue) : m_impl(std::make_unique<Impl>())
{
    m_impl->m_queue = std::move(queue);
    m_impl->m_queueEvent =
        Utilities::Internal::uzoCreate<Pelk::IEvent>(Pelk::UzoCompID_Event, Pelk::IID_IEvent, L"IEvent");
    if (const UzoResult result = m_impl->m_queue->SetSignalEvent(m_impl->m_queueEvent.inArg()); result < 0)
        KIV_THROW(InvalidState, L"Call to `m_queue -> SetSignalEvent (m_queueEvent.inArg ())` failed"
                                    << Utilities::uzoErrorSuffix(result));
}

OzmFIAsyncQueuePuller::OzmFIAsyncQueuePuller(OzmFIAsyncQueuePuller&& other) noexcept : m_impl(std::make_unique<Impl>())
{
    swap(other);
}

OzmFIAsyncQueuePuller& OzmFIAsyncQueuePuller::operator=(OzmFIAsyncQueuePuller&& other) noexcept
{
    discard();
    swap(other);
    return *this;
}

OzmFIAsyncQueuePuller::~OzmFIAsyncQueuePuller()
{
    if (m_impl)
        discard();
}

void OzmFIAsyncQueuePuller::swap(OzmFIAsyncQueuePuller& other) noexcept
{
    std::swap(m_impl->m_queue, other.m_impl->m_queue);
    std::swap(m_impl->m_queueEvent, other.m_impl->m_queueEvent);
}

bool OzmFIAsyncQueuePuller::isPullable() const
{
    return !m_impl->m_queue.isNull();
}

UzoPtr<IUzoUnknown> OzmFIAsyncQueuePuller::pullEx(ms_timeout_t& timeout)
{
    for (;;) {
        UzoPtr<IUzoUnknown> item;
        const UzoResult result = m_impl->m_queue->Dequeue(item.outArg(), 0);
        if (result >= 0)
            return item;
        if (result != UzoResult_NothingHeld)
            KIV_THROW(InvalidState, L"IAsyncQueue::Dequeue returned unexpected error code: 0x"
                                        << Utilities::uzoResultHex(result) << L".");
        if (timeout == 0)
            return {};

        const auto started = std::chrono::steady_clock::now();
        // A time-out of the wait shows in the time measured; its result says nothing more.
        m_impl->m_queueEvent->Wait(timeout);
        if (timeout != UNLIMITED) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                    .count();
            timeout = waited >= timeout ? 0 : timeout - static_cast<ms_timeout_t>(waited);
        }
    }
}

void OzmFIAsyncQueuePuller::discard(bool)
{
    m_impl->m_queueEvent.reset();
    m_impl->m_queue.reset();
}

} // namespace Vantrel::OzmFI
