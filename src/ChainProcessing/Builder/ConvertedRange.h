#pragma once

#include "Core/TimeUtils.h"
#include "Model/Forward.h"

namespace Vantrel::ChainProcessing {

/// The part of a whole source that a job converts: all of it, or what lies within the cut (which may be null) once
/// that is aligned to edit units.
Core::TimeRange convertedRange(const AssetInfo& source, const InputMediaCut* cut);

/// Whether the range reaches before the start or past the end of some track's essence.
bool needsFill(const AssetInfo& source, const Core::TimeRange& range);

} // namespace Vantrel::ChainProcessing
