#pragma once

#include "Model/Forward.h"

namespace Vantrel::Processors::Op1a {

/// A copy of the asset in which a first track of sound is labelled as standard stereo: left total for the channels of
/// odd physical tracks, right total for the others. The link IDs derive from the physical source, so that the files of
/// one source agree. Throws `OperationNotAllowed` if the asset has labels, or lacks its name or physical source.
AssetInfo_ptr withSyntheticMultiChannelAudio(const AssetInfo& assetInfo);

} // namespace Vantrel::Processors::Op1a
