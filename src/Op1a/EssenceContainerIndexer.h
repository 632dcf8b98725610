#pragma once

#include "Core/Rates.h"
#include "Op1a/Forward.h"
#include "Op1a/IndexSegmentList.h"
#include "platform/MXF/Reading/ContentStorageReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Vantrel::Op1a {

/// Locates and sizes the edit units and elements of one essence container by the file's index tables.
///
/// Body offsets count the bytes of the container's stream across its partitions, and edit units count from its start.
/// A query that the index cannot answer gives false. The partitions and segments are read at the first query that
/// needs them, and not again unless there were none. For one thread at a time.
class EssenceContainerIndexer {
public:
    /// In place of a delta index: all elements of the edit unit together.
    static constexpr std::uint32_t wholeEditUnit = UINT32_MAX;

    /// Both must outlive the indexer.
    EssenceContainerIndexer(MXFIO::Reader2& reader, const Structural::EssenceContainerData& essenceContainerData);

    const Structural::EssenceContainerData& essenceContainerData() const { return m_essenceContainerData; }
    MXFIO::ContentStorageReader& contentStorageReader();

    /// For a track of the file package. The edit rate 0 stands for the container's own.
    std::unique_ptr<MXFIO::ElementReader> createElementReader(std::uint32_t trackID, std::int64_t startPosition,
                                                              const Rational32& editRate);

    /// The offset at which one partition's essence ends belongs to that partition, and not to the next.
    bool essenceContainerBodyOffset(std::uint64_t fileOffset, std::uint64_t& bodyOffset);
    bool fileAbsoluteOffset(std::uint64_t bodyOffset, std::uint64_t& fileOffset);

    /// Both by the first segment.
    bool isCBE();
    std::uint32_t deltaEntriesCount();

    /// Which element of the edit unit starts at the body offset.
    bool deltaEntryIndex(std::uint64_t bodyOffset, std::uint64_t editUnit, std::uint32_t& index);
    bool editUnitOffset(std::uint64_t editUnit, std::uint32_t deltaIndex, std::uint64_t& bodyOffset);
    /// With the key, the length and any fill that has no delta entry of its own.
    bool editUnitSize(std::uint64_t editUnit, std::uint32_t deltaIndex, std::uint32_t& size);

    std::size_t indexSegmentsCount() { return segments().size(); }
    const IndexSegmentList::Segment& indexSegment(std::size_t position) { return segments()[position]; }

    /// The essence of one partition; the last one's size runs to the largest offset.
    struct BodyRange {
        std::uint64_t fileOffset;
        std::uint64_t size;
    };
    /// The container's essence in the partitions that carry it, in the order of the file.
    const std::vector<BodyRange>& bodyRanges();

private:
    const IndexSegmentList& segments();
    std::optional<std::uint64_t> endOfVBEEditUnit(const IndexSegmentList::Segment& segment, std::uint64_t editUnit,
                                                  std::uint64_t start);
    std::optional<std::uint64_t> sizeOfKLVAt(std::uint64_t bodyOffset);

    MXFIO::Reader2& m_reader;
    const Structural::EssenceContainerData& m_essenceContainerData;
    std::optional<MXFIO::ContentStorageReader> m_contentStorageReader;
    std::vector<BodyRange> m_bodyRanges;
    IndexSegmentList m_segments;
};

} // namespace Vantrel::Op1a
