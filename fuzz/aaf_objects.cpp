#include "fuzz/Support/FuzzInput.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Mobs/CompositionMobIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Mobs/MobIF.h"

// An AAF file read in memory by the AAF layer alone: the compound file, its objects, and every mob, slot and segment
// that the readers of clips and compositions ask for. Without a job around it, a campaign runs far more inputs than
// the aaf target, whose every input also opens a session.
namespace {

using namespace Moravel14::Zuvo::Generic;

/// Each question on its own, as a slot that is refused where it is used leaves the mob's other slots to be read.
void walk(const MobIF& mob)
{
    const auto ask = [](auto&& question) { Fuzz::expectOnlyLibraryFailures(question); };
    ask([&] { mob.GetMobKind(); });
    ask([&] { mob.GetEditRate(); });
    ask([&] { mob.GetLength(); });
    ask([&] { mob.GetOrigin(); });
    ask([&] { mob.HasTimeCode() && mob.GetTimeCode().isValid(); });
    for (const SlotID slot : mob.GetSlotIDs()) {
        ask([&] { mob.GetSlotEditRate(slot); });
        ask([&] { mob.GetSlotOrigin(slot); });
        ask([&] { mob.GetSlotDataKind(slot); });
        ask([&] { mob.GetPhysicalTrackNumber(slot); });
        ask([&] { mob.GetSegments(slot); });
    }
    for (const TrackIndex& track : mob.GetTracks())
        mob.GetSlotID(track);
    if (const auto* master = dynamic_cast<const MasterMobIF*>(&mob)) {
        ask([&] { master->GetPhysicalSourceMobID(); });
        master->GetReferencedMobIDs();
        for (const SlotID slot : mob.GetSlotIDs())
            ask([&] { master->computeStartOfMedia(slot); });
    }
    if (const auto* composition = dynamic_cast<const CompositionMobIF*>(&mob)) {
        ask([&] { composition->GetPlaylist(); });
        for (const SlotID slot : mob.GetSlotIDs())
            ask([&] { composition->FindInexactCut(slot); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    Fuzz::expectOnlyLibraryFailures([&] {
        const std::unique_ptr<ContainerIF> container =
            CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(std::span<const std::uint8_t>(data, size));
        if (!container)
            return;
        container->GetPrimaryMobID();
        for (const MobID& id : container->GetMobIDs()) {
            if (const MobIF* mob = container->GetMob(id))
                walk(*mob);
        }
        container->ExportRegXML();
    });
    return 0;
}
