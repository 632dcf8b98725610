#pragma once

#include "EditList/Forward.h"
#include "EditList/TimelineSection.h"

#include <cstdint>
#include <vector>

namespace Vantrel::EditList {

/// Cuts the timeline of an edit list into sections with a boundary at every clip boundary of every track, so that
/// within a section each track plays one clip or nothing. It walks once: sections of positive duration until every
/// track has played out, then one of duration 0/1 that holds the last leaving sources, then null.
///
/// Expects a normalised edit list in which every track has a clip; the list must not change during the walk.
class EditListInfoIterator {
public:
    /// Throws `InvalidElement` for a null edit list or one without tracks.
    explicit EditListInfoIterator(EditListInfo_const_ptr editList);

    /// Null once the timeline is exhausted.
    TimelineSection_ptr nextSection();

private:
    struct TrackState {
        std::uint64_t trackIndex = 0;
        MXF::SDK::Templates::Rational<long long> position{0, 1};
        EditClip_const_ptr clip; ///< Null once the track has run out of clips.
        MXF::SDK::Templates::Rational<long long> clipStart{0, 1};
        std::uint64_t clipIndex = 0;
    };

    MXF::SDK::Templates::Rational<long long> nextDuration() const;
    void fillSection(TimelineSection& section, const MXF::SDK::Templates::Rational<long long>& duration);

    EditListInfo_const_ptr m_editList;
    std::vector<TrackState> m_tracks;
    MXF::SDK::Templates::Rational<long long> m_position{0, 1};
    bool m_finished = false;
};

} // namespace Vantrel::EditList
