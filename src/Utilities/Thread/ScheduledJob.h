#pragma once

#include "Utilities/Thread/BackgroundJob.h"

#include <limits>

namespace Vantrel::Utilities::Thread {

/// Wakes a scheduler.
class IJobTrigger {
public:
    virtual ~IJobTrigger() = default;

    /// Any thread may call it, also while it holds locks of its own.
    virtual void trigger() = 0;
};

/// A job that stays with a `SchedulerThread` and is run whenever it is due.
class IScheduledJob : public IBackgroundJob {
public:
    /// The `timeUntilRun` of a job that is not due at any time.
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

    /// The job pulls the trigger whenever `timeUntilRun` may have become smaller. Null takes it away.
    virtual void setTrigger(IJobTrigger* trigger) = 0;

    /// In milliseconds; zero or less is due now. Asked often and with the scheduler locked, so it must be cheap.
    virtual std::int64_t timeUntilRun() = 0;
};

} // namespace Vantrel::Utilities::Thread
