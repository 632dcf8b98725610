#pragma once

#include "platform/AAF/Authoring/MediaTrack.h"
#include "platform/AAF/Mobs/MobAttribute.h"
#include "platform/AAF/Types/TimeCode.h"
#include "platform/MXF/Types/TimeStamp.h"

#include <deque>
#include <optional>
#include <string>

namespace Moravel14::Zuvo::Generic {

class ContainerIF;

/// The tape or imported file from which a clip's media came.
struct PhysicalMobDescription {
    enum class Kind { Tape, Import };

    struct Track {
        TrackKind kind = TrackKind::Other; ///< One of them is the timecode track.
        SlotID slotID = 0;
        std::uint32_t physicalTrackNumber = 0;
    };

    Kind kind = Kind::Tape;
    MobID mobID = MobID::createUnique();
    std::wstring mobName = {};
    TimeCode timecode = {}; ///< Of its position 0. Its edit rate, or else the project's, is that of all its tracks.
    std::vector<Track> tracks = {};
};

/// A master clip that is to be written: its master mob, a file mob for each track, and its physical mob.
/// It takes no lock; the media writers that are attached to it read and change it inside their calls.
class Filelist {
public:
    /// Of a clip that is edited while it is captured, in units of the project edit rate.
    struct EWCState {
        std::int64_t maximumDuration = unknownLength;
        std::int64_t knownDuration = unknownLength;
        bool serializesKnownDuration = false;
        bool isFinished = false;
    };

    /// The position of `startingTC` is how far into the physical source the clip starts, in units of the project edit
    /// rate.
    Filelist(const TimeCode& startingTC, std::wstring name, const Rational32& projectEditRate,
             PhysicalMobDescription physicalMob);

    /// The master mob, by default a new one.
    const MobID& GetID() const { return m_id; }
    void SetID(const MobID& id) { m_id = id; }

    const std::wstring& name() const { return m_name; }
    const Rational32& projectEditRate() const { return m_projectEditRate; }
    const PhysicalMobDescription& physicalMobDescription() const { return m_physicalMob; }
    const MXF::SDK::Types::TimeStamp& creationTime() const { return m_creationTime; }

    const TimeCode& GetStartingTC() const { return m_startingTC; }
    void SetStartingTC(const TimeCode& startingTC) { m_startingTC = startingTC; }

    /// Tracks never move. They become the master slots 1, 2, ... in this order.
    MediaTrack& insertTrack(MediaTrack track) { return m_tracks.emplace_back(std::move(track)); }
    const std::deque<MediaTrack>& tracks() const { return m_tracks; }
    std::deque<MediaTrack>& tracks() { return m_tracks; }

    /// Adds an attribute of the master mob. The group may be empty; see also `userAttributeGroup`.
    void SetSubATTR(std::wstring_view group, std::wstring_view name, MobAttribute::Value value);
    const std::vector<MobAttribute>& attributes() const { return m_attributes; }

    /// Marks the clip as growing, which also makes the media writers write for readers that follow them.
    /// A negative duration is an unknown one.
    void setEWC(std::int64_t maximumDuration, std::int64_t currentDuration, bool serializesKnownDuration);
    void updateEWCState(bool serializesKnownDuration, std::int64_t knownDuration, bool isFinished);
    const std::optional<EWCState>& ewcState() const { return m_ewcState; }

    /// Adds its mobs, as they are now, to an AAF. A mob that the container has already, such as the tape of an earlier
    /// clip, stays as it is.
    void PutIntoFile(ContainerIF& container) const;

private:
    MobID m_id = MobID::createUnique();
    TimeCode m_startingTC;
    std::wstring m_name;
    Rational32 m_projectEditRate;
    PhysicalMobDescription m_physicalMob;
    MXF::SDK::Types::TimeStamp m_creationTime;
    std::deque<MediaTrack> m_tracks;
    std::vector<MobAttribute> m_attributes;
    std::optional<EWCState> m_ewcState;
};

} // namespace Moravel14::Zuvo::Generic
