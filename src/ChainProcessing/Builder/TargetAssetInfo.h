#pragma once

#include "ChainProcessing/ChainTrackOutput.h"
#include "PresetsAndOverrides/Forward.h"

#include <vector>

namespace Vantrel {
class JobDefinition;
}

namespace Vantrel::ChainProcessing {

/// Puts the tracks in the target's order: pictures, sound in the order of its channels, then the rest.
/// Throws `Assertion` when two sound tracks start with the same channel.
std::vector<ChainTrackOutput> collectTargetInputs(const ChainTrackOutputs& outputs);

/// Describes the asset to write. `source` is what the source processor delivers; `presets` may be null.
AssetInfo_ptr createTargetAssetInfo(const std::vector<EssenceTrackInfo_const_ptr>& tracks, const AssetInfo& source,
                                    const JobDefinition& job, const PresetsAndOverrides::TargetPresets* presets);

} // namespace Vantrel::ChainProcessing
