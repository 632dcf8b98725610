#pragma once

#include "Model/SampleLayouts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Processors {

/// A layout of Kestrix that no component order and type describe, such as one with padded rows. It takes the code and
/// the row sizes through a track and back to Kestrix unchanged, and so holds for one width only.
class KXPixelFormat final : public IPixelFormat {
public:
    /// `planeCodes` has a character for each component, and begins with those of the planes; 'u' and 'v' are chroma.
    KXPixelFormat(std::uint32_t pixelFormat, const CompressedData& samples, std::vector<std::uint64_t> rowBytes,
                  std::string planeCodes);

    std::uint32_t pixelFormat() const { return m_pixelFormat; }
    const std::vector<std::uint64_t>& rowBytes() const { return m_rowBytes; }

    ColorModel colorModel() const override { return m_samples.m_colorModel; }
    ComponentOrder componentOrder() const override { return COMPONENTORDER_UNKNOWN; }
    ComponentType componentType() const override { return COMPONENTTYPE_UNKNOWN; }
    std::uint32_t componentDepth() const override { return m_samples.m_componentDepth; }
    std::uint32_t horizontalSubsampling() const override { return m_samples.m_horizontalSubSampling; }
    std::uint32_t verticalSubsampling() const override { return m_samples.m_verticalSubsampling; }
    std::uint32_t planes() const override { return static_cast<std::uint32_t>(m_rowBytes.size()); }
    /// The width is ignored. Throws `std::out_of_range` for a plane that is not there.
    std::uint32_t bytesPerLine(std::uint32_t width, std::int32_t planeIndex) const override;
    std::uint32_t crc() const override;
    std::wstring to_string() const override;

    static bool isChromaCode(char planeCode) { return planeCode == 'u' || planeCode == 'v'; }

private:
    std::uint64_t bytesPerLumaLine(std::size_t plane) const;

    std::uint32_t m_pixelFormat;
    CompressedData m_samples;
    std::vector<std::uint64_t> m_rowBytes;
    std::string m_planeCodes;
};

} // namespace Vantrel::Processors
