#pragma once

namespace Machine {

/// The number of CPUs on which the calling thread may run, and so those that it starts, at least 1. A process may
/// be held to some of the machine's CPUs (by `taskset`, `numactl` or the cpuset of a container), which
/// `std::thread::hardware_concurrency` counts all the same; threads sized by it would only take turns on the few.
/// Asks the system each time, so that it follows an affinity set after start-up; call it when threads are planned,
/// not per unit of work.
unsigned usableCpuCount();

} // namespace Machine
