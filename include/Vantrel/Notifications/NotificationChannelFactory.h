#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/Notifications/INotification.h>
#include <Vantrel/Notifications/INotificationChannel.h>
#include <Vantrel/Types.h>

namespace Vantrel::Notifications {

/// Makes the channels that a host registers with a job or an AAF creator. Any thread may use it.
class VANTREL_API NotificationChannelFactory {
public:
    static NotificationChannelFactory& getInstance();

    /// Checks the AAF and the head frame into the asset-management service at the HTTP or HTTPS URL `endPoint`.
    /// `daltrixURI` is the path at which to create the asset, or the identifier of one to update.
    INotificationChannel_ptr createDaltrixWebServicesChannel(const Core::WChar* endPoint, const Core::WChar* daltrixURI,
                                                             const Core::WChar* userName, const Core::WChar* password);

    /// Hands each AAF to `notification`, which must outlive the channel.
    INotificationChannel_ptr createNativeChannel(INotification& notification);

    /// Always throws `NotImplemented`.
    INotificationChannel_ptr createTroskChannel(const Core::WChar*, const Core::WChar*, const Core::WChar*,
                                                const Core::WChar*, const Core::WChar*);

private:
    NotificationChannelFactory() = default;
};

} // namespace Vantrel::Notifications
