#include "platform/MXF/Metadata/Structural/Queries.h"

#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

#include <algorithm>

namespace MXF::SDK::Metadata::Structural {

using Templates::Rational64;

namespace {

struct KnownDataDefinition {
    Types::UniversalLabel label;
    TrackKind kind;
};

constexpr KnownDataDefinition dataDefinitions[] = {
    {DataDefinitionULs::picture, TrackKind::Picture},
    {DataDefinitionULs::audio, TrackKind::Sound},
    {DataDefinitionULs::data, TrackKind::Data},
    {DataDefinitionULs::timecode12MInactive, TrackKind::Timecode},
    {DataDefinitionULs::timecode12MActive, TrackKind::Timecode},
    {DataDefinitionULs::timecode309M, TrackKind::Timecode},
    // AAF before version 1.1.
    {"807d0060.08143e6f.6f3c8ce1.6cef11d2"_ul, TrackKind::Picture},
    {"807d0060.08143e6f.78e1ebe1.6cef11d2"_ul, TrackKind::Sound},
    {"807f0060.08143e6f.7f275e81.77e511d2"_ul, TrackKind::Timecode},
};

bool describes(const FileDescriptor& descriptor, TrackKind kind)
{
    switch (kind) {
    case TrackKind::Picture: return dynamic_cast<const GenericPictureEssenceDescriptor*>(&descriptor);
    case TrackKind::Sound: return dynamic_cast<const GenericSoundEssenceDescriptor*>(&descriptor);
    case TrackKind::Data: return dynamic_cast<const GenericDataEssenceDescriptor*>(&descriptor);
    default: return false;
    }
}

template <class Component>
Component* firstComponent(const Track& track)
{
    for (StructuralComponent* component : componentsOf(track)) {
        if (auto* match = dynamic_cast<Component*>(component))
            return match;
    }
    return nullptr;
}

/// A sequence need not repeat the sum of its components' durations.
std::optional<std::int64_t> durationOf(const Track& track)
{
    const StructuralComponent* segment = track.segment();
    if (segment && segment->duration())
        return *segment->duration() >= 0 ? segment->duration() : std::nullopt;
    std::optional<std::int64_t> sum;
    for (const StructuralComponent* component : componentsOf(track)) {
        const std::int64_t duration = component->duration().value_or(-1);
        if (duration < 0 || duration > INT64_MAX - sum.value_or(0))
            return std::nullopt;
        sum = sum.value_or(0) + duration;
    }
    return sum;
}

} // namespace

TrackKind trackKind(const Types::UniversalLabel& dataDefinition)
{
    for (const KnownDataDefinition& known : dataDefinitions) {
        if (Types::equalIgnoringVersion(dataDefinition, known.label))
            return known.kind;
    }
    return TrackKind::Other;
}

TrackKind trackKind(const Track& track)
{
    const StructuralComponent* segment = track.segment();
    return segment && segment->dataDefinition() ? trackKind(*segment->dataDefinition()) : TrackKind::Other;
}

bool isTimecodeDataDefinition(const Types::UniversalLabel& dataDefinition)
{
    return trackKind(dataDefinition) == TrackKind::Timecode;
}

bool isOPAtom(const Types::UniversalLabel& operationalPattern)
{
    constexpr std::size_t upToItemComplexity = 13;
    return Types::equalIgnoringVersion(operationalPattern, OperationalPatternULs::opAtom, upToItemComplexity);
}

Preface* findPreface(const PartitionMetadata& metadata)
{
    return metadata.firstSet<Preface>();
}

Types::UniversalLabel operationalPattern(const PartitionMetadata& metadata)
{
    const Preface* preface = findPreface(metadata);
    return preface ? preface->operationalPattern().value_or(Types::UniversalLabel()) : Types::UniversalLabel();
}

bool isEssenceTrack(const Track& track)
{
    const TrackKind kind = trackKind(track);
    return kind == TrackKind::Picture || kind == TrackKind::Sound || kind == TrackKind::Data;
}

std::vector<TimelineTrack*> getAllEssenceTracks(const GenericPackage& package)
{
    std::vector<TimelineTrack*> tracks = package.tracks.ofClass<TimelineTrack>();
    std::erase_if(tracks, [](const TimelineTrack* track) { return !isEssenceTrack(*track); });
    return tracks;
}

TimelineTrack* getTimecodeTrack(const GenericPackage& package)
{
    for (TimelineTrack* track : package.tracks.ofClass<TimelineTrack>()) {
        if (trackKind(*track) == TrackKind::Timecode)
            return track;
    }
    return nullptr;
}

std::vector<StructuralComponent*> componentsOf(const Track& track)
{
    if (const Sequence* sequence = track.sequence())
        return sequence->structuralComponents();
    if (StructuralComponent* segment = track.segment())
        return {segment};
    return {};
}

SourceClip* firstSourceClip(const Track& track)
{
    return firstComponent<SourceClip>(track);
}

FileDescriptor* descriptorOf(const SourcePackage& package, const Track& track)
{
    const auto* multiple = dynamic_cast<MultipleDescriptor*>(package.descriptor());
    if (!multiple)
        return dynamic_cast<FileDescriptor*>(package.descriptor());
    FileDescriptor* unlinked = nullptr;
    for (FileDescriptor* descriptor : multiple->subDescriptors()) {
        if (!descriptor->linkedTrack()) {
            if (!unlinked && describes(*descriptor, trackKind(track)))
                unlinked = descriptor;
        } else if (descriptor->linkedTrack() == track.trackID()) {
            return descriptor;
        }
    }
    return unlinked;
}

std::optional<Types::UniversalLabel> essenceContainerOf(const FileDescriptor& descriptor)
{
    using namespace GenericContainer::RP224UniversalLabels;
    const std::optional<Types::UniversalLabel> named = descriptor.essenceContainer();
    if (!named || *named != legacyEssenceContainer)
        return named;
    const Preface* preface = findPreface(descriptor.owner());
    if (!preface)
        return named;
    std::vector<Types::UniversalLabel> listed = preface->essenceContainers();
    std::erase_if(listed, [](const Types::UniversalLabel& label) {
        return label == legacyEssenceContainer || Types::equalIgnoringVersion(label, multipleMappings);
    });
    return listed.size() == 1 ? listed.front() : named;
}

Utils::TimeCode startTimecode(const GenericPackage& package)
{
    const TimelineTrack* track = getTimecodeTrack(package);
    const TimecodeComponent* component = track ? firstComponent<TimecodeComponent>(*track) : nullptr;
    if (!component || !component->startTimecode())
        return {};
    const std::uint16_t base = component->roundedTimecodeBase().value_or(0);
    if (base == 0 || base > UINT8_MAX)
        return {};
    return {static_cast<std::uint8_t>(base), *component->startTimecode(), component->dropFrame().value_or(false)};
}

bool trackBoundsInSeconds(const TimelineTrack& track, Rational64& start, Rational64& end)
{
    const std::optional<std::int64_t> duration = durationOf(track);
    const Rational64 editRate = track.editRate().value_or(0);
    if (!duration || editRate.numerator() <= 0 || editRate.denominator() <= 0)
        return false;
    start = -Rational64(track.origin().value_or(0)) / editRate;
    end = start + Rational64(*duration) / editRate;
    return true;
}

Rational64 packageDurationInSeconds(const GenericPackage& package)
{
    constexpr Rational64 unknown = -1;
    std::vector<TimelineTrack*> tracks = getAllEssenceTracks(package);
    if (tracks.empty())
        tracks = package.tracks.ofClass<TimelineTrack>();
    Rational64 longest = unknown;
    for (const TimelineTrack* track : tracks) {
        Rational64 start;
        Rational64 end;
        if (!trackBoundsInSeconds(*track, start, end))
            return unknown;
        longest = std::max(longest, end);
    }
    return longest;
}

} // namespace MXF::SDK::Metadata::Structural
