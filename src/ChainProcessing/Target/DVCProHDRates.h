#pragma once

#include "Model/Forward.h"

namespace Vantrel::ChainProcessing {

/// Throws `InvalidFormat` for DV-based 100 at an edit rate that its system does not have; `container` names the target
/// in the message.
void requireDVCProHDEditRate(const PictureTrackInfo& picture, const wchar_t* container);

} // namespace Vantrel::ChainProcessing
