#pragma once

#include "Jobs/IAssetInfoExtractor.h"

#include <memory>

namespace Vantrel::OpAtom {

/// Describes an OP-Atom master clip. Which tracks it has, in which order and with which identity comes from its AAF
/// when the input names one, and otherwise from the master mob of its first atom file; each track is then described
/// from the atom file that carries it, found by its file package or by its physical source.
///
/// One call at a time; the same extractor may serve several sessions one after another. Failures of the AAF layer
/// come out as `MoravelException`.
class MoravelOpAtomAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    MoravelOpAtomAssetInfoExtractor();
    ~MoravelOpAtomAssetInfoExtractor() override;

    /// Throws `InvalidFormat` for an input of another kind and for a track that no atom file fills.
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool extractionFlag) override;
    /// Passed on to the reading of the AAF, which hands its warnings to the notifier.
    void setEventNotifier(IEventNotifier* notifier, std::int64_t hangDetectionMilliseconds) override;

    /// Completes a description whose tracks are already the clip's, with the session's atom files, and fixes it.
    /// A failure may leave some tracks completed.
    void extract(const MediaSessionInternal& session, AssetInfo& assetInfo);

    /// With it, a track that no atom file fills stays as it was described. Off at first.
    void setAllowUnlinkedTracks(bool allow);
    bool allowUnlinkedTracks() const;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OpAtom
