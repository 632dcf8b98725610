#pragma once

#include "Utilities/Thread/ScheduledJob.h"

#include <Vantrel/VantrelObject.h>

namespace Vantrel::ChainProcessing {

/// Watches the objects of a chain, and does its own work on a scheduler's thread.
class IChainListener : public Utilities::Thread::IScheduledJob {
public:
    /// Every object of the chain is shown; the listener picks by type. It may use an object until it is unregistered.
    virtual void registerChainObject(VantrelObject& object) = 0;
    virtual void unregisterChainObject(VantrelObject& object) = 0;

    /// Whether it must run on the thread that runs the job instead.
    virtual bool requiresMainThread() const = 0;
};

} // namespace Vantrel::ChainProcessing
