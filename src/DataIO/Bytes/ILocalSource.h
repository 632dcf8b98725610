#pragma once

#include "platform/MXF/DataIO/DataSource.h"

namespace Vantrel::DataIO {

/// A second base of byte sources over a file, for which a seek or a small read costs next to nothing. A cache in front
/// of one need not load whole pages, as it must where each seek means a new transfer from a server.
class ILocalSource {
public:
    /// A proxy answers for the source that it wraps.
    virtual bool isLocal() const { return true; }

protected:
    ~ILocalSource() = default;
};

inline bool isLocalSource(const MXF::SDK::DataIO::DataSource& source)
{
    const auto* local = dynamic_cast<const ILocalSource*>(&source);
    return local && local->isLocal();
}

} // namespace Vantrel::DataIO
