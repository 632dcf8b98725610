#pragma once

#include "platform/MXF/Essence/Picture/FramedAnalyzer.h"

#include <cstdint>
#include <optional>
#include <span>

namespace MXF::SDK::GenericContainer::VC3 {

/// VC-3 (ST 2019-1) as ST 2019-4 wraps it. The bitstream has no frame rate.
/// The compression ID that the header at the start of a frame gives; none where the bytes begin no VC-3 frame.
std::optional<std::uint32_t> compressionIDOf(std::span<const std::uint8_t> frame);

class VC3EssenceAnalyzer : public FramedAnalyzer {
public:
    VC3EssenceAnalyzer(DataIO::SliceSource_ptr source, const Templates::Rational32& editRate);

    /// Says whether 4:4:4 pictures are RGB. Encoders disagree on the meaning of the header's flag, which decides
    /// otherwise.
    void rgb(bool isRGB) { m_rgb = isRGB; }

    Mapping mapping() const override;

protected:
    Frame parseFrame() override;
    std::uint32_t streamEditUnitSize() const override { return m_constantSize; }

private:
    std::uint64_t distanceToNextFrame(const DataIO::Slice& header);

    std::optional<bool> m_rgb;
    std::uint32_t m_constantSize = 0;
};

} // namespace MXF::SDK::GenericContainer::VC3
