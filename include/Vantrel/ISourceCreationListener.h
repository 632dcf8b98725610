#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>

#include <cstddef>

namespace Vantrel {

/// Chooses the tracks of a source that take part in a job. They keep the source's order, and with none chosen all
/// take part. Both calls throw `InvalidState` once processing has started.
class VANTREL_API ITrackSelector {
public:
    virtual ~ITrackSelector() = default;

    /// The index counts the tracks of the kinds that the target takes. One beyond them fails the job later.
    virtual void selectTrack(std::size_t trackIndex) = 0;

    /// Throws `NotFound` for an ID that the source does not have. The ID of a track of a kind that the target does
    /// not take gives `NotFound` too: here if the source is open already, else as the failure of the job.
    virtual void selectTrackByID(Core::UInt32 trackID) = 0;
};

/// Implemented by a host that wants only some tracks of a file-based input.
class VANTREL_API ISourceCreationListener : public Core::PublicAllocation {
public:
    virtual ~ISourceCreationListener() = default;

    /// Called on the thread that builds the chain. Make the choice before returning.
    virtual void onSourceCreated(ITrackSelector& selector) = 0;
};

using ISourceCreationListener_ptr = Core::SharedPtr<ISourceCreationListener>;

} // namespace Vantrel
