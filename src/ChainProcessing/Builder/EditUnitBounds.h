#pragma once

#include "ChainProcessing/Forward.h"
#include "PresetsAndOverrides/Forward.h"

#include <vector>

// A target that gives every edit unit the same size must know the largest before it starts. These functions have the
// source find it, or take it from the presets, which may be null.

namespace Vantrel {
class IMediaAsset;
}

namespace Vantrel::ChainProcessing {

/// Asks for the bounds of the data of XDCAM and XAVC containers, and of XAVC-Intra 4K pictures.
void applyBoundsDetectionLogicIfNeeded(Processors::SourcePushProcessor& source, const AssetInfo& sourceInfo,
                                       const PresetsAndOverrides::TargetPresets* presets);

/// When the presets request CBE wrapping: asks for all bounds if some track would reach the target without one.
void adjustForCBEWrapping(Processors::SourcePushProcessor& source, const AssetInfo& sourceInfo,
                          const PresetsAndOverrides::TargetPresets* presets, const IMediaAsset& targetAsset);

/// Replaces each of the target's tracks to which the presets give another bound. Nothing else is taken from them.
void applyBoundedEditUnitSizeTargetPreset(std::vector<EssenceTrackInfo_const_ptr>& tracks,
                                          const PresetsAndOverrides::TargetPresets* presets);

} // namespace Vantrel::ChainProcessing
