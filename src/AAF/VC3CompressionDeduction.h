#pragma once

#include "Model/PictureTrackInfo.h"
#include "platform/AAF/Descriptors/Descriptors.h"

#include <functional>
#include <string>

namespace Moravel14::Zuvo::Generic {
class MediaIF;
} // namespace Moravel14::Zuvo::Generic

namespace Vantrel::AAF {

/// Some writers label VC-3 privately, which names no compression ID, and record no VCID either: the header of the
/// first frame of the media then tells the compression, and with it the chroma sub-sampling.
///
/// Leaves a picture of a known encoding, or whose descriptor is no VC-3, as it is, and then never calls `media`.
/// Otherwise `media` gives the media of the track, which `path` names in messages; it may throw. Throws
/// `InvalidFormat` where the first frame gives no compression ID that is known, or there is no frame.
void deduceVC3Compression(PictureTrackInfo& picture,
                          const Moravel14::Zuvo::Generic::Descriptors::FileDescriptor& descriptor,
                          const std::function<Moravel14::Zuvo::Generic::MediaIF&()>& media, const std::wstring& path);

} // namespace Vantrel::AAF
