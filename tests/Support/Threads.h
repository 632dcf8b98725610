#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace TestSupport {

/// Runs `work` on a thread of its own that may run only on the first `count` of the CPUs that the calling thread may
/// use, as may every thread that it starts; the caller's own affinity stays as it was. `work` is given, and the call
/// returns, how many CPUs the thread was held to: fewer than `count` where the caller has fewer. What `work` throws
/// is thrown again here.
unsigned runOnCpus(unsigned count, const std::function<void(unsigned cpus)>& work);

/// How many threads of this process bear the name.
unsigned threadsNamed(const std::string& name);

/// How many threads this process has.
std::size_t threadCount();

/// While it lives, the threads that this process starts with the default attributes cannot be had, as under a
/// limit of processes or of memory: their stacks would be larger than any address space.
class ThreadsRefused {
public:
    ThreadsRefused();
    ~ThreadsRefused();
    ThreadsRefused(const ThreadsRefused&) = delete;
    ThreadsRefused& operator=(const ThreadsRefused&) = delete;

private:
    std::size_t m_stackSize = 0;
};

} // namespace TestSupport
