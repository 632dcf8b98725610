#pragma once

#include "Model/Forward.h"

#include <cstdint>

namespace Vantrel::Utilities::Media {

/// The video compression ids (VCIDs) by which the codec library knows compressed picture formats.
class ZuvoVCIDUtils {
public:
    ZuvoVCIDUtils() = delete;

    /// 0 for a format without one. Throws for a raster or rate that the track's encoding does not have, and
    /// `NotImplemented` for an encoding that the numbering does not cover.
    static std::uint32_t computeVCID(const PictureTrackInfo& track);
};

} // namespace Vantrel::Utilities::Media
