#pragma once

#include "platform/MXF/Types/UMID32.h"

#include <cstddef>

namespace Vantrel::Ozm::OzmUtilities {

/// Parses the 68-character form of a mob ID; a `length` of 0 means up to the terminator.
/// Throws `InvalidFormat` for another length or a stray character, and `InvalidCast` unless it gives 32 bytes.
MXF::SDK::Types::UMID32 MobIDStringToUMID32(const wchar_t* text, std::size_t length = 0);

} // namespace Vantrel::Ozm::OzmUtilities

namespace Vantrel {

/// Throws as `MobIDStringToUMID32` does, except for a null or empty text.
void checkMobID(const wchar_t* text);

} // namespace Vantrel
