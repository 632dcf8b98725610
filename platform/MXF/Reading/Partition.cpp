#include "platform/MXF/Reading/Partition.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/Index/IndexTableSegment.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/PrimerPack.h"
#include "platform/MXF/Reading/Reader2.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace MXF::SDK::MXFIO {
namespace {

/// System items and essence elements alike.
bool isGenericContainerItem(const KLV::Key& key)
{
    return Types::compareMasked(key, "060e2b34.00000000.0d010301.00000000"_ul,
                                "ffffffff.00000000.ffffffff.00000000"_ul);
}

bool followsMetadata(const KLV::Key& key)
{
    return IndexTables::isIndexTableSegment(key) || Packs::isPartitionPack(key) || isGenericContainerItem(key) ||
           isEssenceElement(key) || Types::equalIgnoringVersion(key, Packs::RandomIndexPack::key);
}

/// Fill, and what a decoder skips by its length where it stands between the parts of a partition: a packet of a key
/// that none of them has, such as a writer's private set.
bool isSkipped(const KLV::Key& key)
{
    const bool isMetadata = KLV::isLocalSet(key) || Types::equalIgnoringVersion(key, Metadata::PrimerPack::key);
    return KLV::isFillItem(key) || !(isMetadata || followsMetadata(key));
}

} // namespace

bool isEssenceElement(const KLV::Key& key)
{
    // The first six bytes, which every element's key shares, compared at once: the reader asks this of each packet
    // that it passes, several times, and a masked comparison goes through all sixteen bytes one at a time.
    constexpr std::array<std::uint8_t, 6> elementPrefix{0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02};
    return std::memcmp(key.rawBuffer(), elementPrefix.data(), elementPrefix.size()) == 0;
}

Partition::Partition(Reader2& reader, const KLV::Packet& packet, std::unique_ptr<Packs::PartitionPack> pack)
    : m_reader(reader), m_pack(std::move(pack)), m_offset(packet.keyAbsoluteOffset()),
      m_packEnd(packet.endAbsoluteOffset()), m_searchedUpTo(m_packEnd)
{
}

std::shared_ptr<Metadata::PartitionMetadata> Partition::loadHeaderMetadata() const
{
    if (m_pack->headerByteCount == 0)
        return nullptr;
    const auto [start, end] = metadataArea();

    // The spare space at the end can be megabytes, and is not read.
    std::uint64_t endOfSets = start;
    for (std::uint64_t offset = start; offset < end;) {
        const KLV::Packet packet = m_reader.wholeKLVAt(offset);
        offset = packet.endAbsoluteOffset();
        if (!KLV::isFillItem(packet.key()))
            endOfSets = offset;
    }
    const DataIO::Slice bytes = KLV::Value(m_reader.source(), endOfSets - start, start).readSlice();
    return Metadata::PartitionMetadata::parse({bytes.data(), bytes.size()}, start, m_reader.dictionary());
}

const Partition::MetadataArea& Partition::metadataArea() const
{
    if (m_metadataArea)
        return *m_metadataArea;
    if (m_pack->headerByteCount == 0)
        return m_metadataArea.emplace(MetadataArea{m_packEnd, m_packEnd});

    const std::uint64_t start = skipFillAndDarkPackets(m_packEnd);
    const std::uint64_t statedEnd = start + std::min<std::uint64_t>(m_pack->headerByteCount, INT64_MAX);
    const std::uint64_t end = isEndOfMetadata(statedEnd) ? statedEnd : findEndOfMetadata(start);
    return m_metadataArea.emplace(MetadataArea{start, end});
}

bool Partition::isEndOfMetadata(std::uint64_t offset) const
{
    if (!m_reader.holds(offset))
        return false;
    if (!m_reader.holds(offset + KLV::keySize + ByteCoders::maxBERSize))
        return true;
    const std::optional<KLV::Packet> next = m_reader.probeKLVAt(offset);
    return next && followsMetadata(next->key());
}

std::uint64_t Partition::findEndOfMetadata(std::uint64_t start) const
{
    for (std::uint64_t offset = start;;) {
        // Nothing need follow the metadata of a footer, whose byte count may include the fill before it.
        const bool isEndOfFile = m_pack->isFooter() && offset == m_reader.availableSize();
        if (isEndOfFile && offset - m_packEnd >= m_pack->headerByteCount)
            return offset;
        const KLV::Packet packet = m_reader.klvAt(offset);
        if (followsMetadata(packet.key()))
            return offset;
        offset = packet.endAbsoluteOffset();
    }
}

const Partition::IndexArea& Partition::indexArea() const
{
    if (m_indexArea)
        return *m_indexArea;

    IndexArea area{.start = skipFillAndDarkPackets(metadataArea().end)};
    std::uint64_t endOfSegments = area.end = area.start;
    while (m_reader.holds(area.end + 1) && IndexTables::isIndexTableSegment(m_reader.klvAt(area.end).key())) {
        endOfSegments = area.segments.emplace_back(m_reader.wholeKLVAt(area.end)).endAbsoluteOffset();
        area.end = skipFillAndDarkPackets(endOfSegments);
    }

    // Unless a key shows where the essence begins, more fill or more segments may yet be written.
    const bool isWhole =
        m_reader.holds(area.end + 1) || (m_pack->indexByteCount <= area.end - area.start && m_pack->bodySID == 0);
    if (!isWhole)
        throw Exceptions::NotEnoughData("The data ends inside the partition at offset " + std::to_string(m_offset) +
                                        ".");

    // ST 377-1 counts trailing fill in IndexByteCount; some writers leave it out.
    if (m_pack->indexByteCount != area.end - area.start && m_pack->indexByteCount != endOfSegments - area.start)
        m_reader.indexByteCountErrorConcealed(this);
    return m_indexArea.emplace(std::move(area));
}

std::uint64_t Partition::skipFillAndDarkPackets(std::uint64_t offset) const
{
    while (m_reader.holds(offset + 1) && isSkipped(m_reader.klvAt(offset).key()))
        offset = m_reader.wholeKLVAt(offset).endAbsoluteOffset();
    return offset;
}

} // namespace MXF::SDK::MXFIO
