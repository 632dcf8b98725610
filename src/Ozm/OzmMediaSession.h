#pragma once

#include "Jobs/MediaSessionInternal.h"
#include "Ozm/OzmReadingObjectsContainer.h"

namespace Vantrel::Ozm {

/// The session of a clip that a media-access plug-in reads. The job's input is the clip's AAF, as meta file.
class OzmMediaSession final : public MediaSessionInternal {
public:
    /// Opens nothing.
    explicit OzmMediaSession(const JobDefinition& job) : MediaSessionInternal(job) {}

    OzmReadingObjectsContainer& getContainer() const override { return m_container; }

private:
    mutable OzmReadingObjectsContainer m_container;
};

} // namespace Vantrel::Ozm
