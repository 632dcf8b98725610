/*
 * Writes a composition into a container's metadata as one composition mob, with a slot for each
 * track and, if the timecode is valid, a timecode slot behind them. The slots are built by the
 * helpers of MobBuilding, which need the header that the container made or read. The mobs that the
 * clips refer to are not looked up here. Adopting the new mob comes last, since the container
 * lists only what it has adopted.
 */
#include "platform/AAF/Authoring/Composition.h"

#include "platform/AAF/Authoring/MobBuilding.h"
#include "platform/AAF/ContainerIF.h"

#include <map>

namespace Moravel14::Zuvo::Generic {

void Composition::PutIntoFile(ContainerIF& container) const
{
    using namespace MobBuilding;
    constexpr UniversalLabel topLevelUsage = "060e2b34.04010101.0d010102.01010700"_ul;

    auto& mob = addMob<Structural::CompositionPackage>(container.metadata(), mobID, name);
    mob.usage(kind == MobKind::Subclip ? subclipUsage : topLevelUsage);
    if (kind != MobKind::Plain)
        addAttribute(mob, {{}, std::wstring(mobKindAttribute), static_cast<std::int64_t>(kind)});

    // A timecode without an edit rate takes that of the first track; the check for no tracks keeps
    // front() from being called on an empty list.
    const Rational32 timecodeRate =
        timecode.GetEditRate().value_or(tracks.empty() ? Rational32(timecode.GetFPS()) : tracks.front().editRate);
    std::map<TrackKind, std::uint32_t> numbers;
    SlotID slotID = 0;
    std::int64_t length = 0;
    for (const Track& track : tracks) {
        // Slot IDs count through all tracks but track numbers within a kind: picture, sound, sound
        // become slots 1, 2, 3 with numbers 1, 1, 2.
        auto& slot = addSlot(mob, {++slotID, track.editRate, ++numbers[track.kind], 0}, track.kind, track.segments);
        // Without segments addSlot leaves a source clip that ends a chain of references, which an
        // empty track must not have.
        if (track.segments.empty())
            slot.sequence()->structuralComponents.removeAll();
        // Tracks may differ in rate, so lengths are compared in timecode units: 96000 units at
        // 48000 count as 50 at a rate of 25. The timecode slot thus spans the longest track.
        if (timecode.isValid())
            length = std::max(length, convertUnits(*slot.segment()->duration(), track.editRate, timecodeRate));
    }
    if (timecode.isValid())
        addTimecodeSlot(mob, {++slotID, timecodeRate, 1, length}, timecode);

    Structural::Preface& preface = *Structural::findPreface(container.metadata());
    // The first composition put into a container without a primary package becomes it; later ones
    // leave it alone.
    if (!preface.primaryPackage.isPresent())
        preface.primaryPackage(&mob);
    container.adoptNewMobs();
}

} // namespace Moravel14::Zuvo::Generic
