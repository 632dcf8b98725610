#include <Vantrel/Notifications/NotificationChannelFactory.h>

#include "DataIO/Network/URLParsing.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Notifications/DaltrixWebServicesNotificationChannel.h"
#include "Notifications/NativeNotificationChannel.h"

namespace Vantrel::Notifications {

NotificationChannelFactory& NotificationChannelFactory::getInstance()
{
    static NotificationChannelFactory instance;
    return instance;
}

INotificationChannel_ptr NotificationChannelFactory::createDaltrixWebServicesChannel(const Core::WChar* endPoint,
                                                                                     const Core::WChar* daltrixURI,
                                                                                     const Core::WChar* userName,
                                                                                     const Core::WChar* password)
{
    VANTREL_LOG_INFO(L"NotificationChannelFactory::createDaltrixWebServicesChannel - Endpoint: "
                     << DataIO::URLParsing::withoutCredentials(KIV_TEXT(endPoint)) << L" DaltrixURI: " << daltrixURI);
    return INotificationChannel_ptr(
        new DaltrixWebServicesNotificationChannel(endPoint, daltrixURI, userName, password));
}

INotificationChannel_ptr NotificationChannelFactory::createNativeChannel(INotification& notification)
{
    return INotificationChannel_ptr(new NativeNotificationChannel(notification));
}

INotificationChannel_ptr NotificationChannelFactory::createTroskChannel(const Core::WChar*, const Core::WChar*,
                                                                        const Core::WChar*, const Core::WChar*,
                                                                        const Core::WChar*)
{
    KIV_THROW(NotImplemented,
              L"NotificationChannelFactory is only a stub interface at the moment, needs to be implemented.");
}

} // namespace Vantrel::Notifications
