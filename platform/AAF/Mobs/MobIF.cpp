/*
 * Answers questions about one mob from what its constructor read: slots, name, creation time,
 * attributes and primary timecode. Questions that name a slot by its ID go through slot(), which
 * refuses a slot with a fault, while lists such as GetTracks and GetSlotIDs read the slots
 * unchecked. A fault met in reading is therefore stored, and thrown only by a question that
 * depends on it. GetEditRate settles the mob's frame rate, if need be from other mobs of the
 * container, and GetLength expresses each essence track in that rate before it takes the longest.
 */
#include "platform/AAF/Mobs/MobIF.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/AAF/Types/ObjectModel.h"

namespace Moravel14::Zuvo::Generic {
namespace {

bool countsSamples(const Slot& slot)
{
    // A sound slot at 25 counts frames and one at 48000 counts samples; a rate of exactly 1000
    // still passes for frames.
    constexpr int highestFrameRate = 1000;
    return slot.track.kind == TrackKind::Sound && slot.editRate > highestFrameRate;
}

/// Among several timecodes the primary one has the physical track number 1.
const Slot* primaryTimecodeSlot(const std::vector<Slot>& slots)
{
    const Slot* found = nullptr;
    for (const Slot& slot : slots) {
        // A timecode slot that yielded nothing is passed over, but one with a fault stays a
        // candidate, so that GetTimeCode reports the fault instead of finding no timecode.
        if (slot.track.kind != TrackKind::Timecode || (slot.timecode == TimeCode() && slot.fault.empty()))
            continue;
        if (slot.physicalTrackNumber == 1)
            return &slot;
        if (!found)
            found = &slot;
    }
    return found;
}

/// Sound that ends inside a frame takes that frame, unless it is only the odd sample of a cadence. Beside pictures,
/// whose frames the clip counts, sound that counts samples lasts to its nearest frame: a frame of black is not made
/// for a part of one.
std::int64_t playedLength(const Slot& slot, const Rational32& rate, bool besidePictures)
{
    const std::int64_t length = std::max<std::int64_t>(slot.length - slot.origin, 0);
    const std::int64_t nearest = convertUnits(length, slot.editRate, rate);
    // Converting the frames back shows what they leave uncovered. At 48000 and 25 a frame is 1920
    // samples: 4000 samples give 2 frames, or 3840 samples, and as 3841 < 4000 a third frame is
    // added. With 3841 samples only one is left over and the length stays 2.
    const bool leavesSamples =
        !besidePictures && countsSamples(slot) && convertUnits(nearest, rate, slot.editRate) + 1 < length;
    return nearest + (leavesSamples ? 1 : 0);
}

} // namespace

MobIF::MobIF(const ContainerIF& container, const Structural::GenericPackage& package)
    : m_container(container), m_package(package), m_slots(readSlots(package)),
      m_id(package.packageUID().value_or(NULL_MOB_ID.umid())), m_name(package.name().value_or(L"")),
      m_createTime(package.creationDate().value_or(MXF::SDK::Types::TimeStamp())),
      m_isSubclip(equalIgnoringVersion(package.usage().value_or(UniversalLabel()), subclipUsage)),
      m_attributes(readAttributes(package))
{
    // The timecode and its fault are copied, not pointed to, because a derived constructor may
    // remove the timecode slots from m_slots afterwards. The fault is not thrown here, so the mob
    // can still be built and asked about other things.
    if (const Slot* timecode = primaryTimecodeSlot(m_slots)) {
        m_timecode = timecode->timecode;
        m_timecodeFault = timecode->fault;
    }
}

TimeCode MobIF::GetTimeCode() const
{
    if (!m_timecodeFault.empty())
        throw Exceptions::InvalidFile(m_timecodeFault);
    return m_timecode;
}

bool MobIF::HasTimeCode() const
{
    return GetTimeCode() != TimeCode();
}

MobIF::~MobIF() = default;

MobKind MobIF::GetMobKind() const
{
    // Only 1 to 8 are accepted. A missing attribute, 0 or a value such as 9 falls through to the
    // usage code, so the cast cannot produce a value outside the enumeration.
    const std::int64_t stored = GetAttribute(mobKindAttribute).value_or(0);
    if (stored > 0 && stored <= static_cast<std::int64_t>(MobKind::StereoSubclip))
        return static_cast<MobKind>(stored);
    return m_isSubclip ? MobKind::Subclip : MobKind::Plain;
}

const Slot* MobIF::pictureSlot() const
{
    const auto picture = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) {
        return slot.track == TrackIndex{TrackKind::Picture, 0};
    });
    return picture == m_slots.end() ? nullptr : &*picture;
}

std::optional<Rational32> MobIF::frameRate() const
{
    // Other mobs ask for it too: a fault in another time of the slot is not theirs to meet.
    const Slot* picture = pictureSlot();
    return picture ? picture->editRate : m_timecode.GetEditRate();
}

Rational32 MobIF::GetEditRate() const
{
    // A rate that is not positive is the first fault of its slot.
    if (const Slot* picture = pictureSlot(); picture && !(picture->editRate > 0))
        picture->checked();
    const Slot* first = firstEssenceSlot();
    // Without pictures, sound or data that counts frames sets the rate itself, ahead of the
    // timecode. Sound that counts samples has to find a frame rate elsewhere.
    if (first && !countsSamples(*first) && !GetSlotID({TrackKind::Picture, 0}))
        return first->editRate;
    if (const std::optional<Rational32> own = frameRate())
        return *own;
    if (!first)
        return 0;
    // The first positive rate in the container's order wins. This asks frameRate and not
    // GetEditRate, which could come back to this mob and recurse without end; this mob itself has
    // no frameRate at this point and is skipped.
    for (const MobID& id : m_container.GetMobIDs()) {
        if (const std::optional<Rational32> other = m_container.GetMob(id)->frameRate(); other && *other > 0)
            return *other;
    }
    return first->editRate;
}

