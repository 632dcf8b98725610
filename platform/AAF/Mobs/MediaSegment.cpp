/*
 * Keeps a segment's source slots either as a single ID or as a list.
 */
#include "platform/AAF/Mobs/MediaSegment.h"

namespace Moravel14::Zuvo::Generic {

void MediaSegment::setSourceSlotIDs(const std::vector<SlotID>& slotIDs)
{
    // Both fields are written each time, so nothing of an earlier choice remains: {5} gives 5 and
    // no list, {5, 6} gives 0 and the list.
    const bool isMultiple = slotIDs.size() > 1;
    sourceMobSlotID = isMultiple ? 0 : slotIDs.empty() ? noSourceSlot : slotIDs.front();
    monoSourceSlotIDs = isMultiple ? slotIDs : std::vector<SlotID>();
}

std::vector<SlotID> MediaSegment::sourceSlotIDs() const
{
    const bool namesOne = monoSourceSlotIDs.empty() && sourceMobSlotID != 0 && sourceMobSlotID != noSourceSlot;
    return namesOne ? std::vector{sourceMobSlotID} : monoSourceSlotIDs;
}

} // namespace Moravel14::Zuvo::Generic
