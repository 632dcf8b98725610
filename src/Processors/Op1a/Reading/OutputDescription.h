#pragma once

#include "Core/TimeUtils.h"
#include "Op1a/Forward.h"
#include "Processors/SourcePushProcessor.h"

#include <optional>

namespace Vantrel::Processors::Op1a {

/// What the source processor delivers of a file.
struct OutputDescription {
    /// All tracks at one edit rate, with their pre-charge; timecode and duration are those of the cut.
    AssetInfo_ptr assetInfo;
    Core::TimeRange displayRange = Core::TimeRange::wholeTimeline();
};

/// Applies the job's cut and the overrides, which may be null, and leaves the essence reader where delivery starts.
/// Throws `OperationNotAllowed` for a cut that is not supported.
OutputDescription describeOutput(const AssetInfo& source, const MediaSessionInternal& session,
                                 Vantrel::Op1a::Op1aReadingObjectsContainer& container,
                                 const PresetsAndOverrides::SourceOverrides* overrides);

/// False for long-GOP AVC whose pre-charge is longer than the settings allow.
bool isCutSupported(const AssetInfo& output);

/// Takes from the index the sizes that `forcedRules` ask for. AVC-Intra of no fixed class needs them in any case.
void detectBoundedEditUnitSizes(AssetInfo& output, Vantrel::Op1a::Op1aReadingObjectsContainer& container,
                                std::optional<BoundsDetectionRules> forcedRules);

} // namespace Vantrel::Processors::Op1a
