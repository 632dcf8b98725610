#pragma once

#include "Jobs/MediaSessionInternal.h"
#include "OzmFI/OzmFIReadingObjectsContainer.h"

namespace Vantrel::OzmFI {

/// The session of a clip that a file-import container handler reads. The job's input is a file-based asset of kind
/// `OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET` whose meta file is the clip reference. Opens nothing until asked.
class OzmFIMediaSession final : public MediaSessionInternal {
public:
    explicit OzmFIMediaSession(const JobDefinition& job);
    ~OzmFIMediaSession() override;

    OzmFIReadingObjectsContainer& getContainer() const override { return m_container; }

private:
    mutable OzmFIReadingObjectsContainer m_container;
};

} // namespace Vantrel::OzmFI
