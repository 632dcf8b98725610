#pragma once

#include "Model/Forward.h"

#include <cstdint>

namespace Vantrel {

/// The size classes of pictures, whatever their scan and rate.
enum class Raster { SD, Lines720, Lines1080, UHDTV1, UHDTV2, Cinema2K, Cinema4K, None };

/// Throws `InvalidFormat` for an H.264 proxy whose height is that of no proxy.
Raster classifyRaster(const PictureTrackInfo& track);

/// The size of the innermost of the display, sampled and stored rectangles that the track gives.
std::uint32_t visibleWidth(const PictureTrackInfo& track);
std::uint32_t visibleHeight(const PictureTrackInfo& track);
/// `visibleHeight` in the lines of a frame.
std::uint32_t visibleFrameHeight(const PictureTrackInfo& track);

/// `size`, unless it is 0, which means "not given".
constexpr std::uint32_t givenOr(std::uint32_t size, std::uint32_t fallback)
{
    return size != 0 ? size : fallback;
}

} // namespace Vantrel
