#pragma once

#include "Model/Forward.h"
#include "Op1a/Forward.h"

namespace Vantrel::Op1a::MXFUtilities {

/// Sets the track's colour model, depths and reference levels. Throws `InvalidFormat` for colour components of
/// different depths and, in a `generatedFile`, which is one of our own, for a fill component.
void fillDataFromRGBADescriptor(const Structural::RGBAEssenceDescriptor& descriptor, PictureTrackInfo& track,
                                bool generatedFile);

} // namespace Vantrel::Op1a::MXFUtilities
