#include "Op1a/EssenceContainerIndexer.h"

#include "Kiv/Assert.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Op1a {

using MXFIO::Partition;
using Segment = IndexSegmentList::Segment;

namespace {

/// Nothing where a damaged index lacks the entry, the delta entry or the slice offset.
std::optional<std::uint64_t> offsetIn(const Segment& segment, std::uint64_t editUnit, std::uint32_t deltaIndex)
{
    MXF::SDK::IndexTables::DeltaEntry delta;
    if (deltaIndex != EssenceContainerIndexer::wholeEditUnit) {
        if (deltaIndex >= segment.deltaEntries.size())
            return std::nullopt;
        delta = segment.deltaEntries[deltaIndex];
    }
    if (segment.isCBE())
        return editUnit * segment.editUnitByteCount + delta.elementDelta;

    const std::uint64_t position = editUnit - segment.indexStartPosition;
    if (position >= segment.indexEntries.size())
        return std::nullopt;
    const auto& entry = segment.indexEntries[position];
    if (delta.slice > entry.sliceOffsets.size())
        return std::nullopt;
    const std::uint32_t sliceOffset = delta.slice == 0 ? 0 : entry.sliceOffsets[delta.slice - 1];
    return entry.streamOffset + std::uint32_t{sliceOffset + delta.elementDelta};
}

} // namespace

EssenceContainerIndexer::EssenceContainerIndexer(MXFIO::Reader2& reader,
                                                 const Structural::EssenceContainerData& essenceContainerData)
    : m_reader(reader), m_essenceContainerData(essenceContainerData)
{
}

MXFIO::ContentStorageReader& EssenceContainerIndexer::contentStorageReader()
{
    if (!m_contentStorageReader)
        m_contentStorageReader.emplace(m_reader, m_essenceContainerData);
    return *m_contentStorageReader;
}

std::unique_ptr<MXFIO::ElementReader> EssenceContainerIndexer::createElementReader(std::uint32_t trackID,
                                                                                   std::int64_t startPosition,
                                                                                   const Rational32& editRate)
{
    MXFIO::ContentStorageReader& storage = contentStorageReader();
    return storage.elementReader(trackID, startPosition, editRate == 0 ? storage.editRate() : editRate);
}

const std::vector<EssenceContainerIndexer::BodyRange>& EssenceContainerIndexer::bodyRanges()
{
    if (!m_bodyRanges.empty())
        return m_bodyRanges;
    const std::optional<std::uint32_t> bodySID = m_essenceContainerData.bodySID();
    KIV_ENFORCE(bodySID, InvalidElement,
                L"Can't retrieve BodySID from EssenceContainerData for the specified SourcePackageUID.");

    std::vector<BodyRange> ranges;
    try {
        for (const Partition* partition = m_reader.headerPartition(); partition;) {
            const Partition* next = m_reader.nextPartition(*partition);
            if (partition->partitionPack().bodySID == *bodySID) {
                const std::uint64_t start = partition->essenceStart();
                ranges.push_back({start, (next ? std::max(next->offset(), start) : UINT64_MAX) - start});
            }
            partition = next;
        }
    } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
        // The file is cut short before the essence of its last partition.
    }
    return m_bodyRanges = std::move(ranges);
}

const IndexSegmentList& EssenceContainerIndexer::segments()
{
    if (!m_segments.empty())
        return m_segments;
    const std::optional<std::uint32_t> indexSID = m_essenceContainerData.indexSID();
    KIV_ENFORCE(indexSID, InvalidElement,
                L"Can't retrieve IndexSID from EssenceContainerData for the specified SourcePackageUID.");

    IndexSegmentList merged;
    for (const Partition* partition = m_reader.lastPartition(); partition;
         partition = m_reader.previousIndexPartition(*partition, *indexSID)) {
        if (partition->partitionPack().indexSID != *indexSID)
            continue;
        try {
            for (const MXF::SDK::KLV::Packet& packet : partition->indexTableSegmentKLVs())
                merged.merge(Segment(packet));
        } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
            // The file is cut short inside this partition's index; the earlier ones still answer.
        }
    }
    return m_segments = std::move(merged);
}

