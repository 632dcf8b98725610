#pragma once

namespace Vantrel::Utilities {

/// The library's version, as "major.minor.patch".
const wchar_t* libraryVersion();

} // namespace Vantrel::Utilities
