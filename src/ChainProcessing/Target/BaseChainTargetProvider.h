/*
 * Gives neutral answers to the whole target interface except `setup` and `createTargetProcessor`,
 * which stay pure virtual, so a concrete provider must supply those two. The customising methods
 * leave mappings and injectors as the builder made them, and a derived provider overrides only
 * where its container differs.
 */
#pragma once

#include "ChainProcessing/Target/IChainTargetProvider.h"

namespace Vantrel::ChainProcessing {

/// The answers that most targets share: every track is taken as it comes, with no gaps, scrubbing or multiplexing.
class BaseChainTargetProvider : public IChainTargetProvider {
public:
    bool trackKindSupported(TrackInfo::TrackType) const override { return true; }
    void validateTargetTrack(const EssenceTrackInfo&) const override {}
    bool fillerSupported() const override { return false; }

    void customizeTargetPictureTracks(PictureTrackMappings&) const override {}
    // The count is not touched, so the 0 with which it arrives stands.
    void customizeTargetSoundTracks(SoundTrackMappings&, std::size_t&) const override {}
    bool takesSoundTrackWhole(const SoundTrackInfo&, const SoundTrackInfo&, const PictureTrackMappings&,
                              bool) const override
    {
        // Refusing sends the track on to the ordinary fitting in `customizeTargetSoundTracks`.
        return false;
    }
    void customizeTargetDataTracks(DataTrackMappings&) const override {}

    void customizePictureProcessingInjector(const PictureTrackMappings&,
                                            std::unique_ptr<IChainInjector>&) const override
    {
    }
    void customizeSoundProcessingInjector(const SoundTrackMappings&, std::unique_ptr<IChainInjector>&) const override {}
    void customizeDataProcessingInjector(const DataTrackMappings&, std::unique_ptr<IChainInjector>&) const override {}

    bool scrubbingSupported() const override { return false; }
    // Neither count is written, so a caller may read them only after a true answer.
    bool requiresPCMMultiplexing(unsigned&, unsigned&) const override { return false; }
};

} // namespace Vantrel::ChainProcessing
