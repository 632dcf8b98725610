#pragma once

#include "platform/Pixels/Image.h"

namespace Pixels {

/// Moves samples between two images of one size whose layouts have the same working layout. No value changes.
void repack(const ImageView& source, const ImageView& target);

/// Makes every pixel opaque black.
void fillBlack(const ImageView& image);

} // namespace Pixels
