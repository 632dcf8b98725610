#pragma once

#include "ChainProcessing/Target/BaseChainTargetProvider.h"

#include <cstdint>

namespace Vantrel {
class InFileEditTargetAsset;
}

namespace Vantrel::ChainProcessing {

/// The target of an in-file edit, whose tracks the edited file dictates: the chain must deliver them track for track,
/// and its sound is interleaved as the file's is.
class MXFInFileEditChainTargetProvider final : public BaseChainTargetProvider {
public:
    /// Throws `InvalidFormat` unless the asset is an in-file edit target.
    void setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
               const MediaParameters& mediaParameters) override;

    void customizeTargetPictureTracks(PictureTrackMappings& mappings) const override;
    void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t& silentTracksToAdd) const override;
    void customizeTargetDataTracks(DataTrackMappings& mappings) const override;

    Processors::PullTargetProcessor_ptr createTargetProcessor(const wchar_t* name,
                                                              AssetInfo_const_ptr assetInfo) override;
    bool requiresPCMMultiplexing(unsigned& channelsPerTrack, unsigned& numberOfTracks) const override;

private:
    void requireSetUp() const;
    const AssetInfo& fileAssetInfo() const;
    void decideLayout(const SoundTrackMappings& mappings, std::uint32_t sourceChannels) const;

    const InFileEditTargetAsset* m_targetAsset = nullptr;
    const MediaSessionInternal* m_session = nullptr;
    // Decided by the sound customisation, which the builder calls before it asks for multiplexing.
    mutable bool m_requiresPCMMultiplexing = false;
    mutable std::uint32_t m_requiredChannelInterleaving = 0;
    mutable std::uint32_t m_requiredNumberOfTracks = 0;
};

} // namespace Vantrel::ChainProcessing
