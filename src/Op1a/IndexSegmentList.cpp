/*
 * Keeps the segments of an index table as half-open ranges of edit units, sorted by their ends so
 * that they can be searched by bisection. A new segment is cut against those already listed, drops
 * the ones it covers, and goes in where the order stays intact. A lookup takes the first listed
 * range that ends after the edit unit and has already started.
 */
#include "Op1a/IndexSegmentList.h"

#include "Kiv/Assert.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Op1a {

namespace {

using Segment = IndexSegmentList::Segment;

std::int64_t endOf(const Segment& segment)
{
    return segment.indexStartPosition + segment.indexDuration;
}

// Has to hold before `endOf` is called on a new segment: it rules out negative values and a sum
// beyond INT64_MAX.
bool hasPossibleRange(const Segment& segment)
{
    return segment.indexStartPosition >= 0 && segment.indexDuration >= 0 &&
           segment.indexDuration <= INT64_MAX - segment.indexStartPosition;
}

/// Keeps the edit units from `start` up to `end`, which lie within the segment.
void trim(Segment& segment, std::int64_t start, std::int64_t end)
{
    if (auto& entries = segment.indexEntries; !entries.empty()) {
        KIV_ENFORCE(std::ssize(entries) == segment.indexDuration, InvalidElement,
                    L"IndexTableSegment::IndexDuration doesn't match IndexEntryArray elements count.");
        // The tail goes first, while offsets still count from the old start. For a segment at 10
        // with 10 entries, keeping 12 to 17 resizes to 7 and then erases 2, which leaves 5.
        entries.resize(end - segment.indexStartPosition);
        entries.erase(entries.begin(), entries.begin() + (start - segment.indexStartPosition));
    }
    segment.indexStartPosition = start;
    segment.indexDuration = end - start;
}

} // namespace

std::vector<Segment>::const_iterator IndexSegmentList::firstEndingAfter(std::int64_t editUnit) const
{
    return std::partition_point(m_segments.begin(), m_segments.end(),
                                [=](const Segment& listed) { return endOf(listed) <= editUnit; });
}

void IndexSegmentList::merge(Segment segment)
{
    if (!hasPossibleRange(segment))
        return;

    const std::int64_t end = endOf(segment);
    auto next = firstEndingAfter(segment.indexStartPosition);
    const auto startsInsideNext = [&] {
        return next != m_segments.end() && next->indexStartPosition < segment.indexStartPosition;
    };
    // Gives up the front that a listed segment already covers: with 0 to 10 listed, a new 5 to 20
    // becomes 10 to 20.
    while (startsInsideNext() && endOf(*next) < end) {
        trim(segment, endOf(*next), end);
        next = firstEndingAfter(segment.indexStartPosition);
    }

    if (next != m_segments.end() && next->indexStartPosition < end && !startsInsideNext()) {
        const std::int64_t start = segment.indexStartPosition;
        // With 0 to 5, 5 to 10 and 10 to 20 listed, a new 0 to 12 replaces the first two and is
        // cut to 0 to 10. The cut precedes the erasure, so a throw from it leaves the list as it
        // was.
        const auto kept = std::find_if(next, m_segments.cend(), [=](const Segment& listed) {
            return listed.indexStartPosition < start || endOf(listed) > end;
        });
        const std::int64_t keptEnd = kept == m_segments.end() ? end : std::min(end, kept->indexStartPosition);
        if (keptEnd > start)
            trim(segment, start, keptEnd);
        m_segments.erase(next, kept);
    }

    // Of two segments with one end, the later comer goes first. An open-ended one has no range to be replaced by.
    const auto place = firstEndingAfter(endOf(segment) - 1);
    const bool isRepeated = segment.indexDuration == 0 && place != m_segments.end() && place->indexDuration == 0 &&
                            place->indexStartPosition == segment.indexStartPosition && place->isCBE();
    if (!isRepeated)
        m_segments.insert(place, std::move(segment));
}

const Segment* IndexSegmentList::segmentOf(std::uint64_t editUnit) const
{
    if (m_segments.empty() || editUnit > INT64_MAX)
        return nullptr;
    const auto hasStarted = [=](const Segment& listed) {
        return std::cmp_less_equal(listed.indexStartPosition, editUnit);
    };

    // With a constant size, the duration 0 stands for all that follows.
    if (const Segment& first = m_segments.front(); first.isCBE() && first.indexDuration == 0 && hasStarted(first))
        return &first;
    // The first to end later may not have started yet: with 3 to 6 and 0 to 10 listed, edit unit 1
    // passes over the former and gets the latter.
    const auto found =
        std::find_if(firstEndingAfter(static_cast<std::int64_t>(editUnit)), m_segments.end(), hasStarted);
    return found == m_segments.end() ? nullptr : &*found;
}

} // namespace Vantrel::Op1a
