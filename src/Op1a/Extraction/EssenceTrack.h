#pragma once

#include "Op1a/Extraction/Context.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <optional>
#include <vector>

namespace Vantrel::Op1a::Extraction {

/// Describes the essence of a file package's track, and notes its start time; its identity is left to the caller.
/// Null for the data of a compound element that has no descriptor.
EssenceTrackInfo_ptr extractEssenceTrack(Context& context, const MXF::SDK::Types::UniversalLabel& dataDefinition,
                                         const Structural::SourcePackage& package, std::uint32_t trackID,
                                         std::uint32_t materialTrackID);

/// Nothing unless the data definition is that of pictures, sound or data.
std::optional<TrackInfo::TrackType> essenceTrackType(const MXF::SDK::Types::UniversalLabel& dataDefinition);

/// The picture and the sound of a compound track, as far as it has them; none for any other track.
std::vector<EssenceTrackInfo*> partsOf(EssenceTrackInfo& track);

} // namespace Vantrel::Op1a::Extraction
