#include "Handlers/AssetInfoHandler.h"

#include "Kiv/Assert.h"
#include "Model/DataTrackInfo.h"
#include "Model/TrackCast.h"

#include <algorithm>

namespace Vantrel {

namespace {

using enum TrackInfo::TrackType;

/// An edit rate above this counts audio samples, not frames.
constexpr Rational32 highestFrameRate = 300;

template <class Wanted>
std::shared_ptr<Wanted> viewAs(const EssenceTrackInfo_ptr& track)
{
    if constexpr (TrackPart<Wanted>)
        return qv_track_cast<Wanted>(track);
    else
        return std::dynamic_pointer_cast<Wanted>(track);
}

template <class Wanted>
std::shared_ptr<Wanted> nthTrack(const AssetInfo& assetInfo, std::size_t index)
{
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (auto view = viewAs<Wanted>(track); view && index-- == 0)
            return view;
    }
    return nullptr;
}

template <class Wanted>
std::size_t countTracks(const AssetInfo& assetInfo)
{
    return std::ranges::count_if(assetInfo.m_tracks,
                                 [](const auto& track) { return viewAs<Wanted>(track) != nullptr; });
}

/// The rate of the first track with pictures, or else the frame rate that the other tracks tell.
std::optional<Rational32> editRateOfTracks(const AssetInfo& assetInfo)
{
    Rational32 candidate;
    std::optional<Rational32> reference;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        const TrackInfo::TrackType type = track->m_trackType;
        if (type == ASSETINFO_TRACKTYPE_PICTURE || type == ASSETINFO_TRACKTYPE_COMPOUND)
            return track->m_editRate;
        if (type != ASSETINFO_TRACKTYPE_SOUND && type != ASSETINFO_TRACKTYPE_DATA)
            KIV_THROW(NotImplemented, L"TrackType: " << type << L" is not expected.");

        if (candidate == 0 || candidate > highestFrameRate)
            candidate = track->m_editRate;
        // Only the first reference given counts, even one that turns out unusable.
        if (const auto* sound = qv_track_cast<SoundTrackInfo>(track.get()); sound && !reference)
            reference = sound->m_referenceImageEditRate;
    }

    if (candidate > 0 && candidate <= highestFrameRate)
        return candidate;
    return reference.value_or(0) > 0 ? reference : std::nullopt;
}

std::wstring fileNameStem(const std::wstring& path)
{
    const std::wstring name = path.substr(path.rfind(L'/') + 1);
    return name.substr(0, name.rfind(L'.'));
}

} // namespace

PictureTrackInfo_const_ptr AssetInfoHandler::pictureTrack(const AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<PictureTrackInfo>(assetInfo, index);
}

PictureTrackInfo_ptr AssetInfoHandler::pictureTrack(AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<PictureTrackInfo>(assetInfo, index);
}

std::size_t AssetInfoHandler::pictureTracksCount(const AssetInfo& assetInfo)
{
    return countTracks<PictureTrackInfo>(assetInfo);
}

SoundTrackInfo_const_ptr AssetInfoHandler::soundTrack(const AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<SoundTrackInfo>(assetInfo, index);
}

SoundTrackInfo_ptr AssetInfoHandler::soundTrack(AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<SoundTrackInfo>(assetInfo, index);
}

std::size_t AssetInfoHandler::soundTracksCount(const AssetInfo& assetInfo)
{
    return countTracks<SoundTrackInfo>(assetInfo);
}

DataTrackInfo_const_ptr AssetInfoHandler::dataTrack(const AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<DataTrackInfo>(assetInfo, index);
}

DataTrackInfo_ptr AssetInfoHandler::dataTrack(AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<DataTrackInfo>(assetInfo, index);
}

std::size_t AssetInfoHandler::dataTracksCount(const AssetInfo& assetInfo)
{
    return countTracks<DataTrackInfo>(assetInfo);
}

CompoundTrackInfo_const_ptr AssetInfoHandler::compoundTrack(const AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<CompoundTrackInfo>(assetInfo, index);
}

CompoundTrackInfo_ptr AssetInfoHandler::compoundTrack(AssetInfo& assetInfo, std::size_t index)
{
    return nthTrack<CompoundTrackInfo>(assetInfo, index);
}

std::size_t AssetInfoHandler::compoundTracksCount(const AssetInfo& assetInfo)
{
    return countTracks<CompoundTrackInfo>(assetInfo);
}

std::size_t AssetInfoHandler::tracksCount(const AssetInfo& assetInfo)
{
    return assetInfo.m_tracks.size();
}

std::uint32_t AssetInfoHandler::soundChannelsCount(const AssetInfo& assetInfo)
{
    std::uint32_t channels = 0;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (const SoundTrackInfo* sound = qv_track_cast<SoundTrackInfo>(track.get()))
            channels += sound->m_channelsCount;
    }
    return channels;
}

Rational32 AssetInfoHandler::computeEditRate(const AssetInfo& assetInfo, bool* isDefault)
{
    std::optional<Rational32> rate = editRateOfTracks(assetInfo);
    if (const auto& timecodeTrack = assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack; timecodeTrack && !rate)
        rate = timecodeTrack->m_editRate;
    if (isDefault)
        *isDefault = !rate;
    return rate.value_or(Core::RATE_25);
}

std::optional<MXF::SDK::Types::UUID> AssetInfoHandler::computeMediaContainerGUID(const AssetInfo& assetInfo)
{
    if (assetInfo.m_mediaContainerGUID || assetInfo.m_tracks.empty())
        return assetInfo.m_mediaContainerGUID;

    const EssenceTrackInfo_ptr& first = assetInfo.m_tracks.front();
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        KIV_ENFORCE(track != nullptr, OperationNotAllowed, L"Track is missing");
        KIV_ENFORCE(track->m_mediaContainerGUID == first->m_mediaContainerGUID, OperationNotAllowed,
                    L"Different GetMediaContainerGUIDs found in different tracks");
    }
    return first->m_mediaContainerGUID;
}

std::optional<std::wstring> AssetInfoHandler::computeMaterialName(const AssetInfo& assetInfo)
{
    if (assetInfo.m_materialName)
        return assetInfo.m_materialName;

    const EssenceTrackInfo_const_ptr firstOfEachKind[] = {pictureTrack(assetInfo, 0), soundTrack(assetInfo, 0),
                                                          dataTrack(assetInfo, 0)};
    for (const EssenceTrackInfo_const_ptr& track : firstOfEachKind) {
        if (track && !track->m_mediaFile.empty())
            return fileNameStem(track->m_mediaFile);
    }
    return std::nullopt;
}

} // namespace Vantrel
