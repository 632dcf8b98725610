#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Vantrel::Processors {

/// Appends to an H.264 byte stream, putting in the emulation-prevention bytes that what it writes needs (7.4.1).
class EmulationPreventionBitWriter {
public:
    /// The stream must outlive the writer, which goes on where that ends.
    explicit EmulationPreventionBitWriter(std::vector<std::uint8_t>& stream) : m_stream(stream) {}

    /// The low `count` bits of `value`, at most 40.
    void writeBits(std::uint64_t value, unsigned count);

    /// The bits `first` up to `end` of a payload that has no emulation-prevention bytes.
    void copyBits(std::span<const std::uint8_t> payload, std::uint64_t first, std::uint64_t end);

    /// Fills up the byte that has been begun, if one has.
    void alignWith(bool bit);

    /// Ends the NAL unit, whose last byte may not be zero.
    void endNalUnit();

private:
    void writeByte(std::uint8_t byte);

    std::vector<std::uint8_t>& m_stream;
    std::uint64_t m_bits = 0; ///< Its low `m_bitCount` bits wait for their byte to be complete.
    unsigned m_bitCount = 0;
};

inline constexpr std::uint8_t emulationPreventionByte = 0x03;

} // namespace Vantrel::Processors
