#pragma once

#include "Notifications/AAFNotificationChannel.h"

#include <Vantrel/Notifications/INotification.h>

namespace Vantrel::Notifications {

/// Calls the host once for each AAF event, always with the latest AAF.
class NativeNotificationChannel final : public AAFNotificationChannel {
public:
    explicit NativeNotificationChannel(INotification& notification) : m_notification(notification) {}

    void checkSupressedErrors() override {}
    void abort() override {}

private:
    std::wstring logName() const override { return L"NativeNotificationChannel"; }
    void storeAAF(const Buffer& aaf) override;
    bool requiresNotify() const override { return m_undeliveredEvents > 0; }
    void notify() override;

    INotification& m_notification;
    Buffer m_pendingAAF;
    std::size_t m_undeliveredEvents = 0;
};

} // namespace Vantrel::Notifications
