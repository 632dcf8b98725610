#pragma once

#include "Jobs/MediaSessionInternal.h"

namespace Vantrel::Utilities {

/// The session of a job whose input needs no container, such as samples that the host pushes.
class MediaSessionGeneric final : public MediaSessionInternal {
public:
    using MediaSessionInternal::MediaSessionInternal;

    /// Throws `NotImplemented`.
    IReadingObjectsContainer& getContainer() const override;
};

} // namespace Vantrel::Utilities
