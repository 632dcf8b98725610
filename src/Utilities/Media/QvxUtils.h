#pragma once

#include "Model/PictureTrackInfo.h"

#include <cstdint>
#include <optional>

// The rules of the Qvx family, which is VC-3 (ST 2019-1).

namespace Vantrel::Utilities {

/// The bytes of one compressed frame. Throws `InvalidFormat` for a track that is not VC-3.
std::uint64_t computeFrameSizeQVX(const PictureTrackInfo& track);

/// In bits per second, rounded up to whole kilobits. Throws `InvalidFormat` for a track that is not VC-3.
std::uint64_t computeVideoBitrateQVX(const PictureTrackInfo& track);

/// Of a compression ID of ST 2019-1; none for an ID that the library does not know.
std::optional<PictureTrackInfo::PictureEssenceEncoding> encodingOfCompressionID(std::uint32_t compressionID);

/// Files in circulation carry wrong subsampling values: these set what the compression id implies, with a warning.
void updateQvxHDChromaSubSampling(PictureTrackInfo& track);
/// Only mends a 4:2:2 class that claims to have no horizontal subsampling.
void updateQvxHRChromaSubSampling(PictureTrackInfo& track);

} // namespace Vantrel::Utilities
