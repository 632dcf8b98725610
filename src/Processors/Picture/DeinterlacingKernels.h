#pragma once

#include <cstdint>

/// The pixel work of the simple deinterlacer, on 8-bit planar YUV.
namespace Vantrel::Processors::Deinterlacing {

struct Geometry {
    std::uint32_t width;  ///< Stored width.
    std::uint32_t height; ///< Lines of the whole frame, both fields.
    bool separateFields;  ///< The source holds one planar picture per field, the first field's first.
    bool chroma422;       ///< Otherwise 4:2:0.
};

/// The frame lines of the first field (the even ones) are copied; those of the second are kept or interpolated pixel
/// by pixel. With an odd height the last line, which has no partner, is copied. The target is one full-frame planar
/// picture of `height` lines. The chroma of a 4:2:0 source comes from its first field.
void deinterlace(const Geometry& geometry, const std::uint8_t* source, std::uint8_t* target);

} // namespace Vantrel::Processors::Deinterlacing
