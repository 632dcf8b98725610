#pragma once

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/DataIO/SliceReader.h"

#include <cstdint>
#include <span>

namespace MXF::SDK::DataIO {

/// Reads bit fields, most significant bit first. A byte is consumed when the first of its bits is read.
class BitReader {
public:
    /// At most 32 bits.
    std::uint32_t readBits(unsigned count);
    bool readFlag() { return readBits(1) != 0; }
    void skipBits(std::uint64_t count);

    /// ue(v) and se(v) of H.264; a code of more than 32 significant bits throws `InvalidFormat`.
    std::uint32_t readExpGolomb();
    std::int32_t readSignedExpGolomb();

    /// The bits already read of the last byte consumed; 0 between bytes.
    unsigned bitOffset() const { return (8 - m_bitsLeft) % 8; }
    void alignToByte() { m_bitsLeft = 0; }

protected:
    ~BitReader() = default;

    /// Throws at the end of the data.
    virtual std::uint8_t nextByte() = 0;

private:
    /// Consumes the next byte once the bits of the last are all read.
    void refill()
    {
        if (m_bitsLeft == 0) {
            m_byte = nextByte();
            m_bitsLeft = 8;
        }
    }

    std::uint8_t m_byte = 0;
    unsigned m_bitsLeft = 0;
};

/// The bits of the caller's bytes; reading beyond them throws `InvalidLength`.
class MemoryBitReader final : public BitReader {
public:
    explicit MemoryBitReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

private:
    std::uint8_t nextByte() override { return m_bytes.u8(); }

    ByteReader m_bytes;
};

/// A slice reader that also reads bits; reading beyond the data throws `NotEnoughData`. Its byte operations go on
/// after the byte that is partly read: call `alignToByte` before returning to bits.
class BitSliceReader : public SliceReader, public BitReader {
public:
    using SliceReader::SliceReader;

protected:
    std::uint8_t nextByte() override { return readByte(); }
};

} // namespace MXF::SDK::DataIO
