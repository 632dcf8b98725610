/*
 * Creates packages and tracks in the metadata and keeps their durations consistent with the stored
 * essence. A package has to be introduced before tracks are appended, because that step empties
 * its track list. Both kinds of track differ only in their component; `appendTrack` builds the
 * sequence and track around it. Durations flow from the file package's essence tracks to its
 * timecode track and to the material tracks that play them, and from there to the material
 * timecode track, with `editUnitsCovering` converting between edit rates.
 */
#include "platform/MXF/Writing/PackageBuilding.h"

#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Types/Factories.h"

#include <algorithm>

namespace MXF::SDK::Metadata::Structural {

using Templates::Rational64;

namespace {

TimelineTrack& appendTrack(GenericPackage& package, const TrackOutline& outline,
                           const Types::UniversalLabel& dataDefinition, StructuralComponent& component)
{
    auto& sequence = package.owner().create<Sequence>();
    sequence.dataDefinition(dataDefinition);
    component.dataDefinition(dataDefinition);
    sequence.structuralComponents.append(component);

    auto& track = package.owner().create<TimelineTrack>();
    track.trackID(outline.trackID);
    track.trackNumber(outline.trackNumber);
    track.editRate(outline.editRate);
    track.origin(0);
    track.sequence(&sequence);
    // Must follow `sequence`, since the duration reaches the sequence and its component through
    // the track.
    setTrackDuration(track, outline.duration);
    package.tracks.append(track);
    return track;
}

/// From its origin to its end, in the edit units of another track.
std::int64_t playedDuration(const TimelineTrack& stored, const TimelineTrack& playing)
{
    Rational64 start, end;
    // Bounds that cannot be determined make the duration unknown. Otherwise 4 seconds of pictures
    // give 192000 units for a sound track at 48000, and an end before the origin counts as 0.
    if (!trackBoundsInSeconds(stored, start, end))
        return unknownDuration;
    return editUnitsCovering(std::max(end, Rational64(0)), playing.editRate().value_or(0));
}

void updateTimecodeTrack(const GenericPackage& package, const TimelineTrack& essence)
{
    TimelineTrack* timecode = getTimecodeTrack(package);
    if (!timecode)
        return;
    const std::int64_t played = playedDuration(essence, *timecode);
    // A track's duration includes what lies before its origin: 100 units played after an origin of
    // 10 make 110. The marker for an unknown duration is passed on without adding to it.
    setTrackDuration(*timecode, played == unknownDuration ? played : played + timecode->origin().value_or(0));
}

} // namespace

void introducePackage(GenericPackage& package)
{
    const Preface* preface = findPreface(package.owner());
    MXF_ENFORCE(preface && preface->contentStorage(), Exceptions::InvalidValue, "The metadata has no content storage.");

    // Packages share the date of the preface; the clock is read only if it has none.
    const Types::TimeStamp now = preface->lastModifiedDate().value_or(Types::Factories::TimeStamp::getCurrentDate());
    package.packageUID(Types::Factories::UID::generateBasicUMID());
    package.creationDate(now);
    package.modifiedDate(now);
    package.tracks.removeAll();

    // Some readers take the first package for the material package.
    References<GenericPackage>& packages = preface->contentStorage()->packages;
    const bool isMaterial = dynamic_cast<MaterialPackage*>(&package) != nullptr;
    // A material package goes behind the existing ones and ahead of all others: with one material
    // and one file package in the list, the next material package is inserted at index 1. Other
    // packages go to the end.
    packages.insert(isMaterial ? packages.ofClass<MaterialPackage>().size() : packages.count(), package);
}

TimelineTrack& appendEssenceTrack(GenericPackage& package, const TrackOutline& outline,
                                  const Types::UniversalLabel& dataDefinition)
{
    auto& clip = package.owner().create<SourceClip>();
    clip.startPosition(0);
    // A null package UID and track 0 mark the end of the source chain, which suits a file package.
    // For a material package `link` replaces both.
    clip.sourcePackageUID(DistiguishedValue::nullUMID32());
    clip.sourceTrack(0);
    return appendTrack(package, outline, dataDefinition, clip);
}

TimelineTrack& appendTimecodeTrack(GenericPackage& package, const TrackOutline& outline, const Utils::TimeCode& start)
{
    auto& component = package.owner().create<TimecodeComponent>();
    component.roundedTimecodeBase(start.frameRate());
    // ST 377-1 stores a time of day: a start kept past midnight, as a cut's may be, is the next day's.
    component.startTimecode(start.frameCounterWithinDay());
    component.dropFrame(start.dropFrame());
    return appendTrack(package, outline, DataDefinitionULs::timecode12MInactive, component);
}

// A sole component lasts as long as its sequence. With several, the total does not tell how long
// each one is, so they are left alone.
void setTrackDuration(Track& track, std::int64_t duration)
{
    if (StructuralComponent* segment = track.segment())
        segment->duration(duration);
    if (const std::vector<StructuralComponent*> components = componentsOf(track); components.size() == 1)
        components.front()->duration(duration);
}

void propagateDurations(const SourcePackage& filePackage)
{
    const std::vector<TimelineTrack*> storedTracks = getAllEssenceTracks(filePackage);
    if (storedTracks.empty())
        return;
    updateTimecodeTrack(filePackage, *storedTracks.front());

    for (const MaterialPackage* material : filePackage.owner().sets<MaterialPackage>()) {
        for (TimelineTrack* track : getAllEssenceTracks(*material)) {
            const SourceClip* clip = firstSourceClip(*track);
            // Material tracks that play another package, or have no clip, keep their durations.
            if (!clip || clip->sourcePackageUID() != filePackage.packageUID())
                continue;
            const auto* stored = dynamic_cast<TimelineTrack*>(filePackage.trackByID(clip->sourceTrack().value_or(0)));
            if (!stored)
                continue;
            const std::int64_t played = playedDuration(*stored, *track);
            // The clip may start after the origin: of 100 units from the origin on, a start
            // position of 20 leaves 80. A start beyond the end gives 0 instead of a negative
            // duration.
            const std::int64_t rest = std::max<std::int64_t>(played - clip->startPosition().value_or(0), 0);
            setTrackDuration(*track, played == unknownDuration ? played : rest);
            // The timecode track follows only the track that plays the first stored one, and only
            // once that track has its new duration, from which its own is computed.
            if (stored == storedTracks.front())
                updateTimecodeTrack(*material, *track);
        }
    }
}

std::int64_t editUnitsCovering(const Rational64& seconds, const Templates::Rational32& editRate)
{
    const Rational64 units = seconds * editRate;
    // Stops a rate or time with a zero denominator before the division.
    MXF_ENFORCE(units.denominator() > 0, Exceptions::InvalidValue, "A duration or rate cannot be computed with.");
    return units.numerator() / units.denominator() + (units.numerator() % units.denominator() > 0 ? 1 : 0);
}

} // namespace MXF::SDK::Metadata::Structural
