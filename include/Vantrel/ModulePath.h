#pragma once

#include <Vantrel/Export.h>

#include <string>

namespace Vantrel::Utilities::GlobalUtils {

/// The folder that holds the library's file, without a trailing separator.
VANTREL_API std::wstring modulePath();

} // namespace Vantrel::Utilities::GlobalUtils
