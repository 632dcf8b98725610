#pragma once

#include "Model/Forward.h"
#include "Op1a/Forward.h"

namespace Vantrel::Op1a::MXFUtilities {

/// Adds the package of the tape or import that the material came from, and makes each channel of the top-level source
/// package refer to its track and timecode position there. An asset that lists no physical tracks is given them.
/// Throws `InvalidState` if the metadata has such a package already; a later failure leaves the new one half made.
void appendPhysicalSourceInformation(PartitionMetadata& metadata, AssetInfo& assetInfo);

} // namespace Vantrel::Op1a::MXFUtilities
