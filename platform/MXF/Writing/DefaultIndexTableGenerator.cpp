/*
 * Collects where each edit unit lies in the essence stream and turns this into serialized index
 * table segments. `add` keeps entries in flat tables if sizes vary, and otherwise only counts.
 * `writeIndexSegments` divides new entries into segments and remembers their ends, so a later call
 * for the whole index repeats the same division. The stream IDs must be set before that.
 */
#include "platform/MXF/Writing/DefaultIndexTableGenerator.h"

#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Writing/PacketOutput.h"

#include <algorithm>

namespace MXF::SDK::GenericContainer {

using IndexTables::IndexEntry;
using IndexTables::IndexTableSegment;

namespace {

struct ByteCollector final : DataIO::DataSink {
    void write(const void* data, std::uint64_t size) override
    {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
    }
    std::uint64_t absoluteOffset() const override { return bytes.size(); }

    std::vector<std::uint8_t> bytes;
};

template <class T>
std::vector<T> rowOf(const std::vector<T>& table, std::size_t row, std::size_t width)
{
    // The table is stored row by row: row 2 of width 3 is elements 6 to 8. A width of 0 gives an
    // empty row.
    return {table.begin() + row * width, table.begin() + (row + 1) * width};
}

} // namespace

void DefaultIndexTableGenerator::streamIDs(std::uint32_t bodySID, std::uint32_t indexSID)
{
    m_bodySID = bodySID;
    m_indexSID = indexSID;
}

void DefaultIndexTableGenerator::add(const IndexEntry& entry, std::uint64_t size, std::int64_t editUnits)
{
    if (!isCBE()) {
        MXF_ENFORCE(editUnits == 1, Exceptions::NotSupported,
                    "Edit units of varying size cannot be indexed in groups.");
        // The stream size is noted before it grows, so it is the offset at which this unit starts.
        // Each entry must bring as many slice offsets and positions as `m_shape` states, or later
        // rows shift.
        m_entries.push_back({m_streamSize, entry.temporalOffset, entry.keyFrameOffset, entry.flags});
        m_sliceOffsets.insert(m_sliceOffsets.end(), entry.sliceOffsets.begin(), entry.sliceOffsets.end());
        m_posTables.insert(m_posTables.end(), entry.posTable.begin(), entry.posTable.end());
    }
    m_duration += editUnits;
    m_streamSize += size;
}

std::vector<std::uint8_t> DefaultIndexTableGenerator::writeIndexSegments(Extent extent)
{
    // Fixed before new segments are added: with three written already, `Unwritten` lists from
    // index 3.
    m_firstListed = extent == Extent::Whole ? 0 : m_segmentEnds.size();
    while (hasUnwrittenEntries())
        m_segmentEnds.push_back(std::min(m_entries.size(), writtenEntries() + m_shape.maximumEntries()));
    updateIndex();

    ByteCollector collector;
    for (const IndexTableSegment& segment : m_segments)
        writeIndexSegment(segment, collector);
    m_segments.clear();
    // A member of a local object is not moved on return by itself; without the move the bytes
    // would be copied.
    return std::move(collector.bytes);
}

void DefaultIndexTableGenerator::updateIndex()
{
    m_segments.clear();
    // One segment without entries covers everything. While nothing has been added, the duration in
    // `m_shape` stands in.
    if (isCBE())
        m_segments.push_back(makeSegment(0, m_duration != 0 ? m_duration : m_shape.indexDuration));

    for (std::size_t i = m_firstListed; i < m_segmentEnds.size(); ++i) {
        const std::size_t start = i == 0 ? 0 : m_segmentEnds[i - 1];
        const std::size_t end = m_segmentEnds[i];
        IndexTableSegment& segment = m_segments.emplace_back(makeSegment(start, end));
        for (std::size_t position = start; position < end; ++position)
            segment.indexEntries.push_back(entryAt(position));
        if (m_statesLastSize) {
            // The last unit's size is the distance to the next unit, or to the end of the stream:
            // with offsets 0 and 400 and a stream of 900, the sizes are 400 and 500.
            const std::uint64_t endOffset = end < m_entries.size() ? m_entries[end].streamOffset : m_streamSize;
            segment.vbeByteCount = endOffset - m_entries[end - 1].streamOffset;
        }
    }
}

void DefaultIndexTableGenerator::writeIndexSegment(const IndexTableSegment& segment, DataIO::DataSink& sink)
{
    const std::uint64_t start = sink.absoluteOffset();
    segment.serialize(sink);
    KLV::writeFill(sink, KLV::fillSizeToGrid(sink.absoluteOffset() - start, m_segmentKAG));
}

IndexTableSegment DefaultIndexTableGenerator::makeSegment(std::int64_t start, std::int64_t end) const
{
    IndexTableSegment segment = m_shape;
    // Each segment made gets a new identifier, even when it repeats an earlier one.
    segment.instanceUID = Types::Factories::UID::generateUUID();
    segment.bodySID = m_bodySID;
    segment.indexSID = m_indexSID;
    segment.indexStartPosition = start;
    segment.indexDuration = end - start;
    return segment;
}

IndexEntry DefaultIndexTableGenerator::entryAt(std::size_t position) const
{
    const Entry& entry = m_entries[position];
    return {entry.temporalOffset,
            entry.keyFrameOffset,
            entry.flags,
            entry.streamOffset,
            rowOf(m_sliceOffsets, position, m_shape.sliceCount),
            rowOf(m_posTables, position, m_shape.posTableCount)};
}

} // namespace MXF::SDK::GenericContainer
