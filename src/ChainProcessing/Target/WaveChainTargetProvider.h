#pragma once

#include "ChainProcessing/Target/FileChainTargetProvider.h"

namespace Vantrel::ChainProcessing {

/// Wave files: one for each channel of PCM sound, and nothing else.
class WaveChainTargetProvider final : public FileChainTargetProvider {
public:
    WaveChainTargetProvider() : FileChainTargetProvider(L"WaveChainTargetProvider") {}

    bool trackKindSupported(TrackInfo::TrackType kind) const override
    {
        return kind == TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
    }
    void validateTargetTrack(const EssenceTrackInfo& track) const override;
    void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t& silentTracksToAdd) const override;
    Processors::PullTargetProcessor_ptr createTargetProcessor(const wchar_t* name,
                                                              AssetInfo_const_ptr assetInfo) override;
};

} // namespace Vantrel::ChainProcessing
