#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"

#include <span>

namespace Vantrel {

/// What the formats can share: the largest raster, the greatest depth and chroma resolution, and the colour labels on
/// which all agree. Differing encodings give an uncompressed format. The result has no boxes, and of the fields of
/// the base classes only the edit rate.
///
/// Throws `InvalidStructure` for an empty list and for formats with and without alpha, and `NotImplemented` for two
/// different aspect ratios.
PictureTrackInfo_ptr mergePictureFormats(std::span<const PictureTrackInfo* const> formats, const Rational32& editRate);

/// The format with a pixel format in place of its encoding, as `mergePictureFormats` chooses it.
PictureTrackInfo_ptr uncompressedPictureFormat(const PictureTrackInfo& format);

} // namespace Vantrel
