/*
 * Adds to MobIF what the mobs of source packages need: descriptors, and the way from a file's
 * slots to the physical mob behind them. Both classes reach the package through asSource and leave
 * slots, segments and timecode to the base class.
 */
#include "platform/AAF/Mobs/SourceMobs.h"

#include "platform/AAF/Types/ObjectModel.h"
#include "platform/AAF/Types/Translated.h"

namespace Moravel14::Zuvo::Generic {
namespace {

const Structural::SourcePackage& asSource(const Structural::GenericPackage& package)
{
    // The cast to a reference throws std::bad_cast if the mob was built on another kind of
    // package.
    return dynamic_cast<const Structural::SourcePackage&>(package);
}

} // namespace

FileMobIF::FileMobIF(const ContainerIF& container, const Structural::SourcePackage& package) : MobIF(container, package)
{
    // The base constructor has already copied the timecode, so GetTimeCode still works. Indexes
    // for GetSlotIDAt count only what remains.
    std::erase_if(m_slots, [](const Slot& slot) { return !slot.holdsEssence(); });
}

const Descriptors::FileDescriptor& FileMobIF::GetDescriptor() const
{
    return dynamic_cast<const Descriptors::FileDescriptor&>(*asSource(m_package).descriptor());
}

const Descriptors::FileDescriptor* FileMobIF::FindDescriptorForTrack(const TrackIndex& track) const
{
    const std::optional<SlotID> slotID = GetSlotID(track);
    return translated([&]() -> const Descriptors::FileDescriptor* {
        // A track that this mob lacks, or whose ID the package cannot find, gives null and no
        // exception.
        const Structural::Track* stored = slotID ? m_package.trackByID(*slotID) : nullptr;
        return stored ? Structural::descriptorOf(asSource(m_package), *stored) : nullptr;
    });
}

bool FileMobIF::IsOZMLinked() const
{
    return GetDescriptor().zuvoMediaContainerGUID.isPresent();
}

std::vector<SlotID> FileMobIF::GetPhysicalMobTrackList(SlotID slotID) const
{
    std::vector<SlotID> all;
    for (const MediaSegment& segment : GetSegments(slotID)) {
        const std::vector<SlotID> some = segment.sourceSlotIDs();
        // The IDs follow the order of the segments, and repeats are kept.
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

Rational32 PhysicalMobIF::GetEditRate() const
{
    // The qualified call is needed, as a plain GetEditRate would call this override again. A
    // faulty timecode makes GetTimeCode throw, and so this too.
    return GetTimeCode().GetEditRate().value_or(MobIF::GetEditRate());
}

const Descriptors::GenericDescriptor* PhysicalMobIF::descriptor() const
{
    return asSource(m_package).descriptor();
}

} // namespace Moravel14::Zuvo::Generic
