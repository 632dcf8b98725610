#pragma once

#include "Jobs/IAssetInfoExtractor.h"

#include <cstdint>
#include <memory>

namespace Vantrel::Op1a {

/// Describes an OP1a file by its header metadata. One extraction at a time.
class MXFAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    MXFAssetInfoExtractor();
    ~MXFAssetInfoExtractor() override;

    /// Reads on a thread of its own while the caller waits, for a growing file until the job's in point is there.
    /// Each period that passes is reported to the notifier, if there is one; after a period without growth the file
    /// counts as complete. With `check`, faults of the descriptors are failures instead of being fixed.
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool check) override;

    /// The same on the calling thread, with nothing to end a wait for growth, and without fixing the tracks.
    AssetInfo_ptr extractSync(const MediaSessionInternal& session, bool check);

    /// The period is a minute until it is set. A period that is not positive is no period: a host that sets none passes
    /// 0, and looking for a stall at every turn would report one in any extraction, however quick.
    void setEventNotifier(IEventNotifier* notifier, std::int64_t periodInMilliseconds) override;

    /// For callers that want only the description.
    void skipWaitingForInPoint();

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Op1a
