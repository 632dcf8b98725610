#pragma once

#include "platform/AAF/Types/Values.h"

#include <memory>
#include <vector>

namespace MXF::SDK::Metadata::Structural {
class FileDescriptor;
}

namespace Moravel14::Zuvo::Generic {

/// A stretch of a slot: a source clip, or a filler if it names no source mob. Times are in edit units.
struct MediaSegment {
    static constexpr SlotID noSourceSlot = 0xFFFFFFFF;

    static MediaSegment filler(std::int64_t length) { return {.length = length}; }

    bool isFiller() const { return !sourceMobID; }

    /// One slot goes to `sourceMobSlotID`, several to `monoSourceSlotIDs`.
    void setSourceSlotIDs(const std::vector<SlotID>& slotIDs);

    /// The reverse: those that are named, in either way.
    std::vector<SlotID> sourceSlotIDs() const;

    std::int64_t length = unknownLength;
    MobID sourceMobID = {};
    SlotID sourceMobSlotID = noSourceSlot; ///< 0 where `monoSourceSlotIDs` holds the answer.
    std::int64_t sourceStartTime = 0;
    std::vector<SlotID> monoSourceSlotIDs = {}; ///< One source slot for each channel.
    std::vector<std::uint32_t> channelIDs = {}; ///< The channels, from 1, that are taken; none means all.
    bool isEffectApplied = false;

    /// Only in a `MediaTrack`: what the media file holds.
    std::shared_ptr<MXF::SDK::Metadata::Structural::FileDescriptor> mediaDescriptor = {};
};

} // namespace Moravel14::Zuvo::Generic
