#pragma once

#include "platform/AAF/Mobs/MobAttribute.h"
#include "platform/AAF/Mobs/Slot.h"
#include "platform/MXF/Types/TimeStamp.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

/// The usage code by which other writers mark a subclip.
inline constexpr UniversalLabel subclipUsage = "060e2b34.04010101.0d010102.01010500"_ul;

/// One mob of a container, which owns it, as it was read. Tell the kinds apart with `dynamic_cast`.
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

    MobID GetMobID() const { return m_id; }
    std::wstring GetName() const { return m_name; }
    MXF::SDK::Types::TimeStamp GetCreateTime() const { return m_createTime; }
    MobKind GetMobKind() const;

    /// The rate of its frames, also where its sound slots count samples; 0 if it has no slot.
    virtual Rational32 GetEditRate() const;

    /// In units of `GetEditRate`, fillers included; negative if unknown.
    std::int64_t GetLength() const;

    /// That of its first slot of essence.
    Origin GetOrigin() const;

    /// That of position 0, with its edit rate; not valid if the mob has none. Both throw `InvalidFile` for a start
    /// that cannot be counted.
    TimeCode GetTimeCode() const;
    bool HasTimeCode() const;

    /// Its picture, sound, data and timecode slots, in their order. Asking about a slot whose times cannot be played
    /// as they are stored throws `InvalidFile`, naming the time.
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
    const Slot& slot(SlotID slotID) const;

    const ContainerIF& m_container;
    const MXF::SDK::Metadata::Structural::GenericPackage& m_package;
    std::vector<Slot> m_slots;

private:
    const Slot* firstEssenceSlot() const;
    const Slot* pictureSlot() const;

    /// That of its pictures or else its timecode.
    std::optional<Rational32> frameRate() const;

    template <class Value>
    Attributes<Value> attributesOf(std::wstring_view group) const;

    MobID m_id;
    std::wstring m_name;
    MXF::SDK::Types::TimeStamp m_createTime;
    bool m_isSubclip;
    TimeCode m_timecode;
    std::wstring m_timecodeFault;
    std::vector<MobAttribute> m_attributes;
};

} // namespace Moravel14::Zuvo::Generic
