#pragma once

#include <string>

namespace Vantrel::Processors::Wave {

/// Expands a printf pattern that holds "%%" and at most one integer conversion, such as "take_%02d.wav".
/// Throws `InvalidValue` for any other conversion and for a result of more than 1,023 characters.
std::wstring expandFileNamePattern(const std::wstring& pattern, unsigned number);

} // namespace Vantrel::Processors::Wave
