#include "Notifications/AAFNotificationChannel.h"

#include "Kiv/Log.h"

namespace Vantrel::Notifications {

void AAFNotificationChannel::registerChainObject(VantrelObject& object)
{
    auto* const creator = dynamic_cast<AAF::IAAFCreator*>(&object);
    if (!creator)
        return;
    const std::lock_guard lock(m_creatorMutex);
    m_creator = creator;
    creator->initializedEvent().registerObserver(Observer::create<&AAFNotificationChannel::onAAFInitialized>(this));
    creator->aafWrittenEvent().registerObserver(Observer::create<&AAFNotificationChannel::onAAFWritten>(this));
}

void AAFNotificationChannel::unregisterChainObject(VantrelObject& object)
{
    auto* const creator = dynamic_cast<AAF::IAAFCreator*>(&object);
    if (!creator)
        return;
    const std::lock_guard lock(m_creatorMutex);
    creator->initializedEvent().unregisterObserver(Observer::create<&AAFNotificationChannel::onAAFInitialized>(this));
    creator->aafWrittenEvent().unregisterObserver(Observer::create<&AAFNotificationChannel::onAAFWritten>(this));
    if (m_creator == creator)
        m_creator = nullptr;
}

void AAFNotificationChannel::setTrigger(Utilities::Thread::IJobTrigger* trigger)
{
    const std::lock_guard lock(m_mutex);
    m_trigger = trigger;
}

std::int64_t AAFNotificationChannel::timeUntilRun()
{
    const std::lock_guard lock(m_mutex);
    if (requiresNotify())
        return std::numeric_limits<std::int64_t>::min();
    if (!m_creator)
        return never;
    return notificationInterval() - (Clock::now() - m_lastNotification) / std::chrono::milliseconds(1);
}

void AAFNotificationChannel::run()
{
    try {
        notify();
    } catch (...) {
        restartInterval();
        throw;
    }
    restartInterval();
}

void AAFNotificationChannel::wakeScheduler()
{
    if (m_trigger)
        m_trigger->trigger();
}

std::optional<AAFNotificationChannel::Buffer> AAFNotificationChannel::serializeCurrentAAF()
{
    const std::lock_guard lock(m_creatorMutex);
    const AAF::IAAFCreator* const creator = m_creator;
    return creator ? std::optional(creator->serializeAAF()) : std::nullopt;
}

void AAFNotificationChannel::onAAFInitialized(const void*, const Buffer& aaf)
{
    VANTREL_LOG_INFO(logName() << L" received initial AAF of size: " << aaf.size() << L".");
    receiveAAF(aaf);
}

void AAFNotificationChannel::onAAFWritten(const void*, const Buffer& aaf)
{
    VANTREL_LOG_INFO(logName() << L" received AAF update of size: " << aaf.size() << L".");
    receiveAAF(aaf);
}

void AAFNotificationChannel::receiveAAF(const Buffer& aaf)
{
    const std::lock_guard lock(m_mutex);
    storeAAF(aaf);
    wakeScheduler();
}

void AAFNotificationChannel::restartInterval()
{
    const std::lock_guard lock(m_mutex);
    m_lastNotification = Clock::now();
}

} // namespace Vantrel::Notifications
