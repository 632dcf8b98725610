#pragma once

#include <chrono>
#include <string>

namespace Vantrel::ChainProcessing {

/// "00:01:05", or "00:01:05.250000" when there is a fraction of a second.
std::wstring durationText(std::chrono::milliseconds duration);

} // namespace Vantrel::ChainProcessing
