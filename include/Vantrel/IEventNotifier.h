#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Types.h>

namespace Vantrel {

class FileBasedAsset;
class IProgress;
class IWarning;
class ProcessingState;

/// Implemented by a host that wants to follow a job. The library never owns it: keep it alive until the work ends.
///
/// While a chain runs, the calls come on the thread that called `run`; while metadata is extracted, on a thread that
/// extracts. The arguments are valid only during the call.
class VANTREL_API IEventNotifier : public Core::PublicAllocation {
public:
    virtual ~IEventNotifier() = default;

    /// `sourceDuration` is the length of the job in edit units, or -1 where it is not known, as for a file that is
    /// still growing or host samples of no stated duration.
    virtual void onProgress(const IProgress& progress, Core::Int64 sourceDuration) = 0;
    virtual void onWarning(const IWarning& warning) = 0;
    virtual void onStateUpdate(const ProcessingState& state) = 0;
    /// The files of the target, or their paths, are now those of `asset`.
    virtual void onMediaAssetLocationChanged(const FileBasedAsset& asset) = 0;
};

} // namespace Vantrel
