#pragma once

#include "Labels/LabelGrammar.h"

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

/// The fixed target track for the requested raster or, unless `exactRasterOnly`, for the first of its neighbouring
/// standard rasters that the label's family has. Throws `InvalidFormat` when it has none; never null.
PictureTrackInfo_ptr computePictureTrackInfoFromTokens(const RasterTemplate& requested,
                                                       const EncodingLabelTokens& tokens, bool exactRasterOnly);

/// Throws `InvalidFormat` unless the target has the standard and the rate that the label's extension asks for.
void validateExtendedLabelIsSupported(const PictureTrackInfo& target, const RasterTemplate& raster,
                                      const EncodingLabelTokens& tokens);

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
