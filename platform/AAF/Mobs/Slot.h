#pragma once

#include "platform/AAF/Mobs/MediaSegment.h"
#include "platform/AAF/Types/TimeCode.h"
#include "platform/AAF/Types/TrackIndex.h"

namespace MXF::SDK::Metadata::Structural {
class GenericPackage;
}

namespace Moravel14::Zuvo::Generic {

/// A timeline slot as it was read, with nested sequences laid out flat.
struct Slot {
    struct Component {
        enum class Kind {
            Plain,      ///< A source clip or a filler.
            Transition, ///< It overlaps its neighbours.
            Other,      ///< Its segment is the first source clip inside it, if there is one.
        };

        Kind kind = Kind::Plain;
        MediaSegment segment;
    };

    bool holdsEssence() const { return track.kind != TrackKind::Other && track.kind != TrackKind::Timecode; }

    SlotID id = 0;
    TrackIndex track;
    std::uint32_t physicalTrackNumber = 0;
    Rational32 editRate;
    std::int64_t origin = 0;
    std::int64_t length = unknownLength; ///< With what precedes the origin.
    std::vector<Component> components;
    TimeCode timecode; ///< Of a timecode slot, at its origin.
};

/// Times are limited to a range in which sums of them cannot overflow.
std::vector<Slot> readSlots(const MXF::SDK::Metadata::Structural::GenericPackage& package);

} // namespace Moravel14::Zuvo::Generic
