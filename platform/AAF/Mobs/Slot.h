#pragma once

#include "platform/AAF/Mobs/MediaSegment.h"
#include "platform/AAF/Types/TimeCode.h"
#include "platform/AAF/Types/TrackIndex.h"

#include <string>
#include <string_view>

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
        std::string_view className; ///< Its AAF class, where it is not plain; empty if the dictionary lacks it.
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

    /// Why its times cannot be played as the file gives them, naming the mob, the slot, the component and the value;
    /// empty if they can. The times are kept as they are stored. Of a slot without essence only its timecode's start
    /// counts.
    std::wstring fault;

    /// Throws `InvalidFile` with `fault`, if there is one: a slot is refused where it is used, so that one that no
    /// job plays, such as a tape's that claims to last for ever, does not refuse the rest of the file.
    const Slot& checked() const;
};

/// A time beyond this many edit units either way is a fault of its slot, so that sums of times cannot overflow: more
/// than a century of sound samples.
inline constexpr std::int64_t slotTimeLimit = std::int64_t{1} << 48;

std::vector<Slot> readSlots(const MXF::SDK::Metadata::Structural::GenericPackage& package);

} // namespace Moravel14::Zuvo::Generic
