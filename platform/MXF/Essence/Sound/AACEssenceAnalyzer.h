#pragma once

#include "platform/MXF/Essence/Sound/AudioFrameAnalyzer.h"

#include <cstdint>

namespace MXF::SDK::GenericContainer::MPEG::AAC {

/// AAC in ADTS frames (ISO/IEC 13818-7, 14496-3) as ST 381-4 wraps it. The headers describe only the core coding: for
/// spectral band replication, give the label to `essenceCoding`.
class AACEssenceAnalyzer : public AudioFrameAnalyzer {
public:
    explicit AACEssenceAnalyzer(DataIO::SliceSource_ptr source);

    Mapping mapping() const override;

    /// Reads the first `headerSize` bytes of a frame; nothing if they are none.
    static std::optional<FrameHeader> frameHeader(std::span<const std::uint8_t> bytes);

protected:
    std::optional<FrameHeader> parseHeader(std::span<const std::uint8_t> bytes) const override
    {
        return frameHeader(bytes);
    }
};

} // namespace MXF::SDK::GenericContainer::MPEG::AAC
