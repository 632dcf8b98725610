/*
 * Lays the components of a slot along the composition's time line and converts them to its edit
 * rate. `placed` does this for `GetSegments`, which keeps the clips and fillers, and for
 * `GetPlaylist`, which keeps the other kinds too and asks the container what a segment plays.
 * `FindInexactCut` makes the same walk in the slot's own units to find a cut that does not convert
 * in place, so a change to how starts and ends are found must be made in both walks.
 */
#include "platform/AAF/Mobs/CompositionMobIF.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"

#include <algorithm>

namespace Moravel14::Zuvo::Generic {
namespace {

using Kind = Slot::Component::Kind;

struct PlacedComponent {
    Kind kind;
    MediaSegment segment;
    std::int64_t offset;
    std::string_view className;
};

/// The cuts are converted, and not the lengths, so that rounding never adds up.
std::vector<PlacedComponent> placed(const Slot& slot, const Rational32& rate)
{
    const auto converted = [&](std::int64_t units) {
        return slot.editRate == rate ? units : convertUnits(units, slot.editRate, rate);
    };
    std::vector<PlacedComponent> components;
    // What lies before the origin gets negative places: with an origin of 10, the first component
    // starts at -10.
    std::int64_t position = -slot.origin;
    for (auto [kind, segment, className] : slot.components) {
        const std::int64_t length = std::max<std::int64_t>(segment.length, 0);
        // A transition overlaps the end of what precedes it and the start of what follows. After a
        // clip of 100 from 0, a transition of 10 starts at 90, and so does the next clip.
        const std::int64_t start = kind == Kind::Transition ? position - length : position;
        position = kind == Kind::Transition ? start : start + length;
        // Two sounds of 2880 samples at 48000 last 1.5 frames each at 25. Their outer cuts, 0 and
        // 5760, become 0 and 3, so the two lengths add up to 3 whichever way the middle cut is
        // rounded. A negative length stays as it is and takes up no room.
        if (segment.length >= 0)
            segment.length = converted(start + length) - converted(start);
        segment.sourceStartTime = converted(segment.sourceStartTime);
        components.push_back({kind, std::move(segment), converted(start), className});
    }
    return components;
}

} // namespace

const Playlist::Track* Playlist::GetTrack(const TrackIndex& index) const
{
    // The result points into `tracks`, so it does not survive a change to that vector.
    const auto track = std::find_if(tracks.begin(), tracks.end(), [&](const Track& one) { return one.index == index; });
    return track == tracks.end() ? nullptr : &*track;
}

std::vector<MediaSegment> CompositionMobIF::GetSegments(SlotID slotID) const
{
    std::vector<MediaSegment> segments;
    for (PlacedComponent& component : placed(slot(slotID), GetEditRate())) {
        if (component.kind == Kind::Plain)
            segments.push_back(std::move(component.segment));
    }
    return segments;
}

std::optional<InexactCut> CompositionMobIF::FindInexactCut(SlotID slotID) const
{
    const Slot& cut = slot(slotID);
    const Rational32 rate = GetEditRate();
    if (cut.editRate == rate)
        return std::nullopt;
    const auto inPlace = [&](std::int64_t units) { return convertsInPlace(units, cut.editRate, rate); };

    // The places as `placed` finds them, before they are converted.
    std::size_t index = 0;
    std::int64_t position = -cut.origin;
    for (const auto& [kind, segment, className] : cut.components) {
        const std::int64_t length = std::max<std::int64_t>(segment.length, 0);
        const std::int64_t start = kind == Kind::Transition ? position - length : position;
        position = kind == Kind::Transition ? start : start + length;
        // This comes after `position` has moved, since a transition or an effect shifts what
        // follows it, and before `index` is raised, since `GetSegments` does not list it.
        if (kind != Kind::Plain)
            continue;
        if (index == 0 && !inPlace(start))
            return InexactCut{index, InexactCut::Place::Start, start};
        if (segment.length >= 0 && !inPlace(start + length))
            return InexactCut{index, InexactCut::Place::End, start + length};
        if (!segment.isFiller() && !inPlace(segment.sourceStartTime))
            return InexactCut{index, InexactCut::Place::SourceStart, segment.sourceStartTime};
        ++index;
    }
    return std::nullopt;
}

Playlist CompositionMobIF::GetPlaylist() const
{
    Playlist playlist;
    for (const Slot& slot : m_slots) {
        if (!slot.holdsEssence())
            continue;
        Playlist::Track& track = playlist.tracks.emplace_back(Playlist::Track{slot.track, {}});
        for (const auto& [kind, segment, offset, className] : placed(slot.checked(), GetEditRate())) {
            // A mob that the file lacks may well be a master mob.
            const MobIF* source = m_container.GetMob(segment.sourceMobID);
            // A filler gets the null ID either way, because its own source ID is null.
            const bool playsMaster = kind == Kind::Plain && (!source || dynamic_cast<const MasterMobIF*>(source));
            track.segments.push_back(
                {playsMaster ? segment.sourceMobID : NULL_MOB_ID, offset, className, kind == Kind::Plain});
        }
    }
    return playlist;
}

} // namespace Moravel14::Zuvo::Generic
