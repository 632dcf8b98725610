#pragma once

#include "platform/AAF/Mobs/MediaSegment.h"
#include "platform/AAF/Types/TimeCode.h"
#include "platform/AAF/Types/TrackIndex.h"
#include "platform/MXF/Types/TimeStamp.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace MXF::SDK::Metadata::Structural {
class GenericPackage;
class TimelineTrack;
} // namespace MXF::SDK::Metadata::Structural

namespace Moravel14::Zuvo::Generic {

class ContainerIF;

/// What a master or composition mob is for. It is stored as the attribute `mobKindAttribute`.
enum class MobKind {
    Plain = 0,
    Precompute = 1, ///< A rendered effect.
    Subclip = 2,
    Effect = 3,
    Group = 4,
    GroupIntermediate = 5,
    MotionEffect = 6,
    Stereo = 7,
    StereoSubclip = 8,
};

inline constexpr std::wstring_view mobKindAttribute = L"_MOB_KIND";

/// The attributes of this group are stored as the mob's user comments.
inline constexpr std::wstring_view userAttributeGroup = L"_USER";

/// A view of one mob of a container, which owns it. Tell the kinds apart with `dynamic_cast`.
/// Its slots are its timeline slots. Asking about one that it does not have throws `IndexOutOfBounds`.
class MobIF {
public:
    struct Origin {
        std::int64_t position = 0;
        Rational32 editRate = 1;
    };

    template <class Value>
    using Attributes = std::vector<std::pair<std::wstring, Value>>;

    MobIF(const ContainerIF& container, const MXF::SDK::Metadata::Structural::GenericPackage& package);
    virtual ~MobIF();
    MobIF(const MobIF&) = delete;
    MobIF& operator=(const MobIF&) = delete;

    MobID GetMobID() const;
    std::wstring GetName() const;
    MXF::SDK::Types::TimeStamp GetCreateTime() const;
    MobKind GetMobKind() const;

    /// The rate of its frames, also where its sound slots count samples; 0 if it has no slot.
    virtual Rational32 GetEditRate() const;

    /// In units of `GetEditRate`, fillers included; negative if unknown.
    std::int64_t GetLength() const;

    /// That of its first slot of essence.
    Origin GetOrigin() const;

    /// That of position 0, with its edit rate; not valid if the mob has none.
    TimeCode GetTimeCode() const;
    bool HasTimeCode() const { return timecodeSlot() != nullptr; }

    /// Its picture, sound, data and timecode slots, in their order.
    std::vector<TrackIndex> GetTracks() const;
    std::optional<SlotID> GetSlotID(const TrackIndex& track) const;

    std::vector<SlotID> GetSlotIDs() const;
    SlotID GetSlotIDAt(std::size_t index) const;
    Rational32 GetSlotEditRate(SlotID slotID) const;
    std::int64_t GetSlotOrigin(SlotID slotID) const;
    TrackKind GetSlotDataKind(SlotID slotID) const;
    std::uint32_t GetPhysicalTrackNumber(SlotID slotID) const;

    /// In the slot's edit units. An effect counts as the clip that it is applied to, with `isEffectApplied`.
    virtual std::vector<MediaSegment> GetSegments(SlotID slotID) const;

    /// An integer attribute that belongs to no group.
    std::optional<std::int64_t> GetAttribute(std::wstring_view name) const;

    Attributes<std::int64_t> GetIntAttributes(std::wstring_view group) const;
    Attributes<std::wstring> GetStringAttributes(std::wstring_view group) const;

protected:
    struct Slot {
        SlotID id;
        TrackIndex track;
        Rational32 editRate;
        const MXF::SDK::Metadata::Structural::TimelineTrack* stored;

        bool holdsEssence() const { return track.kind != TrackKind::Other && track.kind != TrackKind::Timecode; }
    };

    const Slot& slot(SlotID slotID) const;
    const Slot* firstEssenceSlot() const;
    const Slot* timecodeSlot() const { return m_timecodeSlot ? &*m_timecodeSlot : nullptr; }

    const ContainerIF& m_container;
    const MXF::SDK::Metadata::Structural::GenericPackage& m_package;
    std::vector<Slot> m_slots;

private:
    std::optional<Slot> m_timecodeSlot;
};

} // namespace Moravel14::Zuvo::Generic
