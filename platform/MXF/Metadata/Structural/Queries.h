#pragma once

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Types/FrameLayout.h"
#include "platform/MXF/Types/TimeCode.h"

/// Questions about the structure of header metadata. Whatever is not there is answered with null or nothing.
namespace MXF::SDK::Metadata::Structural {

namespace DataDefinitionULs {
inline constexpr Types::UniversalLabel timecode12MInactive = "060e2b34.04010101.01030201.01000000"_ul;
inline constexpr Types::UniversalLabel timecode12MActive = "060e2b34.04010101.01030201.02000000"_ul;
inline constexpr Types::UniversalLabel timecode309M = "060e2b34.04010101.01030201.03000000"_ul;
inline constexpr Types::UniversalLabel descriptiveMetadata = "060e2b34.04010101.01030201.10000000"_ul;
inline constexpr Types::UniversalLabel picture = "060e2b34.04010101.01030202.01000000"_ul;
inline constexpr Types::UniversalLabel audio = "060e2b34.04010101.01030202.02000000"_ul;
inline constexpr Types::UniversalLabel data = "060e2b34.04010101.01030202.03000000"_ul;
} // namespace DataDefinitionULs

namespace OperationalPatternULs {
/// With internal essence, as a stream file, with several tracks.
inline constexpr Types::UniversalLabel op1a = "060e2b34.04010101.0d010201.01010900"_ul;
inline constexpr Types::UniversalLabel opAtom = "060e2b34.04010102.0d010201.10000000"_ul;
} // namespace OperationalPatternULs

enum class TrackKind { Picture, Sound, Data, Timecode, Other };

/// Knows the identifiers of early AAF files as well as the SMPTE labels.
TrackKind trackKind(const Types::UniversalLabel& dataDefinition);
TrackKind trackKind(const Track& track);

bool isTimecodeDataDefinition(const Types::UniversalLabel& dataDefinition);
bool isOPAtom(const Types::UniversalLabel& operationalPattern);

Preface* findPreface(const PartitionMetadata& metadata);

/// The null label if the metadata names none.
Types::UniversalLabel operationalPattern(const PartitionMetadata& metadata);

/// Whether it is a picture, sound or data track.
bool isEssenceTrack(const Track& track);

/// The timeline tracks of essence, in the package's order.
std::vector<TimelineTrack*> getAllEssenceTracks(const GenericPackage& package);

/// The first timeline track of timecode.
TimelineTrack* getTimecodeTrack(const GenericPackage& package);

/// The components of the track's sequence, or its lone segment.
std::vector<StructuralComponent*> componentsOf(const Track& track);

SourceClip* firstSourceClip(const Track& track);

/// The descriptor of one track of a file package: the package's own, or the one of its multiple descriptor that is
/// linked to the track or, failing that, is unlinked and of the track's kind.
FileDescriptor* descriptorOf(const SourcePackage& package, const Track& track);

/// The essence container of the descriptor's essence. Where the descriptor names the legacy container of AAF, this is
/// the one container that the preface of its file lists, if it lists one alone; nothing if the descriptor names none.
std::optional<Types::UniversalLabel> essenceContainerOf(const FileDescriptor& descriptor);

/// The timecode with which the package's timecode track starts; undefined without one.
Utils::TimeCode startTimecode(const GenericPackage& package);

/// Where the track starts and ends, measured from its origin. False while its duration is unknown.
bool trackBoundsInSeconds(const TimelineTrack& track, Templates::Rational64& start, Templates::Rational64& end);

/// The end of the longest essence track or, without essence, the longest track; -1 while one of them is unknown.
Templates::Rational64 packageDurationInSeconds(const GenericPackage& package);

} // namespace MXF::SDK::Metadata::Structural
