#pragma once

#include "Jobs/MediaSessionInternal.h"
#include "OpAtom/MoravelReadingObjectsContainer.h"

namespace Vantrel::OpAtom {

/// The session of an OP-Atom master clip: its atom files, and optionally the AAF that describes it.
/// The container lives exactly as long as the session; the files are opened when they are first needed.
class MoravelOpAtomMediaSession final : public MediaSessionInternal {
public:
    explicit MoravelOpAtomMediaSession(const JobDefinition& job);

    MoravelReadingObjectsContainer& getContainer() const override { return m_container; }

private:
    mutable MoravelReadingObjectsContainer m_container;
};

} // namespace Vantrel::OpAtom
