/*
 * Packs bits, most significant first, into bytes that are escaped as they reach the stream;
 * whatever does not fill a byte waits in m_bits for the next call.
 */
#include "Processors/Fixers/AVC/EmulationPreventionBitWriter.h"

#include <algorithm>

namespace Vantrel::Processors {

void EmulationPreventionBitWriter::writeBits(std::uint64_t value, unsigned count)
{
    // With at most 7 bits waiting, 40 more fit into 64; bits already written stay above m_bitCount
    // and the cast drops them.
    m_bits = m_bits << count | (value & ((std::uint64_t{1} << count) - 1));
    for (m_bitCount += count; m_bitCount >= 8; m_bitCount -= 8)
        writeByte(static_cast<std::uint8_t>(m_bits >> (m_bitCount - 8)));
}

void EmulationPreventionBitWriter::copyBits(std::span<const std::uint8_t> payload, std::uint64_t first,
                                            std::uint64_t end)
{
    while (first < end) {
        // From bit 13, 3 bits are left in byte 1, so whole bytes follow after one short step.
        const unsigned leftInByte = 8 - first % 8;
        const unsigned count = std::min<std::uint64_t>(leftInByte, end - first);
        writeBits(payload[first / 8] >> (leftInByte - count), count);
        first += count;
    }
}

void EmulationPreventionBitWriter::alignWith(bool bit)
{
    writeBits(bit ? 0xFF : 0x00, (8 - m_bitCount) % 8);
}

void EmulationPreventionBitWriter::endNalUnit()
{
    alignWith(false);
    if (!m_stream.empty() && m_stream.back() == 0)
        m_stream.push_back(emulationPreventionByte);
}

void EmulationPreventionBitWriter::writeByte(std::uint8_t byte)
{
    // Looks at the stream itself, so zeros that were there before this writer count too.
    const std::size_t size = m_stream.size();
    if (byte <= emulationPreventionByte && size >= 2 && m_stream[size - 1] == 0 && m_stream[size - 2] == 0)
        m_stream.push_back(emulationPreventionByte);
    m_stream.push_back(byte);
}

} // namespace Vantrel::Processors
