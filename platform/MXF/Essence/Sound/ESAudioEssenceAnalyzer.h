#pragma once

#include "platform/MXF/Essence/Sound/AudioFrameAnalyzer.h"

#include <cstdint>

namespace MXF::SDK::GenericContainer::MPEG::ESAudio {

/// An MPEG audio elementary stream of layer I, II or III (ISO/IEC 11172-3, 13818-3) as ST 381-2 wraps it.
class ESAudioEssenceAnalyzer : public AudioFrameAnalyzer {
public:
    explicit ESAudioEssenceAnalyzer(DataIO::SliceSource_ptr source, bool clipWrapped = false,
                                    std::uint8_t streamID = 0xC0);

    Mapping mapping() const override;

    /// Reads the first `headerSize` bytes of a frame; nothing if they are none.
    static std::optional<FrameHeader> frameHeader(std::span<const std::uint8_t> bytes);

protected:
    std::optional<FrameHeader> parseHeader(std::span<const std::uint8_t> bytes) const override
    {
        return frameHeader(bytes);
    }

private:
    const bool m_clipWrapped;
    const std::uint8_t m_streamID;
};

} // namespace MXF::SDK::GenericContainer::MPEG::ESAudio
