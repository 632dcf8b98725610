#include "Handlers/AssetInfoHandler.h"

#include "Handlers/CompoundTrackInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/MultiChannelAudioInfo.h"

namespace Vantrel {

namespace {

void fixTrack(EssenceTrackInfo& track, bool checkOnly)
{
    using enum TrackInfo::TrackType;
    switch (track.m_trackType) {
    case ASSETINFO_TRACKTYPE_PICTURE:
        return PictureTrackInfoHandler::fix(dynamic_cast<PictureTrackInfo&>(track), checkOnly);
    case ASSETINFO_TRACKTYPE_SOUND: return SoundTrackInfoHandler::fix(dynamic_cast<SoundTrackInfo&>(track), checkOnly);
    case ASSETINFO_TRACKTYPE_COMPOUND:
        return CompoundTrackInfoHandler::fix(dynamic_cast<CompoundTrackInfo&>(track), checkOnly);
    case ASSETINFO_TRACKTYPE_DATA: return;
    default: KIV_THROW(NotImplemented, L"Not implemented track info type");
    }
}

} // namespace

void AssetInfoHandler::fix(AssetInfo& assetInfo, bool checkOnly)
{
    if (assetInfo.m_multiChannelAudioInfo)
        assetInfo.m_multiChannelAudioInfo->validateConsistency();
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks)
        fixTrack(*track, checkOnly);
}

} // namespace Vantrel
