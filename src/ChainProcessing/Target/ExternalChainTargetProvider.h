#pragma once

#include "ChainProcessing/Target/BaseChainTargetProvider.h"

namespace Vantrel::Sample {
class SampleBasedOutputAsset;
}

namespace Vantrel::ChainProcessing {

/// Outputs whose units go to the host. When the host has described the tracks it wants, the target tracks become
/// those, in order, with sound regrouped where the channel counts differ; otherwise they stay as computed.
class ExternalChainTargetProvider final : public BaseChainTargetProvider {
public:
    /// Throws `InvalidFormat` unless the target is a sample-based output.
    void setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
               const MediaParameters& mediaParameters) override;

    bool fillerSupported() const override;

    /// These throw `InvalidStructure` when the host describes more tracks of a kind than the chain can feed.
    void customizeTargetPictureTracks(PictureTrackMappings& mappings) const override;
    void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t& silentTracksToAdd) const override;
    void customizeTargetDataTracks(DataTrackMappings& mappings) const override;

    /// Throws `InvalidState` before `setup`.
    Processors::PullTargetProcessor_ptr createTargetProcessor(const wchar_t* name,
                                                              AssetInfo_const_ptr assetInfo) override;

    bool scrubbingSupported() const override { return true; }

private:
    AssetInfo_const_ptr hostTracks() const;

    const Sample::SampleBasedOutputAsset* m_targetAsset = nullptr;
    const MediaSessionInternal* m_session = nullptr;
};

} // namespace Vantrel::ChainProcessing
