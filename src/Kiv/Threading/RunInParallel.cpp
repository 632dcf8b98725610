#include "Kiv/Threading/RunInParallel.h"

#include "Kiv/Exceptions.h"

#include <exception>
#include <mutex>
#include <thread>

namespace Kiv::Threading {

namespace {

/// Keeps the first failure of a group of threads and tells the others to stop.
class FirstFailure {
public:
    explicit FirstFailure(Flag& flag) : m_flag(flag) {}

    template <class Work>
    void guard(const Work& work)
    {
        try {
            work();
        } catch (...) {
            // Recorded before the flag is set, or the failure of a job that was merely told to stop could come first.
            std::call_once(m_recorded, [this, failure = std::current_exception()] { m_failure = failure; });
            stopOthers();
        }
    }

    void rethrowIfAny() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    void stopOthers()
    {
        try {
            m_flag.set();
        } catch (...) {
            Exceptions::warnAboutCurrentException(L"A listener of the abort flag failed: ");
        }
    }

    Flag& m_flag;
    std::once_flag m_recorded;
    std::exception_ptr m_failure;
};

} // namespace

void abortablyRunInParallel(Flag& flag, const std::vector<std::function<void()>>& jobs)
{
    FirstFailure failure(flag);
    std::vector<std::thread> threads;
    failure.guard([&] {
        for (const std::function<void()>& job : jobs)
            threads.emplace_back([&failure, &job] { failure.guard(job); });
    });
    for (std::thread& thread : threads)
        thread.join();
    failure.rethrowIfAny();
}

void runInParallel(const std::vector<std::function<void()>>& jobs)
{
    Flag flag;
    abortablyRunInParallel(flag, jobs);
}

} // namespace Kiv::Threading
