#pragma once

#include "ChainProcessing/Target/FileChainTargetProvider.h"

namespace Vantrel::ChainProcessing {

/// An OP1a file: PCM goes into mono tracks, whose number is rounded up with silence to one that broadcasters expect.
class Op1aChainTargetProvider final : public FileChainTargetProvider {
public:
    Op1aChainTargetProvider() : FileChainTargetProvider(L"Op1aChainTargetProvider") {}

    void validateTargetTrack(const EssenceTrackInfo& track) const override;
    void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t& silentTracksToAdd) const override;
    bool takesSoundTrackWhole(const SoundTrackInfo& source, const SoundTrackInfo& target,
                              const PictureTrackMappings& pictures, bool withData) const override;
    Processors::PullTargetProcessor_ptr createTargetProcessor(const wchar_t* name,
                                                              AssetInfo_const_ptr assetInfo) override;

private:
    void validateSound(const SoundTrackInfo& sound) const;
    std::size_t silentTracksFor(std::size_t tracks) const;
};

} // namespace Vantrel::ChainProcessing
