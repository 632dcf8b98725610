#include "platform/MXF/DataIO/BitWriter.h"

#include "platform/MXF/Types/Enforce.h"

#include <algorithm>

namespace MXF::SDK::DataIO {

void BitWriter::writeBits(std::uint8_t value, unsigned firstBit, unsigned count)
{
    MXF_ENFORCE(firstBit <= 8 && count <= 8 - firstBit, Exceptions::IndexOutOfBounds, "A byte has 8 bits.");
    writeNumber(value >> (8 - firstBit - count), count);
}

void BitWriter::writeNumber(std::uint64_t value, unsigned count)
{
    MXF_ENFORCE(count <= m_bitCount - m_position, Exceptions::IndexOutOfBounds, "The bits do not fit the buffer.");
    while (count > 0) {
        const unsigned room = 8 - m_position % 8;
        const unsigned taken = std::min(count, room);
        count -= taken;
        const unsigned mask = ((1u << taken) - 1) << (room - taken);
        std::uint8_t& byte = m_bytes[m_position / 8];
        byte = static_cast<std::uint8_t>((byte & ~mask) | (value >> count << (room - taken) & mask));
        m_position += taken;
    }
}

void BitWriter::seek(std::uint64_t bitPosition)
{
    MXF_ENFORCE(bitPosition <= m_bitCount, Exceptions::IndexOutOfBounds, "The position lies beyond the buffer.");
    m_position = bitPosition;
}

} // namespace MXF::SDK::DataIO
