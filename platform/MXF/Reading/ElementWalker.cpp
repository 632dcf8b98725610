#include "platform/MXF/Reading/ElementWalker.h"

#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Types/Exceptions.h"

namespace MXF::SDK::MXFIO {

std::optional<KLV::Packet> ElementWalker::peek()
{
    Reader2& reader = m_container->reader();
    if (!m_partition)
        enter(*reader.headerPartition());
    while (!m_partition->partitionPack().isFooter()) {
        const bool isOwnPartition = m_partition->partitionPack().bodySID == m_container->bodySID();
        if (const Partition* next = isOwnPartition ? nullptr : reader.nextPartition(*m_partition)) {
            enter(*next);
            continue;
        }
        // In another stream's partition with none after it, this goes on to where the data ends or is damaged.
        const KLV::Packet packet = packetAt(reader);
        if (Packs::isPartitionPack(packet.key()))
            enter(reader.partitionOf(packet));
        else if (isOwnPartition && m_container->trackOfElement(packet.key()))
            return packet;
        else if (Types::equalIgnoringVersion(packet.key(), Packs::RandomIndexPack::key))
            break;
        else {
            // An element of no track, or a packet whose key is no SMPTE label, as an element's key whose first byte
            // is damaged reads.
            if (isOwnPartition && (isEssenceElement(packet.key()) || !KLV::isSMPTEKey(packet.key())))
                m_strayElementAt = packet.keyAbsoluteOffset();
            advance(packet);
        }
    }
    return std::nullopt;
}

/// Bytes whose length cannot be one hold no packet, as bytes without a key do: damage, which the index may lead past.
KLV::Packet ElementWalker::packetAt(Reader2& reader) const
{
    try {
        return reader.klvAt(m_offset);
    } catch (const Exceptions::InvalidLength& failure) {
        throw Exceptions::KeyNotFound(failure.what());
    }
}

void ElementWalker::enter(const Partition& partition)
{
    const Packs::PartitionPack& pack = partition.partitionPack();
    if (pack.bodySID == m_container->bodySID() && !pack.isFooter())
        m_offset = partition.essenceStart();
    else
        m_offset = m_container->reader().klvAt(partition.offset()).endAbsoluteOffset();
    m_partition = &partition;
}

std::uint64_t ElementWalker::streamOffset() const
{
    return m_partition->partitionPack().bodyOffset + m_offset - m_partition->essenceStart();
}

} // namespace MXF::SDK::MXFIO
