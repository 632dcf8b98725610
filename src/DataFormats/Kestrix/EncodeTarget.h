#pragma once

#include "Model/Forward.h"

#include <string_view>

namespace Vantrel::Processors {

/// The track that a picture encoder makes: `source`, with the coding, the raster and the line map of `target`.
PictureTrackInfo_ptr fillEncodeTarget(const PictureTrackInfo& source, const PictureTrackInfo& target,
                                      std::wstring_view targetLabel);

} // namespace Vantrel::Processors
