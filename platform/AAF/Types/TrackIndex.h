#pragma once

#include <cstdint>

namespace Moravel14::Zuvo::Generic {

/// What a track, a slot or a media file carries.
enum class TrackKind { Other, Picture, Sound, Data, Timecode };

/// Names a track of a mob by its kind and its number, from 0, among the tracks of that kind.
struct TrackIndex {
    TrackKind kind = TrackKind::Other;
    std::uint32_t number = 0;

    friend constexpr bool operator==(const TrackIndex&, const TrackIndex&) = default;
};

constexpr bool IsVideoTrack(const TrackIndex& track)
{
    return track.kind == TrackKind::Picture;
}
constexpr bool IsAudioTrack(const TrackIndex& track)
{
    return track.kind == TrackKind::Sound;
}
constexpr bool IsDataTrack(const TrackIndex& track)
{
    return track.kind == TrackKind::Data;
}
constexpr bool IsTimecodeTrack(const TrackIndex& track)
{
    return track.kind == TrackKind::Timecode;
}

} // namespace Moravel14::Zuvo::Generic
