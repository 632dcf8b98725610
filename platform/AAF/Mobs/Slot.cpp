#include "platform/AAF/Mobs/Slot.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/AAF/Types/ObjectModel.h"

#include <map>
#include <unordered_set>

namespace Moravel14::Zuvo::Generic {
namespace {

using Kind = Slot::Component::Kind;
using Structural::StructuralComponent;

/// More than a century of sound samples.
constexpr std::int64_t timeLimit = std::int64_t{1} << 48;

std::int64_t limited(std::int64_t time)
{
    return std::clamp(time, -timeLimit, timeLimit);
}

std::int64_t lengthOf(const StructuralComponent& component)
{
    return std::clamp(component.duration().value_or(unknownLength), unknownLength, timeLimit);
}

TrackKind kindOf(const Structural::Track& track)
{
    switch (Structural::trackKind(track)) {
    case Structural::TrackKind::Picture: return TrackKind::Picture;
    case Structural::TrackKind::Sound: return TrackKind::Sound;
    case Structural::TrackKind::Data: return TrackKind::Data;
    case Structural::TrackKind::Timecode: return TrackKind::Timecode;
    default: return TrackKind::Other;
    }
}

/// The component itself, or else the first inside it that is one.
template <class Wanted>
const Wanted* firstWithin(StructuralComponent& component)
{
    for (const MetadataSet* set : MXF::SDK::Metadata::ownedTree(component)) {
        if (const auto* match = dynamic_cast<const Wanted*>(set))
            return match;
    }
    return nullptr;
}

Slot::Component read(StructuralComponent& component)
{
    MediaSegment segment = MediaSegment::filler(lengthOf(component));
    const auto* clip = firstWithin<Structural::SourceClip>(component);
    if (clip && !clip->sourcePackageUID().value_or(NULL_MOB_ID.umid()).isNull()) {
        segment.sourceMobID = *clip->sourcePackageUID();
        segment.sourceMobSlotID = clip->sourceTrack().value_or(0);
        segment.sourceStartTime = limited(clip->startPosition().value_or(0));
        segment.monoSourceSlotIDs = clip->monoSourceTrackIDs();
        segment.channelIDs = clip->channelIDs();
    }

    const bool isTransition = isA(component, "Transition");
    segment.isEffectApplied = isTransition || isA(component, "OperationGroup");
    const bool isPlain = clip == &component || isA(component, "Filler");
    return {isPlain ? Kind::Plain : isTransition ? Kind::Transition : Kind::Other, std::move(segment)};
}

std::vector<Slot::Component> flattened(StructuralComponent& root)
{
    std::vector<Slot::Component> components;
    std::unordered_set<const StructuralComponent*> seen;
    for (std::vector<StructuralComponent*> pending{&root}; !pending.empty();) {
        StructuralComponent& component = *pending.back();
        pending.pop_back();
        if (!seen.insert(&component).second)
            throw Exceptions::InvalidFile(L"A sequence holds itself, or one component twice.");
        if (const auto* sequence = dynamic_cast<const Structural::Sequence*>(&component)) {
            const std::vector<StructuralComponent*> inner = sequence->structuralComponents();
            pending.insert(pending.end(), inner.rbegin(), inner.rend());
        } else {
            components.push_back(read(component));
        }
    }
    return components;
}

std::int64_t totalLength(const std::vector<Slot::Component>& components)
{
    std::int64_t total = 0;
    for (const auto& [kind, segment] : components) {
        if (segment.length < 0)
            return unknownLength;
        total = limited(total + (kind == Kind::Transition ? -segment.length : segment.length));
    }
    return total;
}

TimeCode timecodeOf(StructuralComponent& segment, const Slot& slot)
{
    const auto* timecode = firstWithin<Structural::TimecodeComponent>(segment);
    if (!timecode)
        return {};
    return {timecode->roundedTimecodeBase().value_or(0), timecode->dropFrame().value_or(false),
            limited(timecode->startTimecode().value_or(0)) + slot.origin,
            slot.editRate > 0 ? std::optional(slot.editRate) : std::nullopt};
}

} // namespace

std::vector<Slot> readSlots(const Structural::GenericPackage& package)
{
    std::vector<Slot> slots;
    std::map<TrackKind, std::uint32_t> numbers;
    for (const Structural::TimelineTrack* track : package.tracks.ofClass<Structural::TimelineTrack>()) {
        Slot& slot = slots.emplace_back();
        const TrackKind kind = kindOf(*track);
        const Rational32 rate = track->editRate().value_or(0);
        slot.id = track->trackID().value_or(0);
        slot.track = {kind, numbers[kind]++};
        slot.physicalTrackNumber = track->trackNumber().value_or(0);
        slot.editRate = rate.denominator() > 0 ? rate : 0;
        slot.origin = limited(track->origin().value_or(0));
        if (StructuralComponent* segment = track->segment()) {
            slot.components = flattened(*segment);
            slot.length = segment->duration() ? lengthOf(*segment) : totalLength(slot.components);
            if (kind == TrackKind::Timecode)
                slot.timecode = timecodeOf(*segment, slot);
        }
    }
    return slots;
}

} // namespace Moravel14::Zuvo::Generic