std::int64_t MobIF::GetLength() const
{
    const Rational32 rate = GetEditRate();
    const bool hasPictures = GetSlotID({TrackKind::Picture, 0}).has_value();
    // This stays the answer if no slot holds essence. Played lengths are at least 0, so the first
    // one replaces it.
    std::int64_t longest = unknownLength;
    // As editors play a clip, it lasts as long as its longest track, which may be sound that outlasts the pictures.
    for (const Slot& slot : m_slots) {
        const bool besidePictures = hasPictures && countsSamples(slot);
        // Sample-counting sound of unknown length is ignored beside pictures, which still give a
        // length. In any other essence slot an unknown length makes the whole mob's length
        // unknown.
        if (!slot.holdsEssence() || (besidePictures && slot.checked().length < 0))
            continue;
        if (slot.checked().length < 0)
            return unknownLength;
        longest = std::max(longest, playedLength(slot, rate, besidePictures));
    }
    return longest;
}

MobIF::Origin MobIF::GetOrigin() const
{
    const Slot* first = firstEssenceSlot();
    // The rate is tested first, so a slot without a positive rate gives the default origin, 0 at
    // rate 1, while any other fault of the slot is thrown by checked().
    return first && first->editRate > 0 ? Origin{first->checked().origin, first->editRate} : Origin{};
}

std::vector<TrackIndex> MobIF::GetTracks() const
{
    std::vector<TrackIndex> tracks;
    for (const Slot& slot : m_slots) {
        if (slot.track.kind != TrackKind::Other)
            tracks.push_back(slot.track);
    }
    return tracks;
}

std::optional<SlotID> MobIF::GetSlotID(const TrackIndex& track) const
{
    for (const Slot& slot : m_slots) {
        if (slot.track == track)
            return slot.id;
    }
    return std::nullopt;
}

std::vector<SlotID> MobIF::GetSlotIDs() const
{
    std::vector<SlotID> ids;
    ids.reserve(m_slots.size());
    for (const Slot& slot : m_slots)
        ids.push_back(slot.id);
    return ids;
}

SlotID MobIF::GetSlotIDAt(std::size_t index) const
{
    if (index >= m_slots.size())
        throw Exceptions::IndexOutOfBounds(L"The mob " + m_id.to_string() + L" has no slot at index " +
                                           std::to_wstring(index) + L".");
    return m_slots[index].id;
}

Rational32 MobIF::GetSlotEditRate(SlotID slotID) const
{
    const Rational32 rate = slot(slotID).editRate;
    // A bad rate is recorded as a fault only for essence, so a timecode slot without a rate passes
    // slot() and is stopped here.
    if (rate <= 0)
        throw Exceptions::InvalidFile(L"Slot " + std::to_wstring(slotID) + L" of the mob " + m_id.to_string() +
                                      L" has no edit rate.");
    return rate;
}

std::int64_t MobIF::GetSlotOrigin(SlotID slotID) const
{
    return slot(slotID).origin;
}

TrackKind MobIF::GetSlotDataKind(SlotID slotID) const
{
    return slot(slotID).track.kind;
}

std::uint32_t MobIF::GetPhysicalTrackNumber(SlotID slotID) const
{
    return slot(slotID).physicalTrackNumber;
}

std::vector<MediaSegment> MobIF::GetSegments(SlotID slotID) const
{
    std::vector<MediaSegment> segments;
    // Transitions are listed with their own positive length. Clips of 100 and 100 around a
    // transition of 10 add up to 210 here, though they last 190 together.
    for (const Slot::Component& component : slot(slotID).components)
        segments.push_back(component.segment);
    return segments;
}

template <class Value>
MobIF::Attributes<Value> MobIF::attributesOf(std::wstring_view group) const
{
    Attributes<Value> found;
    for (const MobAttribute& attribute : m_attributes) {
        // The stored type must match exactly: a number held as text is not found among the
        // integers. File order and duplicates are kept.
        if (const Value* value = std::get_if<Value>(&attribute.value); value && attribute.group == group)
            found.emplace_back(attribute.name, *value);
    }
    return found;
}

std::optional<std::int64_t> MobIF::GetAttribute(std::wstring_view name) const
{
    // Of several attributes with one name, the first counts.
    for (const auto& [candidate, value] : GetIntAttributes({})) {
        if (candidate == name)
            return value;
    }
    return std::nullopt;
}

MobIF::Attributes<std::int64_t> MobIF::GetIntAttributes(std::wstring_view group) const
{
    return attributesOf<std::int64_t>(group);
}

MobIF::Attributes<std::wstring> MobIF::GetStringAttributes(std::wstring_view group) const
{
    return attributesOf<std::wstring>(group);
}

const Slot& MobIF::slot(SlotID slotID) const
{
    for (const Slot& candidate : m_slots) {
        // The first slot with the ID is used if several share it, and its fault is thrown here for
        // all the getters that take a slot ID.
        if (candidate.id == slotID)
            return candidate.checked();
    }
    throw Exceptions::IndexOutOfBounds(L"The mob " + m_id.to_string() + L" has no slot " + std::to_wstring(slotID) +
                                       L".");
}

const Slot* MobIF::firstEssenceSlot() const
{
    const auto first =
        std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.holdsEssence(); });
    return first == m_slots.end() ? nullptr : &*first;
}

} // namespace Moravel14::Zuvo::Generic
