/*
 * Answers where edit units are stored, shown and decodable from, out of an index table that fills
 * as the questions reach further. Lookups by position go through around(), which takes partitions
 * from the header onward and turns to the extension once they bring nothing more, while withEnd()
 * works backward from the last partition. Both fill one table and share the set of partitions
 * already found to hold segments. Two remembered file sizes keep a finished search from being
 * repeated until the file's available size changes.
 */
#include "platform/MXF/Reading/ContainerIndex.h"

#include "platform/MXF/Reading/Reader2.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

namespace MXF::SDK::MXFIO {

using IndexTables::IndexEntry;
using IndexTables::IndexTable;

const IndexTable& ContainerIndex::around(std::int64_t editUnit)
{
    // The order of the operands matters: the extension is asked only when no further partition can
    // be loaded. A negative edit unit starts no search at all.
    while (editUnit >= 0 && !m_table.segmentOf(editUnit) &&
           (loadNextPartition() || (m_extension && m_extension(m_table, editUnit)))) {
    }
    return m_table;
}

// True means that a partition was stepped over, even if it held no segment of this index, so
// around() has to test its edit unit again after each call.
bool ContainerIndex::loadNextPartition()
{
    const std::uint64_t size = m_reader.availableSize();
    if (m_indexSID == 0 || size == m_exhaustedAtSize)
        return false;
    try {
        const Partition* next = m_searchedUpTo ? m_reader.nextPartition(*m_searchedUpTo) : m_reader.headerPartition();
        if (next) {
            load(*next);
            // Set only after load() has returned. If load() throws because the partition is
            // incomplete, the same partition is tried again once the file has grown.
            m_searchedUpTo = next;
            // The footer often repeats the whole index, and then spares the partitions in between.
            if (const Partition* footer = m_reader.rip() ? m_reader.footerPartition() : nullptr)
                load(*footer);
            return true;
        }
    } catch (const Exceptions::NotEnoughData&) {
        // The rest of that partition has not been written yet.
    }
    // This is the size taken before the search, so bytes that arrive during it still cause another
    // search on the next call.
    m_exhaustedAtSize = size;
    return false;
}

const IndexTable& ContainerIndex::withEnd()
{
    const std::uint64_t size = m_reader.availableSize();
    if (m_indexSID == 0 || size == m_endLoadedAtSize || around(0).isOpenEnded())
        return m_table;
    for (const Partition* partition = m_reader.lastPartition(); partition;
         partition = m_reader.previousIndexPartition(*partition, m_indexSID)) {
        // The try block sits inside the loop so that an incomplete partition is passed over and
        // the one before it is still tried. The first that yields segments ends the walk.
        try {
            if (load(*partition))
                break;
        } catch (const Exceptions::NotEnoughData&) {
            // The index ends with the segments of an earlier partition, for now.
        }
    }
    m_endLoadedAtSize = size;
    return m_table;
}

bool ContainerIndex::load(const Partition& partition)
{
    if (m_loaded.contains(&partition))
        return true;
    const Packs::PartitionPack& pack = partition.partitionPack();
    // A pack may give index bytes but no IndexSID; its segments are then examined one by one below
    // instead of being ruled out here.
    const bool lacksSID = pack.indexSID == 0 && pack.indexByteCount != 0;
    if (pack.indexSID != m_indexSID && !lacksSID)
        return false;

    bool found = false;
    for (const KLV::Packet& packet : partition.indexTableSegmentKLVs()) {
        IndexTables::IndexTableSegment segment(packet);
        // A segment with neither a constant unit size nor entries does not count as found.
        // Otherwise withEnd() would stop at a partition that tells nothing about the end.
        const bool indexesSomething = segment.isCBE() || !segment.indexEntries.empty();
        if (indexesSomething && (segment.indexSID == m_indexSID || segment.indexSID == 0)) {
            m_table.add(std::move(segment));
            found = true;
        }
    }
    // A partition without a match is not remembered, so a later call examines it again.
    if (found)
        m_loaded.insert(&partition);
    return found;
}

std::int64_t ContainerIndex::storedPosition(std::int64_t displayPosition)
{
    // The temporal offset is kept at the display position: with an offset of 2 at position 1, that
    // picture is stored at 3. Without an entry the two positions are taken as equal.
    const IndexEntry* found = entry(displayPosition);
    return std::max<std::int64_t>(displayPosition + (found ? found->temporalOffset : 0), 0);
}

std::int64_t ContainerIndex::displayPosition(std::int64_t stored)
{
    // Entries are keyed by display position, so the reverse is found by trying outward. For stored
    // 3 and a reordering of 2 it tries 3, 2, 4, 1, 5, and returns 1 if the entry there has an
    // offset of 2. The stored position itself is the answer if none fits.
    for (int distance = 0; distance <= around(stored).maximumReordering(); ++distance) {
        for (const std::int64_t candidate : {stored - distance, stored + distance}) {
            if (entry(candidate) && storedPosition(candidate) == stored)
                return candidate;
        }
    }
    return stored;
}

bool ContainerIndex::isKeyFrame(std::int64_t editUnit)
{
    const IndexEntry* found = entry(editUnit);
    // A unit without an entry counts as a key frame, which also ends the backward walk in
    // decodingStart() at a gap in the index.
    return !found || (found->flags & IndexEntry::randomAccess) || (found->keyFrameOffset == 0 && !found->isPredicted());
}

std::int64_t ContainerIndex::decodingStart(std::int64_t displayPosition, bool needsRandomAccessPoint)
{
    if (!around(displayPosition).segmentOf(displayPosition)) {
        const std::int64_t lastIndexed = withEnd().duration(0) - 1;
        // Both conditions bound the recursion: it goes to an earlier, indexed position, so it
        // happens once. With 100 units indexed from 0, position 150 is answered as 99 would be.
        const bool isUsable = lastIndexed < displayPosition && m_table.segmentOf(lastIndexed);
        return isUsable ? decodingStart(lastIndexed, needsRandomAccessPoint) : 0;
    }
    if (!m_table.hasPrediction())
        return displayPosition;

    // A key frame offset reaches back 128 pictures at most, and writers clip or wrap it in longer groups.
    std::int64_t keyFrame = storedPosition(displayPosition);
    if (const IndexEntry* found = entry(keyFrame); found && found->keyFrameOffset < 0)
        keyFrame += found->keyFrameOffset;
    // A picture can be stored after its display position, say shown at 3 and stored at 4. The
    // start must not lie past the position asked for, so the walk back then begins at 3 at the
    // latest.
    keyFrame = std::clamp<std::int64_t>(keyFrame, 0, displayPosition);
    while (keyFrame > 0 && !isKeyFrame(keyFrame))
        --keyFrame;

    // Goes back from the key frame to the nearest flagged entry. If the index runs out first, the
    // plain key frame is the answer after all.
    for (std::int64_t candidate = keyFrame; needsRandomAccessPoint && entry(candidate); --candidate) {
        if (entry(candidate)->flags & IndexEntry::randomAccess)
            return candidate;
    }
    return keyFrame;
}

std::int64_t ContainerIndex::rollOut(std::int64_t editUnit)
{
    // Some writers flag the B pictures of AVC but give no picture a temporal offset. A B picture is shown before the
    // anchor stored just ahead of it, so it may still be shown within the range that this unit ends.
    const IndexEntry* found = entry(editUnit);
    if (found && (found->flags & IndexEntry::backwardPrediction) && around(editUnit).maximumReordering() == 0)
        return 1;

    // Looks for earlier positions stored at or after this unit. For unit 6 and a reordering of 2
    // it checks 4 and 5; if 5 is stored at 6, the end becomes 7 and one more unit is needed.
    const std::int64_t first = std::max<std::int64_t>(editUnit - around(editUnit).maximumReordering(), 0);
    std::int64_t end = editUnit;
    for (std::int64_t position = first; position < editUnit; ++position)
        end = std::max(end, storedPosition(position) + 1);
    return end - editUnit;
}

void ContainerIndex::markUnordered(std::int64_t first, std::int64_t end, std::wstring reason)
{
    m_unordered.push_back({first, end, std::move(reason)});
}

void ContainerIndex::requireOrdered(std::int64_t editUnit) const
{
    // Ranges include `first` but not `end`. Where several overlap, the one marked first gives the
    // reason.
    for (const Unordered& unordered : m_unordered) {
        if (editUnit >= unordered.first && editUnit < unordered.end)
            throw Exceptions::InvalidFormat(unordered.reason);
    }
}

} // namespace MXF::SDK::MXFIO
