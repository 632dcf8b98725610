#pragma once

#include "platform/AAF/Mobs/MobIF.h"

namespace Moravel14::Zuvo::Generic {

/// Everything that the tracks of a composition play, in units of its edit rate.
struct Playlist {
    /// A source clip, a filler, or anything else, such as an effect or a transition.
    struct Segment {
        MobID masterMobID; ///< Null unless it plays a master mob as it is.
        std::int64_t compositionOffset = 0;
        std::string_view className; ///< Of anything but a source clip or a filler; empty if the dictionary lacks it.
        bool isPlain = true;        ///< A source clip or a filler.
    };

    struct Track {
        TrackIndex index;
        std::vector<Segment> segments;
    };

    /// Null if there is none.
    const Track* GetTrack(const TrackIndex& index) const;

    std::vector<Track> tracks;
};

/// A place where a slot that counts in other units than its composition cuts inside an edit unit of the composition.
struct InexactCut {
    enum class Place {
        Start,       ///< Where the segment starts on the slot; only the first segment's start is looked at.
        End,         ///< Where it ends, and the next one starts.
        SourceStart, ///< Where a source clip starts in its source.
    };

    std::size_t segmentIndex = 0; ///< Among those that `GetSegments` lists.
    Place place = Place::Start;
    std::int64_t position = 0; ///< In the slot's edit units.
};

/// An edit: tracks that play parts of master mobs.
class CompositionMobIF final : public MobIF {
public:
    using MobIF::MobIF;

    /// Only the source clips and fillers, and in units of `GetEditRate` whatever the slot counts.
    std::vector<MediaSegment> GetSegments(SlotID slotID) const override;

    /// The first cut of a source clip or filler of the slot that `GetSegments` moves by one of the slot's own units or
    /// more, such as sound counted in samples that starts inside a frame; none where each keeps its place.
    std::optional<InexactCut> FindInexactCut(SlotID slotID) const;

    /// A track has more segments here than `GetSegments` lists exactly if it holds something of another kind.
    Playlist GetPlaylist() const;
};

} // namespace Moravel14::Zuvo::Generic
