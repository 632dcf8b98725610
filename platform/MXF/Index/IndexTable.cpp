/*
 * Merges index table segments into one map and answers where an edit unit starts in its essence
 * stream. `add` brings each segment into the form that the lookups rely on: a duration no longer
 * than its entries, and 0 only for an open-ended segment of constant size. Lookups go through
 * `segmentOf`, then take the offset from an entry or compute it from unit sizes. `m_end` is the
 * farthest end of the segments added and bounds the lookups.
 */
#include "platform/MXF/Index/IndexTable.h"

#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <cstdlib>

namespace MXF::SDK::IndexTables {
namespace {

/// Beyond any recording, and far enough from the limit of the type for sums of positions not to overflow.
constexpr std::int64_t largestPosition = std::int64_t{1} << 48;

std::int64_t endOf(const IndexTableSegment& segment)
{
    return segment.indexDuration == 0 ? largestPosition : segment.indexStartPosition + segment.indexDuration;
}

/// Writers leave the duration 0, or add an entry for the end of the last edit unit.
void fitDurationToEntries(IndexTableSegment& segment)
{
    const auto entries = static_cast<std::int64_t>(segment.indexEntries.size());
    // With a duration of 250, 251 entries give 250 and 200 entries give 200, so a position inside
    // the duration has an entry.
    segment.indexDuration = segment.indexDuration > 0 ? std::min(segment.indexDuration, entries) : entries;
}

bool isSameEditUnit(const IndexEntry& first, const IndexEntry& second)
{
    const auto isEven = [](int offset) { return offset % 2 == 0; };
    return first == second && isEven(first.temporalOffset) && isEven(first.keyFrameOffset);
}

/// Some writers of interlaced pictures give each edit unit an entry for each field: two equal entries whose temporal
/// and key-frame offsets count fields, and maybe one more for the end of the last.
void foldEntriesOfFields(IndexTableSegment& segment)
{
    std::vector<IndexEntry>& entries = segment.indexEntries;
    const std::int64_t units = segment.indexDuration;
    const auto count = static_cast<std::int64_t>(entries.size());
    if (units <= 0 || (count != 2 * units && count != 2 * units + 1))
        return;
    for (std::int64_t unit = 0; unit < units; ++unit) {
        // All pairs are checked before the first is changed, so a segment is folded whole or left
        // as it was.
        if (!isSameEditUnit(entries[2 * unit], entries[2 * unit + 1]))
            return;
    }
    for (std::int64_t unit = 0; unit < units; ++unit) {
        IndexEntry& folded = entries[unit];
        // Entry 0 is in place already, and moving it onto itself could empty its vectors. The
        // others come from twice the index they go to, so none is overwritten before it is read.
        if (unit != 0)
            folded = std::move(entries[2 * unit]);
        folded.temporalOffset = static_cast<std::int8_t>(folded.temporalOffset / 2);
        folded.keyFrameOffset = static_cast<std::int8_t>(folded.keyFrameOffset / 2);
    }
    if (count % 2 != 0)
        entries[units] = std::move(entries.back());
    entries.resize(units + count % 2);
}

} // namespace

void IndexTable::add(IndexTableSegment segment)
{
    if (segment.isCBE()) {
        segment.indexDuration = std::max<std::int64_t>(segment.indexDuration, 0);
    } else {
        // Folding compares the number of entries with the stated duration, so it must come before
        // that is cut or filled in.
        foldEntriesOfFields(segment);
        fitDurationToEntries(segment);
    }
    // `endOf` would take this 0 for an open end.
    if (!segment.isCBE() && segment.indexDuration == 0)
        return;
    MXF_ENFORCE(segment.indexStartPosition >= 0 && segment.indexStartPosition < largestPosition &&
                    segment.indexDuration < largestPosition,
                Exceptions::InvalidValue, "An index table segment has an impossible range.");

    for (const IndexEntry& entry : segment.indexEntries) {
        m_maximumReordering = std::max(m_maximumReordering, std::abs(entry.temporalOffset));
        m_hasPrediction |= entry.keyFrameOffset != 0 || entry.isPredicted();
    }
    m_end = std::max(m_end, endOf(segment));
    const auto known = m_segments.find(segment.indexStartPosition);
    // Of two segments with one start the longer stays, and the first if they end alike. A
    // replacement invalidates pointers to the entries of the old one.
    if (known == m_segments.end() || endOf(known->second) < endOf(segment))
        m_segments[segment.indexStartPosition] = std::move(segment);
}

const IndexTableSegment* IndexTable::segmentOf(std::int64_t editUnit) const
{
    if (editUnit >= m_end)
        return nullptr;
    // The nearest segment may lie inside a longer one that starts before it.
    for (auto candidate = m_segments.upper_bound(editUnit); candidate != m_segments.begin();) {
        // With segments over units 0 to 99 and 10 to 14, unit 50 passes the second and is found in
        // the first.
        if (editUnit < endOf((--candidate)->second))
            return &candidate->second;
    }
    return nullptr;
}

const IndexEntry* IndexTable::entry(std::int64_t editUnit) const
{
    const IndexTableSegment* segment = segmentOf(editUnit);
    return segment && !segment->isCBE() ? &segment->indexEntries[editUnit - segment->indexStartPosition] : nullptr;
}

std::optional<std::uint64_t> IndexTable::streamOffset(std::int64_t editUnit) const
{
    const IndexTableSegment* segment = segmentOf(editUnit);
    if (!segment)
        return std::nullopt;
    const std::uint64_t position = editUnit - segment->indexStartPosition;
    if (!segment->isCBE())
        return segment->indexEntries[position].streamOffset;
    return startOffsetOf(*segment) + position * segment->editUnitByteCount;
}

/// The size may change from one segment to the next, as it does after a first picture that alone has parameter sets.
std::uint64_t IndexTable::startOffsetOf(const IndexTableSegment& constantSize) const
{
    std::uint64_t offset = 0;
    std::int64_t position = 0;
    for (const auto& [start, segment] : m_segments) {
        // A gap, an overlap or variable sizes end the walk; the units from there on are counted at
        // the size of `constantSize`.
        if (start >= constantSize.indexStartPosition || start != position || !segment.isCBE())
            break;
        position = std::min(endOf(segment), constantSize.indexStartPosition);
        offset += static_cast<std::uint64_t>(position - start) * segment.editUnitByteCount;
    }
    // If unit 0 has 5000 bytes and a segment from unit 1 on has 4000 for each, the latter starts
    // at 5000 and unit 3 at 13000.
    return offset +
           static_cast<std::uint64_t>(constantSize.indexStartPosition - position) * constantSize.editUnitByteCount;
}

const DeltaEntry* IndexTable::deltaEntryAt(std::int64_t editUnit, std::uint64_t elementOffset) const
{
    const IndexTableSegment* segment = segmentOf(editUnit);
    if (!segment)
        return nullptr;
    const IndexEntry* indexEntry = entry(editUnit);
    for (const DeltaEntry& delta : segment->deltaEntries) {
        if (delta.slice > (indexEntry ? indexEntry->sliceOffsets.size() : 0))
            continue;
        const std::uint64_t sliceOffset = delta.slice == 0 ? 0 : indexEntry->sliceOffsets[delta.slice - 1];
        if (*streamOffset(editUnit) + sliceOffset + delta.elementDelta == elementOffset)
            return &delta;
    }
    return nullptr;
}

bool IndexTable::isOpenEnded() const
{
    return m_end >= largestPosition;
}

std::int64_t IndexTable::duration(std::uint64_t streamSize) const
{
    if (!isOpenEnded())
        return m_end;
    // Not null: an end this far belongs to a segment that starts below `largestPosition`, and
    // `add` replaces a segment only by a longer one.
    const IndexTableSegment& last = *segmentOf(largestPosition - 1);
    if (!last.isCBE())
        return m_end;
    // Without the limit, a stream that ends before this segment would make the subtraction wrap. A
    // last unit that is cut short is not counted.
    const std::uint64_t startOffset = std::min(startOffsetOf(last), streamSize);
    return last.indexStartPosition + static_cast<std::int64_t>((streamSize - startOffset) / last.editUnitByteCount);
}

} // namespace MXF::SDK::IndexTables
