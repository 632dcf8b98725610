#pragma once

#include "Kiv/Threading/Flag.h"

#include <functional>
#include <vector>

namespace Kiv::Threading {

/// Runs each job on a thread of its own, waits for all and rethrows the first failure. That failure also sets `flag`,
/// so that the jobs that listen to it can give up.
void abortablyRunInParallel(Flag& flag, const std::vector<std::function<void()>>& jobs);

/// The same for jobs that always run to their end.
void runInParallel(const std::vector<std::function<void()>>& jobs);

} // namespace Kiv::Threading
