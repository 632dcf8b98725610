#pragma once

#include "platform/MXF/Metadata/Structural/Queries.h"

/// The steps that building any package takes.
namespace MXF::SDK::Metadata::Structural {

inline constexpr std::int64_t unknownDuration = -1;

/// Gives a package a fresh identity and no tracks, and enters it in the content storage of its metadata.
void introducePackage(GenericPackage& package);

/// What a new timeline track is made of. It starts at its origin.
struct TrackOutline {
    std::uint32_t trackID = 0;
    Templates::Rational32 editRate;
    std::uint32_t trackNumber = 0;
    std::int64_t duration = unknownDuration;
};

/// Appends a track whose sequence is one source clip, which refers to nothing yet.
TimelineTrack& appendEssenceTrack(GenericPackage& package, const TrackOutline& outline,
                                  const Types::UniversalLabel& dataDefinition);
/// Appends a track whose sequence is one timecode component.
TimelineTrack& appendTimecodeTrack(GenericPackage& package, const TrackOutline& outline, const Utils::TimeCode& start);

/// Sets the duration of the track's sequence, and that of its component if it has only one.
void setTrackDuration(Track& track, std::int64_t duration);

/// Makes the material package's tracks that play the file package last from its origin to its end. The timecode
/// tracks of both packages follow the file package's first essence track.
void propagateDurations(const SourcePackage& filePackage);

/// The fewest edit units that cover so many seconds.
std::int64_t editUnitsCovering(const Templates::Rational64& seconds, const Templates::Rational32& editRate);

} // namespace MXF::SDK::Metadata::Structural
