/*
 * Describes the tracks of an asset as XML, and derives new descriptions from it by applying
 * encoding labels or by filtering kinds of tracks. Both derivations change a clone and leave this
 * description's own asset information alone. The XML document and the RegXML track descriptors are
 * made on first demand and then kept.
 */
#include "Descriptions/MediaAssetDescription.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"

#include <Vantrel/EncodingFormatInterpreter.h>

namespace Vantrel {

namespace {

bool isGiven(const wchar_t* label)
{
    return label && *label;
}

// A label that is null or empty means no change for that kind. Such a track, like one that is
// neither picture nor sound, is returned as the same shared pointer.
EssenceTrackInfo_ptr targetTrack(const EssenceTrackInfo_ptr& track, const wchar_t* pictureLabel,
                                 const wchar_t* soundLabel)
{
    using ChainProcessing::EncodingFormatInterpreter;
    if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(track.get()); picture && isGiven(pictureLabel))
        return EncodingFormatInterpreter::computeTargetPictureTrackInfo(*picture, pictureLabel);
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(track.get()); sound && isGiven(soundLabel))
        return EncodingFormatInterpreter::computeTargetSoundTrackInfo(*sound, soundLabel);
    return track;
}

/// A kind of track that has no bit is always selected.
bool isSelected(const TrackInfo& track, int trackTypes)
{
    switch (track.m_trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
    // Compound tracks have no bit of their own and go with the picture tracks.
    case TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND: return trackTypes & IMediaAssetDescription::PICTURE_TRACKS;
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND: return trackTypes & IMediaAssetDescription::SOUND_TRACKS;
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA: return trackTypes & IMediaAssetDescription::DATA_TRACKS;
    default: return true;
    }
}

} // namespace

MediaAssetDescription::MediaAssetDescription(AssetInfo_const_ptr assetInfo) : m_assetInfo(std::move(assetInfo)) {}

void MediaAssetDescription::mediaAssetDescriptionXML(const unsigned char*& data, std::size_t& size) const
{
    // The caller gets a pointer into the kept document, which is why it is a member and not a
    // local.
    if (m_document.empty())
        m_document = AssetInfoHandler::mediaAssetDescriptionXML(*m_assetInfo);
    data = m_document.ptr();
    size = m_document.size();
}

IMediaAssetDescription_ptr MediaAssetDescription::applyTemplates(const wchar_t* pictureLabel,
                                                                 const wchar_t* soundLabel) const
{
    const AssetInfo_ptr target = m_assetInfo->clone();
    for (EssenceTrackInfo_ptr& track : target->m_tracks)
        track = targetTrack(track, pictureLabel, soundLabel);
    return Core::makeShared<MediaAssetDescription>(target);
}

// Gives null, not an empty description, if no track is left, so callers have to check. With only
// the picture bit set, picture and compound tracks stay, and so do kinds without a bit.
IMediaAssetDescription_ptr MediaAssetDescription::filterTrackTypes(int trackTypes) const
{
    const AssetInfo_ptr filtered = m_assetInfo->clone();
    std::erase_if(filtered->m_tracks, [&](const auto& track) { return !isSelected(*track, trackTypes); });
    if (filtered->m_tracks.empty()) {
        VANTREL_LOG_WARN(L"The filter applied to the given MediaAssetDescription resulted in 0 tracks being selected.");
        return nullptr;
    }
    return Core::makeShared<MediaAssetDescription>(filtered);
}

std::size_t MediaAssetDescription::trackCount() const
{
    return m_assetInfo->m_tracks.size();
}

void MediaAssetDescription::trackDescriptorRegXML(std::size_t trackIndex, const unsigned char*& data,
                                                  std::size_t& size) const
{
    KIV_ENFORCE(trackIndex < trackCount(), IndexOutOfBounds, L"Invalid index provided to read track descriptor from.");
    fillRegXMLDescriptors();
    // Looked up only after the filling, which may replace the asset information; a reference taken
    // earlier would belong to the old one.
    const DataIO::QVBufferHolder& descriptor = m_assetInfo->m_tracks[trackIndex]->m_trackDescriptorRegXML;
    // A track without a descriptor gives null and a size of zero, which is not an error.
    data = descriptor.empty() ? nullptr : descriptor.ptr();
    size = descriptor.size();
}

void MediaAssetDescription::fillRegXMLDescriptors() const
{
    // Without a session the tracks keep what descriptors they have, and the flag stays unset.
    if (m_regXMLFilled || !m_session)
        return;
    const AssetInfo_ptr filled = m_assetInfo->clone();
    AssetInfoHandler::extractRegXMLTrackDescriptors(*filled, *m_session);
    // Replaced only once the extraction has succeeded: if it throws, the old information stays in
    // place and the next call tries again.
    m_assetInfo = filled;
    m_regXMLFilled = true;
}

} // namespace Vantrel
