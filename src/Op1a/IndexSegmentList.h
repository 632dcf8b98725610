#pragma once

#include "platform/MXF/Index/IndexTableSegment.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantrel::Op1a {

/// The segments of one index table, gathered from all partitions, in ascending order of their ends. Where segments
/// overlap, the one that ends first answers.
class IndexSegmentList {
public:
    using Segment = MXF::SDK::IndexTables::IndexTableSegment;

    /// Replaces the segments that the new one covers, and shortens it to where the next begins; if it then turns out
    /// to have another number of entries than its duration says, throws `InvalidElement`.
    void merge(Segment segment);

    /// Null for an edit unit that is not indexed. Holds until the next `merge`.
    const Segment* segmentOf(std::uint64_t editUnit) const;

    bool empty() const { return m_segments.empty(); }
    std::size_t size() const { return m_segments.size(); }
    const Segment& operator[](std::size_t position) const { return m_segments[position]; }

private:
    std::vector<Segment>::const_iterator firstEndingAfter(std::int64_t editUnit) const;

    std::vector<Segment> m_segments;
};

} // namespace Vantrel::Op1a
