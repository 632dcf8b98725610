/*
 * Places each field at bit 8 * byte + firstBit of its header, for reading and writing alike:
 * bitRateExtension, {6, 3, 12}, starts at bit 51 and ends with bit 62.
 */
#include "Processors/Fixers/MPEG2/HeaderFields.h"

#include "platform/MXF/DataIO/BitWriter.h"

namespace Vantrel::Processors::MPEG2Fields {

std::uint32_t Field::read(std::span<const std::uint8_t> header) const
{
    MXF::SDK::DataIO::MemoryBitReader reader(header);
    reader.skipBits(8 * byte + firstBit);
    return reader.readBits(bits);
}

void Field::write(std::span<std::uint8_t> header, std::uint32_t value) const
{
    MXF::SDK::DataIO::BitWriter writer(header.data(), header.size());
    writer.seek(8 * byte + firstBit);
    writer.writeNumber(value, bits);
}

} // namespace Vantrel::Processors::MPEG2Fields
