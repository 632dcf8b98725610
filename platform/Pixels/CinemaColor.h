#pragma once

#include "platform/Pixels/Image.h"

namespace Pixels {

/// Change three planes of floats in place between Rec. 709 R'G'B', shown with a gamma of 2.4, and the X'Y'Z' of
/// SMPTE ST 428-1 with white at 48 cd/m2.
void rec709ToCinemaXyz(const ImageView& image);
void cinemaXyzToRec709(const ImageView& image);

} // namespace Pixels
