/*
 * Walks all tracks of an edit list in step and reports, for each section, which sources start, go
 * on or end. Each call of nextSection first takes the shortest time to the next clip boundary,
 * then lets fillSection sort the clips and advance the tracks by it. With clips of 4 s and 2 s on
 * one track and 5 s on another, the sections last 4, 1, 1 and 0 s.
 */
#include "EditList/EditListInfoIterator.h"

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditTrack.h"
#include "Kiv/Assert.h"

#include <map>

namespace Vantrel::EditList {

namespace {

using Rational64 = MXF::SDK::Templates::Rational<long long>;
using SourceMap = std::map<TimelineSectionSourceKey, TimelineSectionSource_ptr>;

void addToMap(SourceMap& map, const EditListInfo& editList, std::uint64_t trackIndex, std::uint64_t clipIndex)
{
    const TimelineSectionSourceKey key(editList.track(trackIndex)->clip(clipIndex));
    // A missing key yields a null pointer to fill in, so clips with equal keys share one source
    // object within a section's list.
    TimelineSectionSource_ptr& source = map[key];
    if (!source)
        source = std::make_shared<TimelineSectionSource>(editList);
    source->addEditClip(trackIndex, clipIndex);
}

void appendSources(std::vector<TimelineSectionSource_ptr>& list, const SourceMap& map)
{
    // The order is that of the keys, not of the tracks.
    for (const auto& [key, source] : map)
        list.push_back(source);
}

} // namespace

EditListInfoIterator::EditListInfoIterator(EditListInfo_const_ptr editList) : m_editList(std::move(editList))
{
    KIV_ENFORCE(m_editList && m_editList->tracksCount() > 0, InvalidElement,
                L"Invalid editlist passed to the EditListInfoIterator.");
    for (std::uint64_t index = 0; index < m_editList->tracksCount(); ++index) {
        const EditTrack_const_ptr track = m_editList->track(index);
        // A later clip without length would never be seen to end, and the walk would never finish.
        for (std::uint64_t clip = 0; clip < track->clipsCount(); ++clip) {
            // Only clip 0 may last 0 s: its offset equals its length before anything is added, so
            // fillSection goes straight on to clip 1.
            const Rational64 length = track->clip(clip)->length();
            KIV_ENFORCE(length > Rational64(0) || (clip == 0 && length == Rational64(0)), InvalidElement,
                        L"EditListInfoIterator needs a normalised edit list, but clip "
                            << clip << L" of track " << index << L" lasts " << length << L" s.");
        }
        TrackState state;
        state.trackIndex = index;
        if (track->clipsCount() > 0)
            state.clip = track->clip(0);
        m_tracks.push_back(std::move(state));
    }
}

TimelineSection_ptr EditListInfoIterator::nextSection()
{
    if (m_finished)
        return nullptr;
    const Rational64 duration = nextDuration();
    // The section without duration is still delivered, since it carries the last leaving sources;
    // the flag makes the next call return null.
    if (duration == Rational64(0))
        m_finished = true;
    // Lengths that no 64-bit fraction holds once they are summed wrap to any size or sign, and a walk that does not
    // move on would never end.
    if (!m_finished && !(m_position + duration > m_position)) {
        KIV_THROW(InvalidElement, L"The edit list's sections cannot be counted on from "
                                      << m_position << L" s by " << duration
                                      << L" s: its lengths are too long to add up.");
    }

    auto section = std::make_shared<TimelineSection>(m_position, duration);
    fillSection(*section, duration);
    m_position += duration;
    return section;
}

Rational64 EditListInfoIterator::nextDuration() const
{
    const Rational64 zero{0, 1};
    Rational64 result = zero;
    for (const TrackState& state : m_tracks) {
        if (!state.clip)
            continue;
        const Rational64 offset = state.position - state.clipStart;
        Rational64 remaining = zero;
        if (offset < state.clip->length()) {
            remaining = state.clip->length() - offset;
        } else {
            // The clip has ended, but fillSection has not switched yet, so the length of the clip
            // about to start counts.
            const EditTrack_const_ptr track = m_editList->track(state.trackIndex);
            if (state.clipIndex + 1 < track->clipsCount())
                remaining = track->clip(state.clipIndex + 1)->length();
        }
        // A zero result means nothing found yet. A track that is ending has 0 s left and must not
        // shorten the section: 1 s and 0 s give 1 s.
        if (result == zero || (remaining > zero && remaining < result))
            result = remaining;
    }
    return result;
}

void EditListInfoIterator::fillSection(TimelineSection& section, const Rational64& duration)
{
    // With separate maps, a cut between two clips of equal keys lists that source as both leaving
    // and new.
    SourceMap newSources;
    SourceMap continuingSources;
    SourceMap leavingSources;

    for (TrackState& state : m_tracks) {
        if (!state.clip)
            continue;
        const EditTrack_const_ptr track = m_editList->track(state.trackIndex);
        const Rational64 offset = state.position - state.clipStart;
        // Exact equality suffices because no section outlasts a playing clip's remainder and the
        // times are fractions, not rounded values.
        if (offset == state.clip->length()) {
            addToMap(leavingSources, *m_editList, state.trackIndex, state.clipIndex);
            ++state.clipIndex;
            state.clip = state.clipIndex < track->clipsCount() ? track->clip(state.clipIndex) : nullptr;
            // The next clip starts where the previous one ended, so its offset is 0 until the
            // position advances below.
            state.clipStart = state.position;
            if (state.clip)
                addToMap(newSources, *m_editList, state.trackIndex, state.clipIndex);
        } else {
            // Offset 0 occurs here only in a track's first section; later clips are entered as new
            // by the switch above.
            addToMap(offset == Rational64(0) ? newSources : continuingSources, *m_editList, state.trackIndex,
                     state.clipIndex);
        }
        // This must follow the sorting, which needs the position at the section's start.
        state.position += duration;
    }

    appendSources(section.newSources(), newSources);
    appendSources(section.continuingSources(), continuingSources);
    appendSources(section.leavingSources(), leavingSources);
}

} // namespace Vantrel::EditList
