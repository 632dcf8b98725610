#pragma once

#include "PresetsAndOverrides/Parameters.h"

#include <cstddef>
#include <memory>

/// Carries presets and overrides into tracks and assets. With `log`, each change is written to the log.
/// Nothing is rolled back on failure: earlier changes stay.
namespace Vantrel::PresetsAndOverrides::Utilities {

/// False, and no change, when the track is outside the modifier's scope or of another kind.
bool applyModifier(const EssenceTrackInfo_ptr& track, std::size_t trackIndex, const TrackInfoModifier& modifier,
                   bool log);

/// Applies every modifier in turn; true when at least one matched.
bool applyTrackParameters(const EssenceTrackInfo_ptr& track, std::size_t trackIndex, const TrackParameters& parameters,
                          bool log);

/// Applies everything but the material name, then fixes the asset.
void updateAssetInfoWithSourceOverrides(AssetInfo& assetInfo, const SourceOverrides& overrides, bool log);

/// The first constraint of a kind, or null.
template <typename Constraint>
std::shared_ptr<const Constraint> findConstraint(const ContainerConstraints& constraints)
{
    for (const ContainerConstraint_ptr& constraint : constraints) {
        if (auto found = std::dynamic_pointer_cast<const Constraint>(constraint))
            return found;
    }
    return nullptr;
}

/// Null when the presets leave the sound layout free.
std::shared_ptr<const TargetAudioChannelStructure> findAudioPresets(const TargetPresets& presets);

bool hasContainerConstraintTemplate(const ContainerConstraints& constraints, ContainerTemplate containerTemplate);

} // namespace Vantrel::PresetsAndOverrides::Utilities
