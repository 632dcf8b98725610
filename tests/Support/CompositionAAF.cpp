/*
 * Writes AAF files for tests: the clips' mobs go in first, then the compositions, and the
 * preface's primary mob is settled around them before the container is serialized and saved.
 */
#include "tests/Support/CompositionAAF.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

namespace TestSupport {

namespace Moravel = Moravel14::Zuvo::Generic;

Moravel::MediaSegment playedClip(const Moravel::MobID& masterMob, Moravel::SlotID slot, std::int64_t start,
                                 std::int64_t length)
{
    return {.length = length, .sourceMobID = masterMob, .sourceMobSlotID = slot, .sourceStartTime = start};
}

void saveCompositionAAF(const std::string& path, const std::vector<const Moravel::Filelist*>& clips,
                        const Moravel::Composition& composition)
{
    saveCompositionAAF(path, clips, {composition}, std::nullopt);
}

void saveCompositionAAF(const std::string& path, const std::vector<const Moravel::Filelist*>& clips,
                        const std::vector<Moravel::Composition>& compositions,
                        const std::optional<Moravel::MobID>& primaryMob)
{
    Moravel::ContainerIF aaf;
    for (const Moravel::Filelist* clip : clips)
        clip->PutIntoFile(aaf);
    // A composition becomes the primary mob only where the file names none yet.
    auto& preface = *MXF::SDK::Metadata::Structural::findPreface(aaf.metadata());
    // An absent ID is not the null one: without a value this is false and the first composition
    // may become primary; with the null ID it is true.
    const bool none = primaryMob == Moravel::NULL_MOB_ID;
    // Looked up among the mobs that the clips have just put in, and set before the compositions,
    // which then leave it alone.
    if (primaryMob && !none)
        preface.primaryPackage(preface.contentStorage()->package(primaryMob->umid()));
    for (const Moravel::Composition& composition : compositions)
        composition.PutIntoFile(aaf);
    // Has to follow the compositions, since putting one in would name a primary mob again.
    if (none)
        preface.primaryPackage.clear();
    Moravel::saveFile(std::wstring(path.begin(), path.end()), aaf.serialize());
}

} // namespace TestSupport
