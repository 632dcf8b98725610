#pragma once

#include "Model/Forward.h"
#include "Op1a/Forward.h"
#include "PresetsAndOverrides/Forward.h"
#include "platform/MXF/Metadata/Structural/Preface.h"

#include <optional>

namespace Vantrel {
class MediaParameters;
class UserProductInfoImpl;
} // namespace Vantrel

/// Changes to header metadata in memory, before it goes into a new file or back into an existing one.
namespace Vantrel::Op1a::MXFUtilities {

/// Adds the physical source if the presets ask for it, and writes the overrides' values into every descriptor of their
/// kind. Any pointer may be null. True if the metadata has changed or the physical source was asked for.
/// An override that cannot be applied in place throws `NotImplemented`; those before it have been applied.
bool editMetadata(PartitionMetadata& metadata, const AssetInfo_const_ptr& assetInfo,
                  const MediaParameters* mediaParameters,
                  const PresetsAndOverrides::SourceOverrides_const_ptr& sourceOverrides,
                  const PresetsAndOverrides::TargetPresets_const_ptr& targetPresets);

/// Changes the package's identity and every reference to it.
void updatePackageID(PartitionMetadata& metadata, Structural::GenericPackage& package,
                     const MXF::SDK::Types::UMID32& newID);

/// The identification of a new generation of the file, for the caller to append to the preface. It bears the current
/// date or, with `usePrefaceDate`, the one at which the preface was last modified.
Structural::Identification&
createIdentificationSet(PartitionMetadata& metadata, const UserProductInfoImpl& product,
                        const std::optional<MXF::SDK::Types::ProductVersion>& toolkitVersion, bool usePrefaceDate);

/// Moves the timecode of the top-level source package back by its origin, so that the first frame played has the same
/// timecode there as in the material package.
void fixSourcePackageStartTimecode(PartitionMetadata& metadata);

} // namespace Vantrel::Op1a::MXFUtilities
