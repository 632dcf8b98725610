/*
 * Deals with the bounded edit unit size of tracks at both ends of a chain. On the source side it
 * asks the source processor to detect sizes, depending on the container templates in the presets
 * and on the tracks. On the target side it writes the sizes that the presets ask for into the
 * track descriptions. A size of 0 is treated as not known, and presets may be null throughout.
 */
#include "ChainProcessing/Builder/EditUnitBounds.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "PresetsAndOverrides/Utilities.h"
#include "Processors/SourcePushProcessor.h"

#include <Vantrel/IMediaAsset.h>

namespace Vantrel::ChainProcessing {

namespace {

using PresetsAndOverrides::ContainerTemplate;
using PresetsAndOverrides::TargetPresets;

constexpr bool deepSearch = true;
constexpr bool shallowSearch = false;

bool hasTemplate(const TargetPresets* presets, ContainerTemplate wanted)
{
    // False without presets, so a true result also tells the caller that the pointer can be used.
    return presets &&
           PresetsAndOverrides::Utilities::hasContainerConstraintTemplate(presets->m_containerConstraints, wanted);
}

std::uint32_t boundUnderPresets(const EssenceTrackInfo& track, std::size_t index, const TargetPresets& presets)
{
    // The presets are applied to a clone, so the real track stays as it is. If they leave the size
    // alone, the track's own size comes back.
    const EssenceTrackInfo_ptr trial = track.clone();
    PresetsAndOverrides::Utilities::applyTrackParameters(trial, index, presets.m_trackParameters, false);
    return trial->m_boundedEditUnitSize;
}

bool willBeEncoded(const EssenceTrackInfo& track, const IMediaAsset& targetAsset)
{
    // Only picture and sound tracks can count as encoded; an empty template counts as none.
    return (track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE && *targetAsset.videoTemplate()) ||
           (track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND && *targetAsset.audioTemplate());
}

void logBoundChange(std::uint32_t computed, std::uint32_t preset, std::size_t index)
{
    // Only the log level differs, as the caller applies the preset either way: 800 over a computed
    // 1000 warns, 1200 over 1000 is just noted.
    if (preset < computed) {
        VANTREL_LOG_WARN(L"TargetPreset contains BoundedEditUnitSize value "
                         << preset << L" which less than calculated " << computed << L" in track with index " << index
                         << L".");
    } else {
        VANTREL_LOG_INFO(L"BoundedEditUnitSize was changed from " << computed << L" to " << preset
                                                                  << L" in track with index " << index << L".");
    }
}

} // namespace

void applyBoundsDetectionLogicIfNeeded(Processors::SourcePushProcessor& source, const AssetInfo& sourceInfo,
                                       const TargetPresets* presets)
{
    Processors::BoundsDetectionRules rules;
    if (hasTemplate(presets, ContainerTemplate::SONY_XDCAM) || hasTemplate(presets, ContainerTemplate::SONY_XAVC)) {
        const DataTrackInfo_const_ptr data = AssetInfoHandler::dataTrack(sourceInfo, 0);
        // A size other than 0 is already known and needs no search. Only the first data track is
        // looked at.
        if (data && data->m_boundedEditUnitSize == 0)
            rules[TrackInfo::ASSETINFO_TRACKTYPE_DATA] = deepSearch;
    }
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(sourceInfo, 0);
    if (picture && PictureTrackInfoHandler::isXAVCIntra4k(*picture))
        rules[TrackInfo::ASSETINFO_TRACKTYPE_PICTURE] = shallowSearch;

    // Empty rules are held back here, because `adjustForCBEWrapping` sends an empty set as a
    // request in its own right.
    if (!rules.empty() && source.supportsForceDetectBoundedEditUnitSize())
        source.forceDetectBoundedEditUnitSize(rules);
}

void adjustForCBEWrapping(Processors::SourcePushProcessor& source, const AssetInfo& sourceInfo,
                          const TargetPresets* presets, const IMediaAsset& targetAsset)
{
    // Also covers null presets, which the loop below dereferences.
    if (!hasTemplate(presets, ContainerTemplate::REQUEST_CBE_WRAPPING))
        return;

    for (std::size_t index = 0; index < sourceInfo.m_tracks.size(); ++index) {
        const EssenceTrackInfo& track = *sourceInfo.m_tracks[index];
        // Detection is needed only for a track whose size is unknown, is not supplied by the
        // presets, and will not be replaced by encoding.
        if (track.m_boundedEditUnitSize == 0 && boundUnderPresets(track, index, *presets) == 0 &&
            !willBeEncoded(track, targetAsset)) {
            // The request goes to the source as a whole, so the first such track settles it.
            source.forceDetectBoundedEditUnitSize({});
            return;
        }
    }
}

void applyBoundedEditUnitSizeTargetPreset(std::vector<EssenceTrackInfo_const_ptr>& tracks, const TargetPresets* presets)
{
    if (!presets)
        return;

    for (std::size_t index = 0; index < tracks.size(); ++index) {
        // The index is the track's position among the target's inputs, and the presets are matched
        // by it.
        const std::uint32_t bound = boundUnderPresets(*tracks[index], index, *presets);
        if (bound == tracks[index]->m_boundedEditUnitSize)
            continue;
        logBoundChange(tracks[index]->m_boundedEditUnitSize, bound, index);
        // The description is shared and const, so a changed clone takes its place in the list and
        // other holders keep the old size.
        const EssenceTrackInfo_ptr changed = tracks[index]->clone();
        changed->m_boundedEditUnitSize = bound;
        tracks[index] = changed;
    }
}

} // namespace Vantrel::ChainProcessing
