#include "platform/Log/Log4cplus.h"

#include "platform/Machine/LibraryModule.h"
#include "platform/Machine/SharedLibrary.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace LogModule {
namespace {

/// log4cplus 2.0 starts its pool with this many threads as it is loaded.
constexpr unsigned poolThreads = 4;

// Nothing here has a destructor: a host may log while the process exits.
std::atomic<const Operations*> g_opened{nullptr};
std::mutex& g_opening = *new std::mutex;

/// Starts the threads that log4cplus's pool will take, and throws the refusal of the first that cannot be had. The
/// kernel counts an ended thread against the limit until it has been released, some time after its join: the call
/// returns once each is gone.
void makeRoomForThePool()
{
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::vector<pid_t> ids(poolThreads, 0);
    std::vector<std::thread> threads;
    const auto releaseAll = [&] {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        released.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    };
    try {
        for (pid_t& id : ids) {
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                id = static_cast<pid_t>(::syscall(SYS_gettid));
                released.wait(lock, [&] { return done; });
            });
        }
    } catch (...) {
        releaseAll();
        throw;
    }
    releaseAll();
    for (const pid_t id : ids) {
        while (::syscall(SYS_tgkill, ::getpid(), id, 0) == 0)
            ::sched_yield();
    }
}

const Operations& openModule()
{
    const auto entry = reinterpret_cast<OpenOperations>(Machine::openLibraryModule(
        "The logging module", VANTREL_LOG_MODULE, operationsVersionName, openOperationsName));
    const Operations* operations = entry();
    g_opened.store(operations, std::memory_order_release);
    return *operations;
}

} // namespace

const Operations* opened() noexcept
{
    return g_opened.load(std::memory_order_acquire);
}

const Operations* openedWhereLoaded()
{
    if (const Operations* operations = opened())
        return operations;
    const std::lock_guard lock(g_opening);
    if (const Operations* operations = opened())
        return operations;
    return Machine::isLoaded(VANTREL_LOG4CPLUS_SONAME) ? &openModule() : nullptr;
}

const Operations& open()
{
    if (const Operations* operations = opened())
        return *operations;
    const std::lock_guard lock(g_opening);
    if (const Operations* operations = opened())
        return *operations;
    if (!Machine::isLoaded(VANTREL_LOG4CPLUS_SONAME))
        makeRoomForThePool();
    return openModule();
}

} // namespace LogModule
