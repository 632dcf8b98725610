#pragma once

#include <cstdint>

namespace MXF::SDK::DataIO {

/// Overwrites bits of the caller's buffer and leaves their neighbours alone. Bit 0 is a byte's most significant.
/// Going beyond the buffer throws `IndexOutOfBounds` before anything is written.
class BitWriter {
public:
    BitWriter(std::uint8_t* buffer, std::uint64_t size) : m_bytes(buffer), m_bitCount(8 * size) {}

    /// Writes the `count` bits of `value` that start at its bit `firstBit`.
    void writeBits(std::uint8_t value, unsigned firstBit, unsigned count);

    /// Writes the low `count` bits of `value`, at most 64.
    void writeNumber(std::uint64_t value, unsigned count);

    /// Positions count bits from the start of the buffer.
    void seek(std::uint64_t bitPosition);
    std::uint64_t bitOffset() const { return m_position; }

private:
    std::uint8_t* m_bytes;
    std::uint64_t m_bitCount;
    std::uint64_t m_position = 0;
};

} // namespace MXF::SDK::DataIO
