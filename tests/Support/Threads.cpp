/*
 * Pins work to chosen CPUs, counts this process's threads through /proc/self/task, and makes
 * thread starts fail for a while. A count is a snapshot that threads starting or ending meanwhile
 * can change. ThreadsRefused works through process-wide default attributes, so it also hits the
 * thread that runOnCpus starts, which then throws std::system_error.
 */
#include "tests/Support/Threads.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace TestSupport {

unsigned runOnCpus(unsigned count, const std::function<void(unsigned cpus)>& work)
{
    cpu_set_t allowed;
    if (const int error = pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed))
        throw std::system_error(error, std::generic_category(), "pthread_getaffinity_np");
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    unsigned taken = 0;
    // With CPUs 2, 3 and 5 allowed and a count of 2, this picks 2 and 3. A count of 0 leaves the
    // set empty, which pthread_setaffinity_np refuses.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }

    std::exception_ptr failure;
    // An exception that left the thread's function would end the process, so it is carried out in
    // `failure`, which is read only after the join.
    std::thread([&] {
        try {
            if (const int error = pthread_setaffinity_np(pthread_self(), sizeof chosen, &chosen))
                throw std::system_error(error, std::generic_category(), "pthread_setaffinity_np");
            work(taken);
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure)
        std::rethrow_exception(failure);
    return taken;
}

unsigned threadsNamed(const std::string& name)
{
    unsigned count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        // The kernel cuts thread names to 15 characters, so a longer name matches nothing.
        count += comm == name;
    }
    return count;
}

ThreadsRefused::ThreadsRefused()
{
    pthread_attr_t defaults;
    pthread_getattr_default_np(&defaults);
    pthread_attr_getstacksize(&defaults, &m_stackSize);
    pthread_attr_setstacksize(&defaults, std::size_t{1} << 47);
    pthread_setattr_default_np(&defaults);
    pthread_attr_destroy(&defaults);
}

ThreadsRefused::~ThreadsRefused()
{
    pthread_attr_t defaults;
    pthread_getattr_default_np(&defaults);
    // The attributes are read afresh, so only the stack size goes back to its earlier value.
    pthread_attr_setstacksize(&defaults, m_stackSize);
    pthread_setattr_default_np(&defaults);
    pthread_attr_destroy(&defaults);
}

std::size_t threadCount()
{
#ifdef __SANITIZE_THREAD__
    // The thread sanitizer starts a thread of its own beside the first that the process starts, and keeps it: one
    // started first lets a count taken before the process's first thread compare with one taken after it.
    static std::once_flag sanitizerThreadStarted;
    try {
        std::call_once(sanitizerThreadStarted, [] { std::thread([] {}).join(); });
    } catch (const std::system_error&) {
        // Threads refused now: the next count tries again.
    }
#endif
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

} // namespace TestSupport
