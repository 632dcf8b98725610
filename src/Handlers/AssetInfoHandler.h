#pragma once

#include "Core/TimeUtils.h"
#include "Handlers/JobInput.h"
#include "Model/AssetInfo.h"

#include <Vantrel/QVBufferHolder.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Vantrel {

class IMediaAssetDescription;
class InputMediaCut;
class MediaParameters;

/// The rules about whole assets. They hold no state; an asset that a rule failed on may be partly changed.
/// Each group below has a source of its own in Asset/.
class AssetInfoHandler {
public:
    AssetInfoHandler() = delete;

    // Access: the n-th track of a kind, or null. A compound track with only one part counts as that part too.

    static PictureTrackInfo_const_ptr pictureTrack(const AssetInfo& assetInfo, std::size_t index);
    static PictureTrackInfo_ptr pictureTrack(AssetInfo& assetInfo, std::size_t index);
    static SoundTrackInfo_const_ptr soundTrack(const AssetInfo& assetInfo, std::size_t index);
    static SoundTrackInfo_ptr soundTrack(AssetInfo& assetInfo, std::size_t index);
    static DataTrackInfo_const_ptr dataTrack(const AssetInfo& assetInfo, std::size_t index);
    static DataTrackInfo_ptr dataTrack(AssetInfo& assetInfo, std::size_t index);
    static CompoundTrackInfo_const_ptr compoundTrack(const AssetInfo& assetInfo, std::size_t index);
    static CompoundTrackInfo_ptr compoundTrack(AssetInfo& assetInfo, std::size_t index);

    static std::size_t tracksCount(const AssetInfo& assetInfo);
    static std::size_t pictureTracksCount(const AssetInfo& assetInfo);
    static std::size_t soundTracksCount(const AssetInfo& assetInfo);
    static std::size_t dataTracksCount(const AssetInfo& assetInfo);
    static std::size_t compoundTracksCount(const AssetInfo& assetInfo);
    static std::uint32_t soundChannelsCount(const AssetInfo& assetInfo);

    /// The frame rate of the asset, never an audio sampling rate. `isDefault` tells that nothing in the asset gave
    /// one, so that the result is 25.
    static MXF::SDK::Templates::Rational32 computeEditRate(const AssetInfo& assetInfo, bool* isDefault = nullptr);
    /// The asset's own, or the one that all its tracks share. Throws `OperationNotAllowed` if they disagree.
    static std::optional<MXF::SDK::Types::UUID> computeMediaContainerGUID(const AssetInfo& assetInfo);
    /// The asset's own, or the stem of a media file's name.
    static std::optional<std::wstring> computeMaterialName(const AssetInfo& assetInfo);

    // Fix

    /// Applies the track rules to every track. With `checkOnly`, the first wrong value throws `InvalidFormat` instead
    /// of being replaced.
    static void fix(AssetInfo& assetInfo, bool checkOnly);

    // Documents: UTF-8, validated against their schemas

    static AssetInfo_ptr load(const unsigned char* data, std::size_t size);
    static DataIO::QVBufferHolder assetInfoXML(const AssetInfo& assetInfo);
    static std::wstring assetInfoXMLString(const AssetInfo& assetInfo);
    static DataIO::QVBufferHolder essenceInfoXML(const AssetInfo& assetInfo);
    static DataIO::QVBufferHolder mediaAssetDescriptionXML(const AssetInfo& assetInfo);
    /// Accepts whatever transforms into a valid asset-information document.
    static AssetInfo_ptr loadMediaAssetDescription(const unsigned char* data, std::size_t size);
    static AssetInfo_ptr mediaAssetDescriptionToAssetInfo(const IMediaAssetDescription& description);

    // Physical source

    /// True while the physical source lists no tracks.
    static bool physicalSourceMutable(const AssetInfo& assetInfo);
    /// Gives a mutable physical source one track for each picture track, sound channel and data track. Unless it has
    /// a timecode track already, every track needs its frame pre-charge.
    static void populatePhysicalSource(AssetInfo& assetInfo);
    static void validatePhysicalSource(const AssetInfo& assetInfo);

    // Job: bringing the description of a whole source in line with what a job asks

    /// Narrows timecode, duration and fillers to the job's cut, and returns the part of the source that is processed.
    /// Finding the frame pre-charge reads the source, on the calling thread; `skipFramePreCharge` removes it instead.
    static Core::TimeRange adjustTemporalProperties(AssetInfo& assetInfo, const IJobInput& input,
                                                    bool skipFramePreCharge);
    /// For an asset that is already adjusted to `cut`, which may be null: the overrides speak of the whole source.
    static void applySourceOverrides(AssetInfo& assetInfo, const ISourceOverrides& overrides, const InputMediaCut* cut);
    static void fillMediaParameters(AssetInfo& assetInfo, const MediaParameters& parameters);
    /// Only OP-Atom inputs have descriptors to attach.
    static void extractRegXMLTrackDescriptors(AssetInfo& assetInfo, const IJobInput& input);
};

} // namespace Vantrel
