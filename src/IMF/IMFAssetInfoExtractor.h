#pragma once

#include "Jobs/IAssetInfoExtractor.h"

#include <memory>

namespace Vantrel::IMF {

/// Describes an IMF package: the composition playlist that the input's meta file path names, played as an edit list
/// whose clips are its track files, found through the asset maps of its media file paths. The edit list and its
/// mezzanine format go into the session's edit-list container, and each track file is registered with its session
/// manager. Only what one segment with one resource per sequence can say is read: no packing list, and each track file
/// plays whole, whatever its resource's EntryPoint and SourceDuration say. Used by one thread at a time.
class IMFAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    /// Throws `OperationNotAllowed` while the feature toggle `ENABLE_IMF` is off.
    IMFAssetInfoExtractor();
    ~IMFAssetInfoExtractor() override;

    AssetInfo_ptr extract(const MediaSessionInternal& session, bool extractionFlag) override;
    /// Handed on to the extractors of the track files.
    void setEventNotifier(IEventNotifier* notifier, std::int64_t notificationPeriod) override;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::IMF
