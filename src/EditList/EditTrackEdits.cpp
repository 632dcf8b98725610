// The two rewrites of a track's clip list: normalisation and trimming.

#include "EditList/EditClip.h"
#include "EditList/EditTrack.h"

#include <algorithm>
#include <limits>

namespace Vantrel::EditList {

namespace {

using Rational64 = MXF::SDK::Templates::Rational<long long>;

/// Whether the later clip goes on exactly where the earlier one stops, in the same channels of the same track.
bool continues(const EditClip& earlier, const EditClip& later)
{
    if (earlier.isFiller() || later.isFiller())
        return false;
    // A change of channels is a cut, even where the source plays on.
    return earlier.source()->id() == later.source()->id() && earlier.sourceTrackIndex() == later.sourceTrackIndex() &&
           later.sourceStartTime() == earlier.sourceStartTime() + earlier.length() &&
           earlier.monoChannelIDs() == later.monoChannelIDs();
}

} // namespace

void EditTrack::normalize()
{
    // From the end, so that only clips behind the examined pair are taken out and merges cascade.
    for (std::size_t later = m_clips.size(); later-- > 1;) {
        EditClip& earlierClip = *m_clips[later - 1];
        const EditClip& laterClip = *m_clips[later];
        const bool bothFillers = earlierClip.isFiller() && laterClip.isFiller();
        if (bothFillers || continues(earlierClip, laterClip)) {
            earlierClip.setLength(earlierClip.length() + laterClip.length());
            eraseClip(later);
        } else if (laterClip.length() == Rational64(0)) {
            eraseClip(later);
        }
    }
}

void EditTrack::trim(const Rational64& start, const Rational64& duration)
{
    const Rational64 end =
        duration.numerator() >= 0 ? start + duration : Rational64(std::numeric_limits<long long>::max(), 1);

    std::vector<EditClip_ptr> retained;
    Rational64 position{0, 1};
    for (const EditClip_ptr& clip : m_clips) {
        if (!(position < end))
            break;
        const Rational64 clipStart = position;
        const Rational64 clipEnd = position + clip->length();
        if (clipStart >= start && clipEnd <= end) {
            retained.push_back(clip);
        } else if (clipStart < start && start < clipEnd) {
            clip->setSourceStartTime(clip->sourceStartTime() + (start - clipStart));
            clip->setLength(std::min(end, clipEnd) - start);
            retained.push_back(clip);
        } else if (clipStart < end && end < clipEnd) {
            clip->setLength(end - clipStart);
            retained.push_back(clip);
        }
        position = clipEnd;
    }
    m_clips = std::move(retained);
}

} // namespace Vantrel::EditList
