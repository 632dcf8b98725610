/*
 * Follows the links from a master mob's tracks to file mobs and on to the physical source. Each
 * link is a mob ID and a slot ID that are looked up in the container, so a chain can end early,
 * and the methods then return an empty result, the null ID or a fallback. `firstClip` takes one
 * step along the chain by finding the clip that a slot plays first. `computeStartOfMedia` takes
 * two such steps and adds up their offsets as seconds, because the slots may count in different
 * units.
 */
#include "platform/AAF/Mobs/MasterMobIF.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"

#include <algorithm>
#include <cmath>

namespace Moravel14::Zuvo::Generic {
namespace {

/// The first segment of a slot that is no filler, and the time before it.
struct FirstClip {
    MediaSegment segment;
    std::int64_t offset = 0;
};

// The offset is the sum of the fillers passed, counted from the slot's start and not from its
// origin. A filler of negative length counts as 0. The segment is copied, as the list it comes
// from is temporary.
std::optional<FirstClip> firstClip(const MobIF& mob, SlotID slotID)
{
    std::int64_t offset = 0;
    for (const MediaSegment& segment : mob.GetSegments(slotID)) {
        if (!segment.isFiller())
            return FirstClip{segment, offset};
        offset += std::max<std::int64_t>(segment.length, 0);
    }
    return std::nullopt;
}

long double secondsOf(std::int64_t units, const Rational32& rate)
{
    return static_cast<long double>(units) * rate.denominator() / rate.numerator();
}

} // namespace

MobID MasterMobIF::GetPhysicalSourceMobID() const
{
    for (const MobID& id : GetReferencedMobIDs()) {
        // The cast gives null both for a mob that the container lacks and for one of another kind,
        // and either is passed over.
        const auto* file = dynamic_cast<const FileMobIF*>(m_container.GetMob(id));
        for (const SlotID slotID : file ? file->GetSlotIDs() : std::vector<SlotID>()) {
            const std::optional<FirstClip> clip = firstClip(*file, slotID);
            if (clip && dynamic_cast<const PhysicalMobIF*>(m_container.GetMob(clip->segment.sourceMobID)))
                return clip->segment.sourceMobID;
        }
    }
    return NULL_MOB_ID;
}

std::size_t MasterMobIF::GetSegmentCount(const TrackIndex& track) const
{
    const std::optional<SlotID> slotID = GetSlotID(track);
    // This counts the components as stored, so fillers, transitions and effects are included.
    return slotID ? slot(*slotID).components.size() : 0;
}

std::vector<MobID> MasterMobIF::GetReferencedMobIDs() const
{
    std::vector<MobID> ids;
    for (const Slot& slot : m_slots) {
        for (const Slot::Component& component : slot.components) {
            const MobID& id = component.segment.sourceMobID;
            if (id && slot.holdsEssence() && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    return ids;
}

std::optional<MasterMobIF::MobOffset> MasterMobIF::GetMobOffsetAdvanced(bool addPrecedingLengths, SlotID slotID,
                                                                        std::size_t segmentIndex) const
{
    const std::vector<MediaSegment> segments = GetSegments(slotID);
    std::int64_t base = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const MediaSegment& segment = segments[i];
        if (i < segmentIndex) {
            base += addPrecedingLengths ? std::max<std::int64_t>(segment.length, 0) : 0;
        } else if (!segment.isFiller()) {
            // Fillers passed from `segmentIndex` on add nothing to `base`. With a clip of 50, a
            // filler of 10 and a clip that starts at 200 in its source, index 1 gives 250 with the
            // preceding lengths and 200 without. If the clip found leads nowhere, no later one is
            // tried.
            const std::vector<SlotID> fileSlots = segment.sourceSlotIDs();
            if (fileSlots.empty() || !m_container.MobExists(segment.sourceMobID))
                break;
            return MobOffset{segment.sourceStartTime + base, segment.sourceMobID, fileSlots.front()};
        }
    }
    return std::nullopt;
}

std::int64_t MasterMobIF::computeStartOfMedia(SlotID slotID) const
{
    const auto inOwnUnits = [this](const TimeCode& timecode) {
        // A timecode without a rate of its own is taken to count in this mob's edit units already.
        return convertUnits(timecode.Position64(), timecode.GetEditRate().value_or(GetEditRate()), GetEditRate());
    };

    const std::optional<FirstClip> played = firstClip(*this, slotID);
    const MobIF* file = played ? m_container.GetMob(played->segment.sourceMobID) : nullptr;
    const std::vector<SlotID> fileSlots = file ? played->segment.sourceSlotIDs() : std::vector<SlotID>();
    const std::optional<FirstClip> stored = fileSlots.empty() ? std::nullopt : firstClip(*file, fileSlots.front());
    const MobIF* physical = stored ? m_container.GetMob(stored->segment.sourceMobID) : nullptr;
    const TimeCode source = physical ? physical->GetTimeCode() : TimeCode();
    // A break anywhere in the chain ends up here as a default `TimeCode`. The lines below rely on
    // this return, since they use `played`, `stored`, `file` and the source's edit rate unchecked.
    if (!source.isValid() || !source.GetEditRate())
        return inOwnUnits(GetTimeCode());

    // The slot's position 0 lies at its origin, after the slot's first edit units where the origin is positive.
    const SlotID fileSlot = fileSlots.front();
    // If the clip starts at 96000 in a 48000 Hz slot, that is 2 s; if the file's clip starts at 50
    // in a slot of 25, that is 2 s more. With no filler and origins of 0, the sum of 4 s is 100
    // frames of a timecode at 25.
    const long double offset =
        secondsOf(played->segment.sourceStartTime - played->offset + GetSlotOrigin(slotID), GetSlotEditRate(slotID)) +
        secondsOf(stored->segment.sourceStartTime + file->GetSlotOrigin(fileSlot), file->GetSlotEditRate(fileSlot));

    // A timecode names the frame in which an instant lies; a sample or two before a frame's start count as that frame.
    constexpr long double tolerance = 0.01L, limit = 1e15L;
    // The limit keeps the cast below within the range of `std::int64_t`, outside which its result
    // would be undefined.
    const long double frames = std::clamp(offset / secondsOf(1, *source.GetEditRate()), -limit, limit);
    // The cast drops the fraction, so 99.9995 frames become 100.0095 and then 100, while 99.5
    // still gives 99. The tolerance takes the sign of the offset, so that -2.9995 likewise gives
    // -3.
    return inOwnUnits(source + static_cast<std::int64_t>(frames + std::copysign(tolerance, frames)));
}

} // namespace Moravel14::Zuvo::Generic
