#pragma once

#include "Model/Forward.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The merge of the colour levels of an edit track's clips into the track's target format, so that the target's signal
// range covers every clip: black and minimum levels go down to the lowest value met, white, maximum and range values
// up to the highest. Each difference is logged as a warning; only a different chroma siting fails, and only where
// neither clip's chroma is resampled to the target's subsampling, which gives it the siting of the scaler.

namespace Vantrel::EditList::PictureColorLevels {

/// Merges the clip's `CDCIData`, converted to the target's component depth and subsampling. `sitingClip` is the index
/// of the clip whose siting the target took, if any, which the merge sets. Throws `InvalidStructure`, naming both
/// clips, when the two sitings differ.
void adjustTargetCDCIData(std::size_t clipIndex, const PictureTrackInfo_const_ptr& clip,
                          const PictureTrackInfo_ptr& target, std::optional<std::size_t>& sitingClip);
/// Merges the clip's `RGBAData`, converted to the target's component depth.
void adjustTargetRGBAData(std::size_t clipIndex, const PictureTrackInfo_const_ptr& clip,
                          const PictureTrackInfo_ptr& target);
/// Merges one level: an absent target value takes the clip's, otherwise the smaller or the larger wins.
void validateColorDataProperty(const std::wstring& name, std::size_t clipIndex,
                               const std::optional<std::uint32_t>& clipValue, std::optional<std::uint32_t>& targetValue,
                               bool keepMinimum);

} // namespace Vantrel::EditList::PictureColorLevels
