#pragma once

#include "platform/MXF/Index/IndexTableSegment.h"

#include <cstdint>
#include <vector>

namespace MXF::SDK::GenericContainer {

/// Collects the index of one essence container as its `Source` writes it, and writes it as segments when the creator
/// asks. A segment that is repeated later covers the same edit units again, as readers expect.
class DefaultIndexTableGenerator {
public:
    enum class Extent { Unwritten, Whole };

    virtual ~DefaultIndexTableGenerator() = default;

    /// Makes segments with entries state the size of their last edit unit.
    void serializeVBEByteCountIfApplicable(bool serialize) { m_statesLastSize = serialize; }
    /// Fills each segment up to a multiple of this size.
    void indexSegmentKAG(std::uint32_t size) { m_segmentKAG = size; }
    void streamIDs(std::uint32_t bodySID, std::uint32_t indexSID);

    /// What all segments share: edit rate, delta entries, slice and PosTable counts or the constant edit unit size.
    void setupIndexSegments(IndexTables::IndexTableSegment shape) { m_shape = std::move(shape); }
    /// What a constant-size segment covers before any edit unit is added. The default, 0, leaves that open.
    void announceDuration(std::int64_t editUnits) { m_shape.indexDuration = editUnits; }
    bool isCBE() const { return m_shape.isCBE(); }

    /// The next `editUnits`, which take `size` bytes. Only a constant-size index takes several at once.
    void add(const IndexTables::IndexEntry& entry, std::uint64_t size, std::int64_t editUnits = 1);

    bool hasUnwrittenEntries() const { return m_entries.size() > writtenEntries(); }
    bool anySerialized() const { return !m_segmentEnds.empty(); }

    /// The bytes of the segments. A constant-size index has one, always of the same size, which covers the edit units
    /// added so far.
    std::vector<std::uint8_t> writeIndexSegments(Extent extent);

protected:
    /// Makes the list of the segments that are about to be written.
    virtual void updateIndex();
    std::vector<IndexTables::IndexTableSegment>& segments() { return m_segments; }
    virtual void writeIndexSegment(const IndexTables::IndexTableSegment& segment, DataIO::DataSink& sink);

private:
    /// An index entry without its arrays, which would cost allocations for each edit unit.
    struct Entry {
        std::uint64_t streamOffset;
        std::int8_t temporalOffset;
        std::int8_t keyFrameOffset;
        std::uint8_t flags;
    };

    std::size_t writtenEntries() const { return m_segmentEnds.empty() ? 0 : m_segmentEnds.back(); }
    IndexTables::IndexTableSegment makeSegment(std::int64_t start, std::int64_t end) const;
    IndexTables::IndexEntry entryAt(std::size_t position) const;

    IndexTables::IndexTableSegment m_shape;
    std::uint32_t m_bodySID = 0;
    std::uint32_t m_indexSID = 0;
    std::uint32_t m_segmentKAG = 1;
    bool m_statesLastSize = false;

    std::int64_t m_duration = 0;
    std::uint64_t m_streamSize = 0;
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_sliceOffsets;
    std::vector<Templates::Rational32> m_posTables;

    std::vector<std::size_t> m_segmentEnds; ///< Of the segments with entries that have been written.
    std::size_t m_firstListed = 0;          ///< The segment with which `updateIndex` starts.
    std::vector<IndexTables::IndexTableSegment> m_segments;
};

} // namespace MXF::SDK::GenericContainer
