#pragma once

#include "Jobs/MediaSessionInternal.h"
#include "Model/TrackInfo.h"
#include "Processors/IMF/IMFTargetProcessor.h"

#include <atomic>
#include <vector>

namespace Vantrel::Processors::IMF {

/// Keeps the last asset that an inner target reported: the track file it writes.
class TargetAssetCallback final : public IMediaAssetCallback {
public:
    void mediaAssetChanged(const FileBasedAsset& asset) override { m_asset = asset; }
    const FileBasedAsset& asset() const { return m_asset; }

private:
    FileBasedAsset m_asset;
};

class IMFTargetProcessor::Impl {
public:
    /// One inner target. Entries never move: each target keeps a pointer to its entry's callback.
    struct EssenceTrackData {
        PullTargetProcessor_ptr m_targetProcessor;
        std::wstring m_trackFile;
        bool m_finished = false;
        TargetAssetCallback m_assetCallback;
        TrackInfo::TrackType m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_UNKNOWN;
    };

    Impl(AssetInfo_const_ptr assetInfo, const FileBasedAsset& targetAsset);

    /// Preloads each inner target in turn, completely.
    void initialize(CreatedFiles& created);
    /// The inner target has written its track file whole, which is still no output of the job's until the package
    /// that holds it is: a job that fails after it must not leave it behind as if it were one.
    static void trackFinished(EssenceTrackData& entry, CreatedFiles& created);
    /// Makes the folder if it is missing, claims it, and refuses one that holds a package or that another job holds.
    void setupPackageFolder(const MediaSessionInternal& session);
    /// Writes the package of the finished track files. The documents it writes are listed with what the job made.
    void packageIMFDeliverable(CreatedFiles& created);

    IMediaAssetCallback* m_mediaAssetCallback = nullptr;
    AssetInfo_const_ptr m_assetInfo;
    std::wstring m_outputPath;
    FileBasedAsset_ptr m_resultingAsset;
    const UserProductInfo* m_userProductInfo;
    std::vector<EssenceTrackData> m_essenceTrackData;
    std::atomic<bool> m_isPreloaded = false;
};

/// The letter that names the files of a track type; `NotImplemented` for a type that has none.
const wchar_t* trackEssenceKindID(TrackInfo::TrackType type);

} // namespace Vantrel::Processors::IMF