bool EssenceContainerIndexer::essenceContainerBodyOffset(std::uint64_t fileOffset, std::uint64_t& bodyOffset)
{
    std::uint64_t preceding = 0;
    for (const BodyRange& range : bodyRanges()) {
        if (fileOffset >= range.fileOffset && fileOffset - range.fileOffset <= range.size) {
            bodyOffset = preceding + (fileOffset - range.fileOffset);
            return true;
        }
        preceding += range.size;
    }
    return false;
}

bool EssenceContainerIndexer::fileAbsoluteOffset(std::uint64_t bodyOffset, std::uint64_t& fileOffset)
{
    for (const BodyRange& range : bodyRanges()) {
        if (bodyOffset <= range.size) {
            fileOffset = range.fileOffset + bodyOffset;
            return true;
        }
        bodyOffset -= range.size;
    }
    return false;
}

bool EssenceContainerIndexer::isCBE()
{
    return !segments().empty() && m_segments[0].isCBE();
}

std::uint32_t EssenceContainerIndexer::deltaEntriesCount()
{
    return segments().empty() ? 0 : static_cast<std::uint32_t>(m_segments[0].deltaEntries.size());
}

bool EssenceContainerIndexer::deltaEntryIndex(std::uint64_t bodyOffset, std::uint64_t editUnit, std::uint32_t& index)
{
    const Segment* segment = segments().segmentOf(editUnit);
    for (std::uint32_t candidate = 0; segment && candidate < segment->deltaEntries.size(); ++candidate) {
        KIV_ENFORCE(!isCBE() || segment->deltaEntries[candidate].slice == 0, InvalidElement,
                    L"DeltaEntry has reference to a slice that doesn't exist in a CBE index.");
        if (offsetIn(*segment, editUnit, candidate) == bodyOffset) {
            index = candidate;
            return true;
        }
    }
    return false;
}

bool EssenceContainerIndexer::editUnitOffset(std::uint64_t editUnit, std::uint32_t deltaIndex,
                                             std::uint64_t& bodyOffset)
{
    const Segment* segment = segments().segmentOf(editUnit);
    const std::optional<std::uint64_t> offset = segment ? offsetIn(*segment, editUnit, deltaIndex) : std::nullopt;
    if (offset)
        bodyOffset = *offset;
    return offset.has_value();
}

bool EssenceContainerIndexer::editUnitSize(std::uint64_t editUnit, std::uint32_t deltaIndex, std::uint32_t& size)
{
    const Segment* segment = segments().segmentOf(editUnit);
    const std::optional<std::uint64_t> start = segment ? offsetIn(*segment, editUnit, deltaIndex) : std::nullopt;
    if (!start)
        return false;

    std::optional<std::uint64_t> end;
    if (deltaIndex != wholeEditUnit && deltaIndex + 1 < segment->deltaEntries.size())
        end = offsetIn(*segment, editUnit, deltaIndex + 1);
    else if (segment->isCBE())
        end = offsetIn(*segment, editUnit + 1, wholeEditUnit);
    else
        end = endOfVBEEditUnit(*segment, editUnit, *start);
    // A damaged index may put the next element before this one.
    if (!end || *end < *start)
        return false;

    KIV_ENFORCE(*end - *start <= UINT32_MAX, InvalidCast, L"Type size exceeded when converting from unsigned value.");
    size = static_cast<std::uint32_t>(*end - *start);
    return true;
}

/// Nothing in the index follows the last edit unit, so it ends with what stands at `start`.
std::optional<std::uint64_t> EssenceContainerIndexer::endOfVBEEditUnit(const Segment& segment, std::uint64_t editUnit,
                                                                       std::uint64_t start)
{
    if (const Segment* following = m_segments.segmentOf(editUnit + 1))
        return offsetIn(*following, editUnit + 1, wholeEditUnit);
    const std::optional<std::uint64_t> size = segment.vbeByteCount ? segment.vbeByteCount : sizeOfKLVAt(start);
    return size ? std::optional(start + *size) : std::nullopt;
}

std::optional<std::uint64_t> EssenceContainerIndexer::sizeOfKLVAt(std::uint64_t bodyOffset)
{
    // The first byte of a partition's essence would be taken for the end of the partition before.
    std::uint64_t secondByte = 0;
    if (!fileAbsoluteOffset(bodyOffset + 1, secondByte))
        return std::nullopt;
    const std::optional<MXF::SDK::KLV::Packet> packet = m_reader.probeKLVAt(secondByte - 1);
    return packet ? std::optional(packet->klvLength()) : std::nullopt;
}

} // namespace Vantrel::Op1a
