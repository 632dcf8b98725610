#pragma once

#include "Notifications/IChainListener.h"

#include <Vantrel/Notifications/INotificationChannel.h>

namespace Vantrel::Notifications {

/// A channel that learns what to report by listening to a chain.
class IChainNotificationChannel : public INotificationChannel {
public:
    /// What a controller or an AAF creator registers with its scheduler. It lives as long as the channel.
    virtual ChainProcessing::IChainListener& chainListener() = 0;
};

} // namespace Vantrel::Notifications
