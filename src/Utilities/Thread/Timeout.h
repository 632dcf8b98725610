#pragma once

#include <algorithm>
#include <chrono>

namespace Vantrel::Utilities::Thread {

/// The time-out, cut down to one that can be added to a clock's time. Callers pass the largest value for "for ever",
/// which in nanoseconds would overflow and end the wait at once.
constexpr std::chrono::milliseconds waitable(std::chrono::milliseconds timeout)
{
    return std::clamp<std::chrono::milliseconds>(timeout, std::chrono::milliseconds::zero(), std::chrono::years(100));
}

} // namespace Vantrel::Utilities::Thread
