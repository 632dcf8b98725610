#pragma once

#include "Model/PixelFormat.h"

#include <cstdint>
#include <span>

namespace Vantrel::Processors::KXPixelFormatMapping {

/// One layout under its code in Kestrix and its two names in the library.
struct PFMapping {
    /// Each plane's share of the bytes of a line.
    std::span<const std::uint64_t> planeWeights() const;

    std::uint32_t m_code;
    ComponentOrder m_componentOrder;
    ComponentType m_componentType;
};

/// The one table in which the two vocabularies meet. Both look-ups give null for a layout that it lacks.
class PixelFormatMap {
public:
    PixelFormatMap() = delete;

    /// Logs a warning when it finds nothing.
    static const PFMapping* lookupKXPixelFormat(const IPixelFormat& pixelFormat);
    static const PFMapping* lookupCode(std::uint32_t code);
};

} // namespace Vantrel::Processors::KXPixelFormatMapping
