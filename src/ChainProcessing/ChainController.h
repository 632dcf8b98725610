#pragma once

#include "ChainProcessing/Forward.h"

#include <Vantrel/ChainManager.h>
#include <Vantrel/VantrelObject.h>

#include <chrono>

namespace Vantrel::ChainProcessing {

/// Runs one chain. One thread calls `setupChain` and `run`; any other may abort, cancel or ask for progress.
class ChainController : public virtual VantrelObject {
public:
    /// After a failed `setupChain` or `run`.
    virtual void cleanup() = 0;

    /// Listeners run beside the chain and must outlive their registration.
    virtual void registerChainListener(IChainListener& listener) = 0;
    virtual void unregisterChainListener(IChainListener& listener) = 0;

    /// `sourceDuration` is the length of the material to convert, in edit units.
    virtual void setEventNotifier(IEventNotifier* eventNotifier, std::chrono::milliseconds hangDetectionInterval,
                                  std::chrono::milliseconds progressNotifyInterval, Core::Int64 sourceDuration) = 0;

    /// Takes every layer from the builder, creates its threads and preloads it.
    virtual void setupChain() = 0;
    /// Blocks until all threads have ended.
    virtual ChainManager::ConversionResult run() = 0;

    /// Stops every processor where it is.
    virtual void abort() = 0;
    /// Stops the source and lets the rest drain.
    virtual void cancel() = 0;

    virtual const ChainResult& result() const = 0;
    virtual Core::SharedPtr<const ProgressItem> currentProgress() const = 0;
    virtual void setMemoryProfileMode(ChainManagerCommon::MemoryProfileMode mode) = 0;
};

} // namespace Vantrel::ChainProcessing
