/*
 * Reads a partition pack from a KLV packet and writes it back as a whole KLV. The kind and the
 * status live in the key, the other fields in the value, so reading draws on both and `serialize`
 * joins them again through `key`. `parse` and `serialize` go through the fields in the same order,
 * and a change to one needs the same change in the other.
 */
#include "platform/MXF/Packs/PartitionPack.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/KLV/Packet.h"
#include "platform/MXF/KLV/ParseAt.h"

#include <algorithm>

namespace MXF::SDK::Packs {
namespace {

// Positions count from zero. The prefix that `isPartitionPack` compares covers bytes 0 to 12 and
// so ends just before the kind.
constexpr std::size_t kindByte = 13;
constexpr std::size_t statusByte = 14;
constexpr std::uint32_t labelSize = Types::UniversalLabel::size();

} // namespace

bool isPartitionPack(const KLV::Key& key)
{
    // The status byte is not examined here, so a key with an unknown status still counts as a
    // partition pack.
    const PartitionPack::PartitionKind kind{key[kindByte]};
    return Types::equalIgnoringVersion(key, PartitionPack::keyPrefix, PartitionPack::keyPrefixSize) &&
           kind >= PartitionPack::PartitionKind::Header && kind <= PartitionPack::PartitionKind::Footer;
}

PartitionPack::PartitionPack(const KLV::Packet& packet)
    : partitionKind{packet.key()[kindByte]}, status{packet.key()[statusByte]}, m_berSize(packet.berLength())
{
    KLV::parseAt(L"partition pack", packet.keyAbsoluteOffset(), [&] {
        MXF_ENFORCE(isPartitionPack(packet.key()), Exceptions::InvalidLength, "The key is that of another pack.");
        // Checked before the buffer is allocated, so a damaged length cannot ask for a huge one.
        MXF_ENFORCE(packet.length() <= maximumValueSize, Exceptions::InvalidLength, "The value is too long.");
        std::vector<std::uint8_t> value(packet.length());
        packet.value().readValue(value.data());
        parse(value);
    });
}

void PartitionPack::parse(std::span<const std::uint8_t> value)
{
    // The fields up to the operational pattern take 80 bytes, which is `fixedSize`; the batch of
    // labels follows.
    DataIO::ByteReader reader(value);
    majorVersion = reader.u16();
    minorVersion = reader.u16();
    kagSize = reader.u32();
    thisPartition = reader.u64();
    previousPartition = reader.u64();
    footerPartition = reader.u64();
    headerByteCount = reader.u64();
    indexByteCount = reader.u64();
    indexSID = reader.u32();
    bodyOffset = reader.u64();
    bodySID = reader.u32();
    operationalPattern = reader.identifier<Types::UniversalLabel>();

    const KLV::BatchHeader batch = KLV::BatchHeader::read(reader);
    // An empty batch may state any item size, since no item is read by it.
    MXF_ENFORCE(batch.count == 0 || batch.itemSize == labelSize, Exceptions::InvalidLength,
                "The essence containers are not labels.");
    for (std::uint32_t i = 0; i < batch.count; ++i)
        essenceContainers.push_back(reader.identifier<Types::UniversalLabel>());
}

// Never gives `GenericStream`, which has to be set directly.
PartitionPack::Status PartitionPack::statusOf(bool closed, bool complete)
{
    if (closed)
        return complete ? Status::ClosedComplete : Status::ClosedIncomplete;
    return complete ? Status::OpenComplete : Status::OpenIncomplete;
}

KLV::Key PartitionPack::key() const
{
    KLV::Key key = keyPrefix;
    key[kindByte] = static_cast<std::uint8_t>(partitionKind);
    key[statusByte] = static_cast<std::uint8_t>(status);
    return key;
}

std::vector<std::uint8_t> PartitionPack::serialize() const
{
    // With two containers this is 80 + 8 + 2 * 16 = 120.
    const std::uint64_t length = fixedSize + KLV::BatchHeader::size + essenceContainers.size() * labelSize;
    // The length field keeps the size it was read with, or 4 bytes for a new pack, and grows only
    // if the length does not fit. A pack with as many labels as before therefore fills the same
    // space.
    const std::size_t berSize = std::max(m_berSize, ByteCoders::minimumBERSize(length));

    std::vector<std::uint8_t> bytes;
    DataIO::ByteWriter writer(bytes);
    // The zeros hold the place of the length field, which must exist before `codeBER` writes into
    // it.
    writer.bytes(key().bytes()).zeros(berSize);
    ByteCoders::codeBER(length, berSize, &bytes[KLV::keySize]);
    writer.u16(majorVersion).u16(minorVersion).u32(kagSize);
    writer.u64(thisPartition).u64(previousPartition).u64(footerPartition);
    writer.u64(headerByteCount).u64(indexByteCount).u32(indexSID).u64(bodyOffset).u32(bodySID);
    writer.bytes(operationalPattern.bytes());
    writer.u32(static_cast<std::uint32_t>(essenceContainers.size())).u32(labelSize);
    for (const Types::UniversalLabel& label : essenceContainers)
        writer.bytes(label.bytes());
    return bytes;
}

void PartitionPack::serialize(DataIO::DataSink& sink) const
{
    const std::vector<std::uint8_t> bytes = serialize();
    sink.write(bytes.data(), bytes.size());
}

} // namespace MXF::SDK::Packs
