#pragma once

#include "Model/PixelFormat.h"

#include <cstdint>
#include <optional>

namespace Vantrel {

/// The sample layout of a compressed stream. A subsampling of 0 means "not given".
struct CompressedData {
    CompressedData() = default;
    CompressedData(ColorModel colorModel, std::uint32_t componentDepth, std::uint32_t horizontalSubsampling,
                   std::uint32_t verticalSubsampling)
        : m_colorModel(colorModel), m_componentDepth(componentDepth), m_horizontalSubSampling(horizontalSubsampling),
          m_verticalSubsampling(verticalSubsampling)
    {
    }

    bool operator==(const CompressedData&) const = default;

    ColorModel m_colorModel = COLORMODEL_UNKNOWN;
    std::uint32_t m_componentDepth = 0; ///< Active bits of a sample, or a floating-point code.
    std::uint32_t m_horizontalSubSampling = 0;
    std::uint32_t m_verticalSubsampling = 1;
};

/// The levels and the chroma siting of a colour-difference picture.
struct CDCIData {
    bool empty() const { return !m_colorSiting && !hasColorLevels(); }
    bool hasColorLevels() const { return m_blackRefLevel || m_whiteRefLevel || m_colorRange; }
    bool operator==(const CDCIData&) const = default;

    std::optional<std::uint8_t> m_colorSiting; ///< The colour siting code of ST 377-1.
    std::optional<std::uint32_t> m_blackRefLevel;
    std::optional<std::uint32_t> m_whiteRefLevel;
    std::optional<std::uint32_t> m_colorRange;
};

/// The reference levels of an RGB picture and of its alpha component.
struct RGBAData {
    bool empty() const { return !hasColorLevels(); }
    bool hasColorLevels() const { return m_componentMinRef || m_componentMaxRef || m_alphaMinRef || m_alphaMaxRef; }
    bool operator==(const RGBAData&) const = default;

    std::optional<std::uint32_t> m_componentMinRef;
    std::optional<std::uint32_t> m_componentMaxRef;
    std::optional<std::uint32_t> m_alphaMinRef;
    std::optional<std::uint32_t> m_alphaMaxRef;
};

} // namespace Vantrel
