/*
 * Leaves out a 03 that follows two zero bytes before the next byte is loaded: 00 00 03 01 is read
 * as 00 00 01.
 */
#include "platform/MXF/Essence/AVC/AVCBitSliceReader.h"

namespace MXF::SDK::Essence::MPEG::AVC {

BitPosition AVCBitSliceReader::position()
{
    // A byte read in part is already consumed, so the place lies one byte before the offset.
    if (bitOffset() != 0)
        return {absoluteOffset() - 1, bitOffset()};
    skipEmulationPrevention();
    return {absoluteOffset(), 0};
}

std::uint8_t AVCBitSliceReader::nextByte()
{
    skipEmulationPrevention();
    const std::uint8_t byte = BitSliceReader::nextByte();
    m_zeroRun = byte == 0 ? m_zeroRun + 1 : 0;
    m_zeroRunEnd = absoluteOffset();
    return byte;
}

void AVCBitSliceReader::skipEmulationPrevention()
{
    constexpr std::uint8_t emulationPreventionByte = 0x03;
    if (absoluteOffset() != m_zeroRunEnd)
        m_zeroRun = 0;
    if (m_zeroRun >= 2 && fill(1) && cache().front()[0] == emulationPreventionByte) {
        skip(1);
        m_zeroRun = 0;
    }
}

} // namespace MXF::SDK::Essence::MPEG::AVC
