#pragma once

#include "platform/MXF/Types/TimeCode.h"

#include <string>

namespace Vantrel::Utilities {

/// A timecode in a difference report, where the base and the drop-frame mark may be all that differs.
inline std::wstring timeCodeText(const MXF::SDK::Utils::TimeCode& timeCode)
{
    return timeCode.toString(/*markDropFrame=*/true, /*withFrameRate=*/true);
}

} // namespace Vantrel::Utilities
