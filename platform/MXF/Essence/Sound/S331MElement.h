#pragma once

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Types/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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

    /// The header of an element and the words of the samples that it counts; what follows them is no part of it.
    /// Throws `InvalidFormat` for a header that counts none of the samples that follow it, and what `ByteReader` throws
    /// for an element shorter than its header says.
    static std::span<const std::uint8_t> samplesOf(std::span<const std::uint8_t> element, S331MElementHeader& header)
    {
        DataIO::ByteReader reader(element);
        header = parse(reader);
        // A count of none where the element holds samples is a damaged header: taken as it stands, the edit unit's
        // sound would vanish and the sound after it come a frame early.
        if (header.sampleCount == 0 && element.size() >= size + bytesPerSample)
            throw Exceptions::InvalidFormat("The header of an AES3 element of " + std::to_string(element.size()) +
                                            " bytes counts no sample: it is damaged.");
        return reader.bytes(header.sampleCount * bytesPerSample);
    }
};

} // namespace MXF::SDK::Essence
