#pragma once

#include "Notifications/IAAFCreator.h"
#include "Notifications/IChainNotificationChannel.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace Vantrel::Notifications {

/// What the channels have in common: they collect an AAF creator's events on the thread that fires them, and are due
/// at once when they have work, and otherwise once an interval for as long as the creator is registered.
class AAFNotificationChannel : public IChainNotificationChannel, public ChainProcessing::IChainListener {
public:
    /// One of 0, which would make the channel due at every turn of the scheduler, is the default.
    void setNotificationInterval(Core::UInt32 milliseconds) override
    {
        m_interval = milliseconds > 0 ? milliseconds : defaultInterval;
    }
    Core::UInt32 notificationInterval() const { return m_interval; }
    ChainProcessing::IChainListener& chainListener() override { return *this; }

    void registerChainObject(VantrelObject& object) override;
    void unregisterChainObject(VantrelObject& object) override;
    bool requiresMainThread() const override { return false; }
    void setTrigger(Utilities::Thread::IJobTrigger* trigger) override;
    std::int64_t timeUntilRun() override;
    void run() final;

protected:
    using Buffer = Kiv::DataIO::BufferHolder;

    /// How the channel names itself in the log.
    virtual std::wstring logName() const = 0;

    /// These two are called with `m_mutex` held.
    virtual void storeAAF(const Buffer& aaf) = 0;
    virtual bool requiresNotify() const = 0;

    /// One run's work, on the scheduler's thread with no lock held.
    virtual void notify() = 0;

    /// Call it with `m_mutex` held.
    void wakeScheduler();

    /// Nothing if no creator is registered. Call it without `m_mutex`.
    std::optional<Buffer> serializeCurrentAAF();

    mutable std::mutex m_mutex;

private:
    using Clock = std::chrono::steady_clock;
    using Observer = Core::Delegate<Buffer>;

    void onAAFInitialized(const void* sender, const Buffer& aaf);
    void onAAFWritten(const void* sender, const Buffer& aaf);
    void receiveAAF(const Buffer& aaf);
    void restartInterval();

    static constexpr Core::UInt32 defaultInterval = 180'000;

    std::atomic<Core::UInt32> m_interval = defaultInterval;
    Clock::time_point m_lastNotification = Clock::now();
    Utilities::Thread::IJobTrigger* m_trigger = nullptr;

    /// Held while the creator is in use, so that it is not unregistered and destroyed meanwhile. Taken before
    /// `m_mutex`.
    std::mutex m_creatorMutex;
    std::atomic<AAF::IAAFCreator*> m_creator = nullptr;
};

} // namespace Vantrel::Notifications
