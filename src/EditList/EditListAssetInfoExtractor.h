#pragma once

#include "Jobs/IAssetInfoExtractor.h"

#include <memory>

namespace Vantrel::EditList {

/// Describes the input of an `EditListMediaSession` whose job names a simple-sequence AAF composition: the
/// composition is read into an edit list, which the session's container keeps, normalised, its clips given sources
/// that reach their media files, and described as the common format that its tracks are converted to. When the job
/// has a target, that format follows the target and becomes the container's mezzanine format as well.
///
/// One extraction at a time. The AAF file stays open until the next extraction or the extractor's end. Failures of
/// the AAF layer come out as `MoravelException`, and those of reading a file as `IOError`; after a success the
/// warnings queued in the process go to the notifier, if there is one.
class EditListAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    EditListAssetInfoExtractor();
    ~EditListAssetInfoExtractor() override;

    /// `extractionFlag` has no effect. Throws `InvalidState` for a session of another kind.
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool extractionFlag) override;
    /// The interval is not used.
    void setEventNotifier(IEventNotifier* notifier, std::int64_t hangDetectionMilliseconds) override;

    /// With true, the format is computed as if the job had no target, and the container's is left alone.
    void setIgnoreTargetAsset(bool ignore);

    class Impl;

private:
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::EditList
