#pragma once

#include "platform/MXF/Index/IndexTableSegment.h"

#include <map>

namespace MXF::SDK::IndexTables {

/// The index of one essence container, put together from segments that may come in any order, repeat and overlap.
/// Edit units are counted from the start of the container, in stored order unless said otherwise.
class IndexTable {
public:
    /// Throws `InvalidValue` for a position or duration that cannot be. A segment that indexes nothing is dropped.
    void add(IndexTableSegment segment);

    bool empty() const { return m_segments.empty(); }

    /// Null where nothing is indexed.
    const IndexTableSegment* segmentOf(std::int64_t editUnit) const;

    /// Null also where all edit units have one size.
    const IndexEntry* entry(std::int64_t editUnit) const;

    std::optional<std::uint64_t> streamOffset(std::int64_t editUnit) const;

    /// The delta entry of the element of an edit unit that starts at a stream offset; null if there is none.
    const DeltaEntry* deltaEntryAt(std::int64_t editUnit, std::uint64_t elementOffset) const;

    /// Whether the last segment gives one size for all that follows, however much that is.
    bool isOpenEnded() const;

    /// The end of the last segment. If that is open-ended, the number of edit units that `streamSize` bytes hold.
    std::int64_t duration(std::uint64_t streamSize) const;

    /// The farthest that any picture is stored from where it is displayed.
    int maximumReordering() const { return m_maximumReordering; }

    /// Whether any picture depends on another.
    bool hasPrediction() const { return m_hasPrediction; }

private:
    std::uint64_t startOffsetOf(const IndexTableSegment& constantSize) const;

    std::map<std::int64_t, IndexTableSegment> m_segments; ///< By start position.
    std::int64_t m_end = 0;
    int m_maximumReordering = 0;
    bool m_hasPrediction = false;
};

} // namespace MXF::SDK::IndexTables
