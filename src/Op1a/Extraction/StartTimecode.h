#pragma once

#include "Op1a/Extraction/Context.h"
#include "platform/MXF/Types/TimeCode.h"

namespace Vantrel::Op1a::Extraction {

/// That of the material package, or else of the only file package, or else midnight; counted at the asset's rate.
MXF::SDK::Utils::TimeCode getStartTimecode(const Context& context);

/// A timecode whose counter does not wrap at midnight.
MXF::SDK::Utils::TimeCode continuousTimecode(std::uint8_t roundedBase, std::int64_t frameCounter, bool dropFrame);

} // namespace Vantrel::Op1a::Extraction
