#pragma once

#include "Model/CompoundTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"

#include <concepts>
#include <memory>
#include <type_traits>

namespace Vantrel {

/// The kinds of track that can also be the part of a compound track.
template <typename T>
concept TrackPart = std::same_as<T, PictureTrackInfo> || std::same_as<T, SoundTrackInfo>;

namespace impl {

/// `Wanted`, as constant as `Track`.
template <typename Wanted, typename Track>
using TrackView = std::conditional_t<std::is_const_v<Track>, const Wanted, Wanted>;

template <TrackPart Wanted>
bool hasTrackType(const EssenceTrackInfo* track)
{
    constexpr auto type = std::same_as<Wanted, PictureTrackInfo> ? TrackInfo::ASSETINFO_TRACKTYPE_PICTURE
                                                                 : TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
    return track && track->m_trackType == type;
}

/// The wanted part of a compound track that has no other; null for every other track.
template <TrackPart Wanted>
std::shared_ptr<Wanted> solePart(const EssenceTrackInfo* track)
{
    if (!track || track->m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND)
        return nullptr;
    const auto& compound = dynamic_cast<const CompoundTrackInfo&>(*track);
    if constexpr (std::same_as<Wanted, PictureTrackInfo>)
        return compound.m_soundInfo ? nullptr : compound.m_pictureInfo;
    else
        return compound.m_pictureInfo ? nullptr : compound.m_soundInfo;
}

} // namespace impl

/// Views a track as a picture or a sound track: the track itself, or the part of a compound track that has only that
/// part. Null for everything else, so a compound track with both parts is neither.
template <TrackPart Wanted, std::derived_from<EssenceTrackInfo> Track>
impl::TrackView<Wanted, Track>* qv_track_cast(Track* track)
{
    if (impl::hasTrackType<Wanted>(track))
        return dynamic_cast<impl::TrackView<Wanted, Track>*>(track);
    return impl::solePart<Wanted>(track).get();
}

template <TrackPart Wanted, std::derived_from<EssenceTrackInfo> Track>
std::shared_ptr<impl::TrackView<Wanted, Track>> qv_track_cast(const std::shared_ptr<Track>& track)
{
    if (impl::hasTrackType<Wanted>(track.get()))
        return std::dynamic_pointer_cast<impl::TrackView<Wanted, Track>>(track);
    return impl::solePart<Wanted>(track.get());
}

} // namespace Vantrel
