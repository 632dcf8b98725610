/*
 * Builds edit lists in memory from nested calls: a described source goes into clips, clips into a
 * track, and tracks into a list. Each builder makes a new object and returns it by shared pointer,
 * so one source can serve several clips. Clips and tracks keep the order in which they are passed,
 * which the tests then use as their index.
 */
#pragma once

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditTrack.h"
#include "EditList/XMLLoadedEditSource.h"
#include "Model/EssenceTrackInfo.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Edit lists put together in a line, for the tests of the edit-list model and its users.

namespace TestSupport {

using Rational64 = MXF::SDK::Templates::Rational<long long>;

/// A source whose one described track stands at `index`.
inline std::shared_ptr<Vantrel::EditList::XMLLoadedEditSource>
describedSource(const std::wstring& hexID, Vantrel::EssenceTrackInfo_ptr track, std::size_t index = 0)
{
    auto source = std::make_shared<Vantrel::EditList::XMLLoadedEditSource>(Vantrel::EditList::EditSourceID(hexID));
    source->setSourceTrack(std::move(track), index);
    return source;
}

inline Vantrel::EditList::EditClip_ptr clipOf(Vantrel::EditList::IEditSource_ptr source, std::uint64_t trackIndex,
                                              Rational64 start, Rational64 length,
                                              std::initializer_list<std::uint32_t> channels = {})
{
    auto clip = std::make_shared<Vantrel::EditList::EditClip>();
    clip->setSource(std::move(source));
    clip->setSourceTrackIndex(trackIndex);
    clip->setSourceStartTime(start);
    clip->setLength(length);
    // Each channel goes in at the current count, that is at the end, so {1, 2} stays in that
    // order.
    for (const std::uint32_t channel : channels)
        clip->insertMonoChannelID(clip->monoChannelIDCount(), channel);
    return clip;
}

inline Vantrel::EditList::EditClip_ptr fillerOf(Rational64 length)
{
    // A filler is a clip with no source. The unset index goes with it and shows in a written
    // document as 18446744073709551615.
    return clipOf(nullptr, Vantrel::EditList::EditClip::UNSET_SOURCE_TRACK_INDEX, 0, length);
}

inline Vantrel::EditList::EditTrack_ptr trackOf(std::uint32_t trackID, MXF::SDK::Templates::Rational<int> rate,
                                                std::initializer_list<Vantrel::EditList::EditClip_ptr> clips)
{
    auto track = std::make_shared<Vantrel::EditList::EditTrack>();
    track->setTrackID(trackID);
    track->setEditRate(rate);
    for (const auto& clip : clips)
        track->appendClip(clip);
    return track;
}

inline Vantrel::EditList::EditListInfo_ptr editListOf(std::initializer_list<Vantrel::EditList::EditTrack_ptr> tracks)
{
    auto list = std::make_shared<Vantrel::EditList::EditListInfo>();
    for (const auto& track : tracks)
        list->appendTrack(track);
    // Every list starts at frame 90,000, which at 25 frames a second is one hour: 90,000 / 25 =
    // 3,600 s.
    list->setStartTimeCode({25, 90'000, false});
    return list;
}

} // namespace TestSupport
