#pragma once

#include "ChainProcessing/Strategies/PictureCapabilities.h"

namespace Vantrel::ChainProcessing {

/// The best steps from one format to another, found by a best-first search; empty when there is no way.
/// The source itself never counts as the target, so equal compressed formats give a decoder and an encoder.
PictureCapabilities::Steps findPicturePath(const PictureTrackInfo_ptr& source, const PictureTrackInfo_ptr& target,
                                           const PictureCapabilities& capabilities);

} // namespace Vantrel::ChainProcessing
