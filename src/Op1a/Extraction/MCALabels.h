#pragma once

#include "Model/Forward.h"
#include "Op1a/Forward.h"

namespace Vantrel::Op1a::Extraction {

/// Adds the descriptor's multichannel-audio labels (ST 377-4) to the asset, and identifies the track's channels by
/// them. Without such labels neither changes.
void checkForMCAData(const Structural::FileDescriptor& descriptor, SoundTrackInfo& track, AssetInfo& assetInfo);

} // namespace Vantrel::Op1a::Extraction
