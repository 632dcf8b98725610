#pragma once

#include "platform/MXF/Types/ProductVersion.h"
#include "platform/MXF/Types/UUID.h"

namespace Vantrel::Utilities {

/// The library's version, as "major.minor.patch".
const wchar_t* libraryVersion();

// How the library identifies itself in the MXF and AAF files that it writes.
inline constexpr wchar_t libraryCompanyName[] = L"The Vantrel Project";
inline constexpr wchar_t libraryProductName[] = L"Vantrel";
inline constexpr MXF::SDK::Types::UUID libraryProductUID{0x7c, 0x1e, 0x5a, 0x93, 0x2b, 0xd4, 0x4f, 0x68,
                                                         0x9a, 0x37, 0xc0, 0x8e, 0x61, 0xf2, 0x4d, 0xb5};
MXF::SDK::Types::ProductVersion libraryProductVersion();

} // namespace Vantrel::Utilities
