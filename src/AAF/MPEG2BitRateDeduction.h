#pragma once

#include "Model/PictureTrackInfo.h"

#include <functional>

namespace Moravel14::Zuvo::Generic {
class MediaIF;
} // namespace Moravel14::Zuvo::Generic

namespace Vantrel::AAF {

/// Some writers describe the MPEG-2 pictures of an atom without their bit rate, as a CDCI descriptor does: the
/// sequence header of the first picture of the media then tells it, and with it which XDCAM variant they are.
///
/// Leaves a picture that is no MPEG-2 of high level, or whose bit rate is known, as it is, and then never calls
/// `media`; otherwise `media` gives the media of the track, and may throw. Media without a sequence header at its
/// start leaves the picture as it is.
void deduceMPEG2BitRate(PictureTrackInfo& picture, const std::function<Moravel14::Zuvo::Generic::MediaIF&()>& media);

} // namespace Vantrel::AAF
