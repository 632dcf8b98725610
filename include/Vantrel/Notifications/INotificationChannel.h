#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>

namespace Vantrel::Notifications {

/// A way by which a job reports the files and head frames that it has written.
class VANTREL_API INotificationChannel : public Core::PublicAllocation {
public:
    virtual ~INotificationChannel() = default;

    /// The period of the channel's repeated work; three minutes by default, and where 0 is given.
    virtual void setNotificationInterval(Core::UInt32 milliseconds) = 0;

    /// Rethrows the last error that the channel kept to itself instead of failing the job.
    virtual void checkSupressedErrors() = 0;
};

using INotificationChannel_ptr = Core::SharedPtr<INotificationChannel>;

} // namespace Vantrel::Notifications
