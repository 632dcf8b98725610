#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/IProgress.h>
#include <Vantrel/MemoryProfileMode.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>
#include <Vantrel/VantrelObject.h>

namespace Vantrel {
class IEssenceInfo;
class IEventNotifier;
} // namespace Vantrel

namespace Vantrel::ChainProcessing {

/// What a conversion and a player have in common. While one thread runs the chain, others may call `abort`,
/// `currentProgress` and `setMemoryProfileMode`.
class VANTREL_API ChainManagerCommon : public virtual VantrelObject {
public:
    using MemoryProfileMode = ChainProcessing::MemoryProfileMode;
    using enum ChainProcessing::MemoryProfileMode;

    /// Required before the chain runs; the notifier must outlive the run. Both intervals are in milliseconds. A chain
    /// that makes no progress for four hang-detection intervals is aborted; a hang-detection interval that is not
    /// positive is a minute.
    virtual void setEventNotifier(IEventNotifier* eventNotifier, Core::Int64 hangDetectionInterval,
                                  Core::Int64 progressNotifyInterval) = 0;

    /// Stops a running chain and leaves the target unfinished. Throws `OperationNotAllowed` before the run.
    virtual void abort() = 0;

    /// Owned by the manager. Throws `InvalidState` until the run has analysed the source.
    virtual const IEssenceInfo* sourceEssenceInfo() const = 0;

    /// A snapshot; empty before the run.
    virtual Core::SharedPtr<const ProgressItem> currentProgress() const = 0;

    /// Takes effect at once, also on a running chain. A new manager is in `MEMORY_PROFILE_DEFAULT`.
    virtual void setMemoryProfileMode(MemoryProfileMode mode) = 0;
    virtual MemoryProfileMode memoryProfileMode() const = 0;
};

} // namespace Vantrel::ChainProcessing
