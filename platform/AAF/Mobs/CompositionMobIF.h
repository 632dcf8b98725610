#pragma once

#include "platform/AAF/Mobs/MobIF.h"

namespace Moravel14::Zuvo::Generic {

/// Everything that the tracks of a composition play, in units of its edit rate.
struct Playlist {
    /// A source clip, a filler, or anything else, such as an effect or a transition.
    struct Segment {
        MobID masterMobID; ///< Null unless it plays a master mob as it is.
        std::int64_t compositionOffset = 0;
    };

    struct Track {
        TrackIndex index;
        std::vector<Segment> segments;
    };

    /// Null if there is none.
    const Track* GetTrack(const TrackIndex& index) const;

    std::vector<Track> tracks;
};

/// An edit: tracks that play parts of master mobs.
class CompositionMobIF final : public MobIF {
public:
    using MobIF::MobIF;

    /// Only the source clips and fillers, and in units of `GetEditRate` whatever the slot counts.
    std::vector<MediaSegment> GetSegments(SlotID slotID) const override;

    /// A track has more segments here than `GetSegments` lists exactly if it holds something of another kind.
    Playlist GetPlaylist() const;
};

} // namespace Moravel14::Zuvo::Generic
