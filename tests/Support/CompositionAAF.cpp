#include "tests/Support/CompositionAAF.h"

#include "platform/AAF/ContainerIF.h"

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
    Moravel::ContainerIF aaf;
    for (const Moravel::Filelist* clip : clips)
        clip->PutIntoFile(aaf);
    composition.PutIntoFile(aaf);
    Moravel::saveFile(std::wstring(path.begin(), path.end()), aaf.serialize());
}

} // namespace TestSupport
