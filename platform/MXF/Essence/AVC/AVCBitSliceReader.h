#pragma once

#include "platform/MXF/DataIO/BitReader.h"

#include <cstdint>

namespace MXF::SDK::Essence::MPEG::AVC {

/// A place in the stored bytes, emulation-prevention bytes counted.
struct BitPosition {
    std::uint64_t byteOffset = 0;
    unsigned bitOffset = 0; ///< The bits of that byte that come before the place.

    friend bool operator==(const BitPosition&, const BitPosition&) = default;
};

/// Reads the bits of H.264 NAL units, leaving out their emulation-prevention bytes. Its byte operations and offsets
/// are those of the stored stream, with these bytes.
class AVCBitSliceReader final : public DataIO::BitSliceReader {
public:
    using BitSliceReader::BitSliceReader;

    /// Where the next bit lies.
    BitPosition position();

private:
    std::uint8_t nextByte() override;
    void skipEmulationPrevention();

    std::uint64_t m_zeroRunEnd = 0; ///< The run counts only if no byte operation has moved the reader since.
    unsigned m_zeroRun = 0;
};

} // namespace MXF::SDK::Essence::MPEG::AVC
