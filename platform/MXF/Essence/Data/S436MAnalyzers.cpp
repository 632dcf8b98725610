/*
 * Cuts a stream of ST 436 frames into edit units by walking from packet header to packet header,
 * as a frame does not state its total size. The base class does the walk; the two subclasses
 * supply the container label, the element type and the descriptor.
 */
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Descriptors.h"
#include "platform/MXF/Types/Enforce.h"

#include <utility>

namespace MXF::SDK::GenericContainer::S436M {
namespace {

constexpr std::uint64_t countSize = 2;

/// Line number, wrapping type, sample coding and sample count; then the count and item size of the payload array.
constexpr std::uint64_t packetHeaderSize = 14;
constexpr std::uint64_t arrayHeaderOffset = 6;

/// 65535 samples of 10 bits, padded.
constexpr std::uint32_t largestPayload = 4 * (0xFFFF / 3 + 1);

} // namespace

using namespace Metadata::Structural;

S436MAnalyzer::S436MAnalyzer(DataIO::SliceSource_ptr source, const Templates::Rational32& rate)
    : EssenceAnalyzer(std::move(source))
{
    // The stream offers no rate of its own, so without this one its units would have no duration.
    editRate(rate);
}

void S436MAnalyzer::fillUp(EditUnit& unit, std::uint64_t /*position*/) const
{
    // A count of zero packets is a complete frame without data.
    unit.chain = DataIO::Chain(DataIO::Slice::zeroed(countSize));
}

bool S436MAnalyzer::readUnit(EditUnit& unit)
{
    // No byte at all is no error: the stream may end between frames, but not inside one.
    if (!m_reader.fill(1) || !hasRestOfUnit(countSize))
        return false;
    // Nothing is consumed until the whole frame is at hand, so after a false return the next call
    // starts again at the count. One packet with a payload of 12 makes 2 + 14 + 12 = 28 bytes.
    std::uint64_t size = countSize;
    for (auto packets = DataIO::ByteReader(m_reader.peek(countSize).bytes()).u16(); packets > 0; --packets) {
        if (!hasRestOfUnit(size + packetHeaderSize))
            return false;
        std::uint8_t bytes[packetHeaderSize];
        m_reader.cache().copyTo(size, bytes);
        DataIO::ByteReader header(bytes);
        const std::uint32_t payloadSize = header.skip(arrayHeaderOffset).u32();
        const std::uint32_t itemSize = header.u32();
        // The payload size counts items, so it can be added as bytes only if an item is one byte.
        // An empty array may state any item size.
        MXF_ENFORCE(payloadSize <= largestPayload && (itemSize == 1 || payloadSize == 0), Exceptions::InvalidFormat,
                    "The essence is not a valid ST 436 frame: a payload is no array of bytes.");
        size += packetHeaderSize + payloadSize;
    }
    // Covers the last payload, which no further header check follows.
    if (!hasRestOfUnit(size))
        return false;
    unit.chain = m_reader.readChain(size);
    return true;
}

Mapping ANCPacketsAnalyzer::mapping() const
{
    return {containerLabel(0x09, 0x0E, 0x00), ItemType::Data, 0x02};
}

FileDescriptor* ANCPacketsAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    return &metadata.create<ANCPacketsDescriptor>();
}

Mapping VBIDataAnalyzer::mapping() const
{
    // As for the ancillary packets, byte 15 is 0, which is neither of the `Wrapping` values.
    return {containerLabel(0x09, 0x0D, 0x00), ItemType::Data, 0x01};
}

FileDescriptor* VBIDataAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    return &metadata.create<VBIDataDescriptor>();
}

} // namespace MXF::SDK::GenericContainer::S436M
