/*
 * Keeps the segments of one track and works out how long they play and how much the file behind
 * them holds. AddSegment ensures that there is at most one source clip, on which the other methods
 * rely. Its length may be real, forced, estimated or trimmed, and these are kept apart so that
 * playing time and stored length can be answered independently.
 */
#include "platform/AAF/Authoring/MediaTrack.h"

#include "platform/AAF/Types/Exceptions.h"

#include <algorithm>
#include <utility>

namespace Moravel14::Zuvo::Generic {
namespace {

bool isSourceClip(const MediaSegment& segment)
{
    return !segment.isFiller();
}

// Zero counts as known: of -1, 0 and 50 the result is 0. The order of the arguments is their
// precedence.
std::int64_t firstKnown(std::initializer_list<std::int64_t> lengths)
{
    const auto known = std::find_if(lengths.begin(), lengths.end(), [](std::int64_t length) { return length >= 0; });
    return known == lengths.end() ? unknownLength : *known;
}

} // namespace

void MediaTrack::AddSegment(MediaSegment segment)
{
    // Checked before the segment is stored, so a refused one leaves the track as it was. Fillers
    // pass in any number.
    if (isSourceClip(segment) && (hasSourceClip() || !segment.mediaDescriptor))
        throw Exceptions::OperationNotAllowed(L"A media track has one source clip, which has a descriptor.");
    m_segments.push_back(std::move(segment));
}

bool MediaTrack::hasSourceClip() const
{
    return std::any_of(m_segments.begin(), m_segments.end(), isSourceClip);
}

const MediaSegment& MediaTrack::sourceClip() const
{
    if (!hasSourceClip())
        throw Exceptions::OperationNotAllowed(L"MediaTrack doesn't have a SourceClip segment.");
    return *std::find_if(m_segments.begin(), m_segments.end(), isSourceClip);
}

MediaSegment& MediaTrack::sourceClip()
{
    // The cast is sound because this overload runs only on a track that is not const.
    return const_cast<MediaSegment&>(std::as_const(*this).sourceClip());
}

std::int64_t MediaTrack::computeSegmentActiveDuration(std::size_t index) const
{
    if (index >= m_segments.size())
        throw Exceptions::IndexOutOfBounds(L"The media track has no segment " + std::to_wstring(index) + L".");
    const MediaSegment& segment = m_segments[index];
    if (segment.isFiller())
        return segment.length;
    // A trimmed duration has the pre-charge taken off already, so it returns before the
    // subtraction below.
    if (m_trimmedDuration >= 0)
        return m_trimmedDuration;
    // A forced length of 100 with a pre-charge of 10 plays 90, whatever the segment's own length.
    // A pre-charge beyond the end gives 0, which keeps the result from looking like an unknown
    // length.
    const std::int64_t length = firstKnown({m_forcedDuration, segment.length, m_estimatedDuration});
    return length < 0 ? unknownLength : std::max<std::int64_t>(length - preCharge(), 0);
}

// With a filler of 10, a clip that plays 100 and a filler of 20, trimming to 50 keeps the first
// filler, trims the clip to 40 and drops the last filler.
void MediaTrack::trimTo(std::int64_t duration)
{
    std::int64_t left = std::max<std::int64_t>(duration, 0);
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const std::int64_t active = computeSegmentActiveDuration(i);
        if (active < 0)
            return;
        const std::int64_t kept = std::min(active, left);
        // The source clip's own length stays untouched, since it tells what the file holds and
        // storedDuration must still report it.
        if (kept < active)
            (m_segments[i].isFiller() ? m_segments[i].length : m_trimmedDuration) = kept;
        left -= kept;
    }
    // Only fillers go. A source clip trimmed to 0 remains, because it carries the descriptor and
    // the reference to the physical mob.
    std::erase_if(m_segments, [](const MediaSegment& segment) { return segment.isFiller() && segment.length == 0; });
}

// Here the real length comes before the forced one, the reverse of the playing time, and trimming
// has no effect. Throws if there is no source clip.
std::int64_t MediaTrack::storedDuration() const
{
    return firstKnown({sourceClip().length, m_forcedDuration, m_estimatedDuration});
}

} // namespace Moravel14::Zuvo::Generic
