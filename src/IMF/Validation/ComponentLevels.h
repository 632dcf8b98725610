#pragma once

#include "IMF/Validation/IMFApplication2Validator.h"

// The ranges of sample values that each colorimetry system and bit depth has. A wrong one throws `InvalidValue`.

namespace Vantrel::IMF {

void validateRGBAData(const RGBAData& data, IMFApplication2Validator::ColorimetrySystem system, std::uint32_t depth);
void validateCDCIData(const CDCIData& data, IMFApplication2Validator::ColorimetrySystem system, std::uint32_t depth);

} // namespace Vantrel::IMF
