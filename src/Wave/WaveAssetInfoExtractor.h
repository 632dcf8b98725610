#pragma once

#include "Jobs/IAssetInfoExtractor.h"

namespace Vantrel::Wave {

/// Describes Wave files of integer PCM by their headers, each as one sound track. The first that has samples gives the
/// duration.
class WaveAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool checkOnly) override;
    void setEventNotifier(IEventNotifier* notifier, std::int64_t) override { m_notifier = notifier; }

private:
    IEventNotifier* m_notifier = nullptr;
};

} // namespace Vantrel::Wave
