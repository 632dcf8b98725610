#pragma once

#include "Model/Forward.h"

#include <cstdint>

namespace Vantrel {

class IEventNotifier;
class MediaSessionInternal;

/// Describes the input of a session. There is one for each format.
class IAssetInfoExtractor {
public:
    virtual ~IAssetInfoExtractor() = default;

    /// Reads through the session's container. `extractionFlag` is handed on to the fixing of the tracks.
    virtual AssetInfo_ptr extract(const MediaSessionInternal& session, bool extractionFlag) = 0;

    /// Lets the extractor report its states and notice a read that hangs. The notifier may be null and is not owned.
    virtual void setEventNotifier(IEventNotifier* /*notifier*/, std::int64_t /*hangDetectionMilliseconds*/) {}
};

} // namespace Vantrel
