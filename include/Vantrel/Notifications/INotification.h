#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/QVBufferHolder.h>

namespace Vantrel::Notifications {

/// Implemented by a host that wants each AAF that a job writes.
class VANTREL_API INotification : public Core::PublicAllocation {
public:
    virtual ~INotification() = default;

    /// `aaf` is the whole file, and may be kept. Called on a thread of the library, one call at a time; an exception
    /// ends the notifications.
    virtual void onNotification(const DataIO::QVBufferHolder& aaf) = 0;
};

} // namespace Vantrel::Notifications
