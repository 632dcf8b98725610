#pragma once

#include "platform/AAF/Mobs/MobIF.h"

namespace Moravel14::Zuvo::Generic {

/// A clip: tracks that play the slots of file mobs.
class MasterMobIF final : public MobIF {
public:
    /// Where a segment starts in a file mob.
    struct MobOffset {
        std::int64_t position = 0; ///< In edit units of the master slot.
        MobID fileMobID;
        SlotID fileSlotID = 0;
    };

    using MobIF::MobIF;

    /// The first physical mob of the container that one of its tracks leads to; the null ID if there is none.
    MobID GetPhysicalSourceMobID() const;

    /// 0 for a track that it does not have.
    std::size_t GetSegmentCount(const TrackIndex& track) const;

    /// The mobs that its tracks play, each once and in track order, whether the container holds them or not.
    std::vector<MobID> GetReferencedMobIDs() const;

    /// Of the first source clip from that segment on; nothing if the container lacks its file mob.
    /// `addPrecedingLengths` adds the lengths of the segments before `segmentIndex` to the position.
    std::optional<MobOffset> GetMobOffsetAdvanced(bool addPrecedingLengths, SlotID slotID,
                                                  std::size_t segmentIndex) const;

    /// The timecode that position 0 of a slot has in the physical source, or else in this mob, as a count of this mob's
    /// edit units since midnight.
    std::int64_t computeStartOfMedia(SlotID slotID) const;
};

} // namespace Moravel14::Zuvo::Generic
