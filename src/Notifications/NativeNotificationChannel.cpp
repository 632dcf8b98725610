#include "Notifications/NativeNotificationChannel.h"

#include "Core/AdaptBuffer.h"

namespace Vantrel::Notifications {

void NativeNotificationChannel::storeAAF(const Buffer& aaf)
{
    m_pendingAAF = aaf;
    ++m_undeliveredEvents;
}

void NativeNotificationChannel::notify()
{
    std::unique_lock lock(m_mutex);
    if (!requiresNotify())
        return;
    --m_undeliveredEvents;
    const Buffer aaf = m_pendingAAF;
    lock.unlock();

    m_notification.onNotification(Core::adapt_buffer(aaf));
}

} // namespace Vantrel::Notifications
