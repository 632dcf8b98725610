#pragma once

#include "platform/MXF/DataIO/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace MXF::SDK::Essence {

/// The header of an 8-channel AES3 element (ST 331). Sample after sample follows, each of eight little-endian words
/// that hold the channel number in bits 0 to 2 and 24 bits of sound from bit 4 up.
struct S331MElementHeader {
    static constexpr std::size_t size = 4;
    static constexpr std::size_t channels = 8;
    static constexpr std::size_t wordSize = 4;
    static constexpr std::size_t bytesPerSample = channels * wordSize;
    static constexpr unsigned soundShift = 4;
    static constexpr std::uint32_t samplingRate = 48000;

    std::uint8_t sequenceCount = 0; ///< 1 to 5 at the rates of 1/1.001, else 0.
    std::uint16_t sampleCount = 0;
    std::uint8_t validChannels = 0; ///< Bit 0 is the first channel.

    static S331MElementHeader parse(DataIO::ByteReader& reader)
    {
        return {static_cast<std::uint8_t>(reader.u8() & 7), reader.readLittleEndian<std::uint16_t>(), reader.u8()};
    }

    void store(std::span<std::uint8_t> element) const
    {
        element[0] = sequenceCount;
        element[1] = static_cast<std::uint8_t>(sampleCount);
        element[2] = static_cast<std::uint8_t>(sampleCount >> 8);
        element[3] = validChannels;
    }

    std::size_t elementSize() const { return size + sampleCount * bytesPerSample; }
};

} // namespace MXF::SDK::Essence
