#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>

namespace Vantrel {

class JobDefinition;

/// What a session keeps open for reading its input. Each format has a type of its own.
class VANTREL_API IReadingObjectsContainer : public Core::PublicAllocation {
public:
    virtual ~IReadingObjectsContainer() = default;
};

/// One job with its input, which is opened once and shared by everything that reads it. Made by `IOFactory`.
///
/// Chain managers and descriptions refer to their session without owning it: keep it for as long as you use them.
/// Destroying the session of an in-file edit writes the file's metadata.
class VANTREL_API MediaSession : public Core::PublicAllocation {
public:
    virtual ~MediaSession() = default;

    /// The session's own copy of the job.
    virtual const JobDefinition& jobDefinition() const = 0;
    virtual JobDefinition& jobDefinition() = 0;

    /// Lives as long as the session. Throws `NotImplemented` for an input that needs none.
    virtual IReadingObjectsContainer& getContainer() const = 0;
};

using MediaSession_ptr = Core::SharedPtr<MediaSession>;

} // namespace Vantrel
