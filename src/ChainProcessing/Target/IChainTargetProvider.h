#pragma once

#include "ChainProcessing/Forward.h"
#include "ChainProcessing/TrackMapping.h"
#include "Model/TrackInfo.h"

#include <cstddef>
#include <memory>

namespace Vantrel {
class IMediaAsset;
class MediaParameters;
} // namespace Vantrel

namespace Vantrel::ChainProcessing {

/// The half of a chain that depends on the kind of target: what its container accepts, and the processor that writes
/// it. Used by the thread that builds the chain, `setup` first.
///
/// The customisations may be asked several times, because the builder tries out each format that a source offers.
class IChainTargetProvider {
public:
    virtual ~IChainTargetProvider() = default;

    /// The session and the asset must outlive the provider.
    virtual void setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
                       const MediaParameters& mediaParameters) = 0;

    /// Source tracks of other kinds are left out of the chain.
    virtual bool trackKindSupported(TrackInfo::TrackType kind) const = 0;
    /// Throws when the container cannot hold the track.
    virtual void validateTargetTrack(const EssenceTrackInfo& track) const = 0;
    /// Whether the container can record a gap; if not, gaps are filled with black or silence.
    virtual bool fillerSupported() const = 0;

    // Fit the target tracks to the container, in place.
    virtual void customizeTargetPictureTracks(PictureTrackMappings& mappings) const = 0;
    /// `silentTracksToAdd` arrives as 0.
    virtual void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t& silentTracksToAdd) const = 0;
    /// Whether the container takes the source's one sound track as `target` describes it, channels unsplit, beside
    /// these pictures and, where `withData`, data. Asked before the sound is fitted; a track so taken is not.
    virtual bool takesSoundTrackWhole(const SoundTrackInfo& source, const SoundTrackInfo& target,
                                      const PictureTrackMappings& pictures, bool withData) const = 0;
    virtual void customizeTargetDataTracks(DataTrackMappings& mappings) const = 0;

    // Replace, wrap or extend the builder's injector, which may be null.
    virtual void customizePictureProcessingInjector(const PictureTrackMappings& mappings,
                                                    std::unique_ptr<IChainInjector>& injector) const = 0;
    virtual void customizeSoundProcessingInjector(const SoundTrackMappings& mappings,
                                                  std::unique_ptr<IChainInjector>& injector) const = 0;
    virtual void customizeDataProcessingInjector(const DataTrackMappings& mappings,
                                                 std::unique_ptr<IChainInjector>& injector) const = 0;

    /// `name` is the chain's, to which the provider appends a suffix of its own.
    virtual Processors::PullTargetProcessor_ptr createTargetProcessor(const wchar_t* name,
                                                                      AssetInfo_const_ptr assetInfo) = 0;

    virtual bool scrubbingSupported() const = 0;
    /// Whether mono sound must be interleaved into wider tracks. The counts are written only if so.
    virtual bool requiresPCMMultiplexing(unsigned& channelsPerTrack, unsigned& numberOfTracks) const = 0;
};

} // namespace Vantrel::ChainProcessing
