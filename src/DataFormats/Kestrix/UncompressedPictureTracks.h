#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Kestrix/Node.h"

#include <vector>

namespace Vantrel::Processors {

struct KXTransformConfig {
    /// Also describes the format with its rows padded to 8, 16 and 32 bytes.
    bool m_alignedRowBytes = false;
};

/// The tracks that describe an uncompressed format which Kestrix offers for a transform of `track`: copies of `track`
/// with that layout and raster. None for a format that the library cannot describe or that would lose the alpha.
/// Throws `InvalidElement` when a node lacks a field.
std::vector<PictureTrackInfo_ptr> queryTransformMappingCaps(const codecs::IKXNode& format,
                                                            const PictureTrackInfo& track,
                                                            const KXTransformConfig& config);

} // namespace Vantrel::Processors
