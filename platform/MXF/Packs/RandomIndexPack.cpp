/*
 * Reads and writes the list of partitions, whose value is a run of 12-byte entries followed by the
 * size of the whole pack.
 */
#include "platform/MXF/Packs/RandomIndexPack.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/KLV/Encoding.h"

namespace MXF::SDK::Packs {
namespace {

constexpr std::size_t overallLengthSize = 4;

} // namespace

RandomIndexPack RandomIndexPack::parse(std::span<const std::uint8_t> value)
{
    RandomIndexPack pack;
    DataIO::ByteReader reader(value);
    // A value of 28 bytes holds two entries and the 4-byte size. Any length that does not leave
    // exactly four bytes runs the reader out of data.
    while (reader.remaining() != overallLengthSize)
        pack.entries.push_back({reader.u32(), reader.u64()});
    return pack;
}

std::vector<std::uint8_t> RandomIndexPack::serialize() const
{
    std::vector<std::uint8_t> value;
    DataIO::ByteWriter writer(value);
    for (const Entry& entry : entries)
        writer.u32(entry.bodySID).u64(entry.byteOffset);
    // Holds the place of the size, so that the KLV length already counts it.
    writer.zeros(overallLengthSize);

    std::vector<std::uint8_t> bytes;
    KLV::appendKLV(bytes, key, value);
    const auto overallLength = static_cast<std::uint32_t>(bytes.size());
    // Swaps the zeros at the end for the size, which leaves the total unchanged.
    bytes.resize(overallLength - overallLengthSize);
    DataIO::ByteWriter(bytes).u32(overallLength);
    return bytes;
}

void RandomIndexPack::serialize(DataIO::DataSink& sink) const
{
    const std::vector<std::uint8_t> bytes = serialize();
    sink.write(bytes.data(), bytes.size());
}

} // namespace MXF::SDK::Packs
