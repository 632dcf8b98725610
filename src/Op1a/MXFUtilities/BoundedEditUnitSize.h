#pragma once

#include "Op1a/Forward.h"

#include <cstdint>

namespace Vantrel::Op1a::MXFUtilities {

/// The bytes that the index gives the largest element of a material track; 0 if it cannot tell. Where the edit units
/// differ in size that takes `deepSearch`, which walks the whole index but reads no essence.
std::uint32_t boundedEditUnitSize(const MXFContainerHelper& helper, std::uint32_t trackID, bool deepSearch);

} // namespace Vantrel::Op1a::MXFUtilities
