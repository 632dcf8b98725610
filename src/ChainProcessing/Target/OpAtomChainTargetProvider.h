#pragma once

#include "ChainProcessing/Target/FileChainTargetProvider.h"

#include <cstdint>

namespace Vantrel::ChainProcessing {

/// A master clip of OP-Atom files and its AAF: one file for each track, so sound goes into mono tracks, and only
/// ancillary data is kept. The picture's head frame is taken on the way.
class OpAtomChainTargetProvider final : public FileChainTargetProvider {
public:
    OpAtomChainTargetProvider() : FileChainTargetProvider(L"OpAtomChainTargetProvider") {}

    void setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
               const MediaParameters& mediaParameters) override;

    void validateTargetTrack(const EssenceTrackInfo& track) const override;
    bool fillerSupported() const override { return true; }

    void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t& silentTracksToAdd) const override;
    void customizeTargetDataTracks(DataTrackMappings& mappings) const override;
    void customizePictureProcessingInjector(const PictureTrackMappings& mappings,
                                            std::unique_ptr<IChainInjector>& injector) const override;

    Processors::PullTargetProcessor_ptr createTargetProcessor(const wchar_t* name,
                                                              AssetInfo_const_ptr assetInfo) override;

private:
    std::uint64_t m_headFrameOffset = 0;
};

} // namespace Vantrel::ChainProcessing
