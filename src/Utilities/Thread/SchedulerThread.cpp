/*
 * Runs registered jobs one at a time on a thread that polls them, then runs the most overdue or
 * sleeps until the next is due, and polls again. Calls from other threads change the shared state
 * under `m_mutex` and pull `m_trigger` where the thread must look again. The mutex is free while a
 * job runs or the thread sleeps, but held while jobs are asked for their time. A job's failure is
 * stored, not thrown to the caller, and ends the loop.
 */
#include "Utilities/Thread/SchedulerThread.h"

#include "Utilities/Thread/Timeout.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace Vantrel::Utilities::Thread {
namespace {

using std::chrono::milliseconds;

/// A job that names no time can become due without pulling the trigger; it is asked again this often.
constexpr std::int64_t undatedJobIntervalMs = 5;

/// Has a lock of its own, so that a job can pull it whatever the scheduler is doing.
class ScheduledJobTrigger final : public IJobTrigger {
public:
    void trigger() override
    {
        const std::lock_guard lock(m_mutex);
        // Stays set until a wait consumes it, so a pull that comes between the poll and the wait
        // is not lost.
        m_pulled = true;
        m_condition.notify_all();
    }

    /// Returns at once if the trigger was pulled since the last wait.
    void wait(milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_condition.wait_for(lock, waitable(timeout), [this] { return m_pulled; });
        m_pulled = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_pulled = false;
};

} // namespace

class SchedulerThread::Impl {
public:
    explicit Impl(IJobTrigger* failureTrigger) : m_failureTrigger(failureTrigger) {}

    void registerJob(IScheduledJob& job)
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back({&job});
        storingFailure([&] { job.setTrigger(&m_trigger); });
        m_trigger.trigger();
    }

    void unregisterJob(IScheduledJob& job)
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Entry& e) { return e.job == &job; });
        if (entry == m_jobs.end())
            return;
        storingFailure([&] { job.setTrigger(nullptr); });
        m_jobs.erase(entry);
    }

    void unregisterAll()
    {
        // The thread holds this mutex too while it pulls the failure trigger, so once this returns
        // no such pull is under way or can follow.
        const std::lock_guard lock(m_mutex);
        // A thread left behind must not pull a trigger that its owner no longer keeps.
        m_failureTrigger = nullptr;
        for (const Entry& entry : std::exchange(m_jobs, {}))
            storingFailure([&] { entry.job->setTrigger(nullptr); });
    }

    void abort()
    {
        const std::lock_guard lock(m_mutex);
        if (std::exchange(m_aborted, true))
            return;
        if (m_jobToRun)
            storingFailure([this] { m_jobToRun->abort(); });
        m_trigger.trigger();
    }

    /// False if it had been requested before.
    bool requestJoin()
    {
        const std::lock_guard lock(m_mutex);
        if (std::exchange(m_joinRequested, true))
            return false;
        // Fixes which jobs get a last run. With times of -2, 0 and 30 ms the first two stay
        // enabled, and `run` disables each as it takes it; the third is not waited for.
        for (Entry& entry : m_jobs)
            entry.enabled = timeUntilRun(entry) <= 0;
        m_trigger.trigger();
        return true;
    }

    bool waitForEnd(milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_endedCondition.wait_for(lock, waitable(timeout), [this] { return m_ended; });
    }

    std::exception_ptr exception() const
    {
        const std::lock_guard lock(m_mutex);
        return m_exception;
    }

    void threadFunc()
    {
        std::unique_lock lock(m_mutex);
        while (!m_aborted && !m_exception) {
            const auto [due, sleepTime] = pollJobs();
            // A poll can itself fail, and then the due job it found is not run. After a join
            // request the loop ends at the first poll that finds nothing due, without sleeping.
            if (m_exception || (!due && m_joinRequested))
                break;
            if (due)
                run(*due, lock);
            else
                sleep(sleepTime, lock);
        }
        m_ended = true;
        m_endedCondition.notify_all();
        // The owner may be waiting for something else, and would otherwise see the failure only then.
        if (m_exception && m_failureTrigger)
            m_failureTrigger->trigger();
    }

private:
    struct Entry {
        IScheduledJob* job;
        bool enabled = true;
    };

    struct Poll {
        Entry* due = nullptr;
        std::int64_t sleepTime = IScheduledJob::never;
    };

    template <class Call>
    void storingFailure(const Call& call)
    {
        // Keeps an exception of a job from leaving `registerJob`, `abort` or the destructor; the
        // loop sees it in `m_exception` instead.
        try {
            call();
        } catch (...) {
            m_exception = std::current_exception();
        }
    }

    std::int64_t timeUntilRun(const Entry& entry)
    {
        std::int64_t time = IScheduledJob::never;
        storingFailure([&] { time = entry.job->timeUntilRun(); });
        return time;
    }

    Poll pollJobs()
    {
        Poll poll;
        for (Entry& entry : m_jobs) {
            if (!entry.enabled)
                continue;
            const std::int64_t time = timeUntilRun(entry);
            // `sleepTime` is the smallest time so far, and a tie keeps the earlier job: with 40,
            // -3, -10 and -10 the third is chosen.
            if (time <= 0 && time < poll.sleepTime)
                poll.due = &entry;
            // Matters only when nothing is due: a job at 12 ms next to one that names no time
            // gives a sleep of 5 ms.
            poll.sleepTime = std::min(poll.sleepTime, time == IScheduledJob::never ? undatedJobIntervalMs : time);
        }
        return poll;
    }

    void run(Entry& entry, std::unique_lock<std::mutex>& lock)
    {
        // Written before the unlock, because the entry may be moved or erased while the job runs.
        // A join request that arrives during the run can then still enable the job once more.
        entry.enabled = !m_joinRequested;
        IScheduledJob* job = m_jobToRun = entry.job;
        lock.unlock();
        try {
            job->run();
            lock.lock();
        } catch (...) {
            lock.lock();
            m_exception = std::current_exception();
        }
        m_jobToRun = nullptr;
    }

    void sleep(std::int64_t time, std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        m_trigger.wait(milliseconds(time));
        lock.lock();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_endedCondition;
    IScheduledJob* m_jobToRun = nullptr;
    std::vector<Entry> m_jobs;
    ScheduledJobTrigger m_trigger;
    bool m_aborted = false;
    bool m_joinRequested = false;
    bool m_ended = false;
    std::exception_ptr m_exception;
    IJobTrigger* m_failureTrigger; ///< Null once the owner has gone.
};

SchedulerThread::SchedulerThread(milliseconds destructionGrace, IJobTrigger* failureTrigger)
    : m_destructionGrace(destructionGrace), m_impl(std::make_shared<Impl>(failureTrigger)),
      m_thread(&Impl::threadFunc, m_impl)
{
}

SchedulerThread::~SchedulerThread()
{
    m_impl->abort();
    m_impl->unregisterAll();
    // A `std::thread` that is still joinable when destroyed ends the process, so it is joined if
    // the loop has ended and detached otherwise.
    if (m_impl->waitForEnd(m_destructionGrace))
        m_thread.join();
    else
        m_thread.detach();
}

void SchedulerThread::registerJob(IScheduledJob& job)
{
    m_impl->registerJob(job);
}

void SchedulerThread::unregisterJob(IScheduledJob& job)
{
    m_impl->unregisterJob(job);
}

void SchedulerThread::abort()
{
    m_impl->abort();
}

void SchedulerThread::join(std::int64_t milliseconds)
{
    // Waits for the end of the loop and leaves joining the thread to the destructor. A timeout is
    // not reported.
    if (m_impl->requestJoin())
        m_impl->waitForEnd(std::chrono::milliseconds(milliseconds));
}

bool SchedulerThread::failed() const
{
    return exception() != nullptr;
}

std::exception_ptr SchedulerThread::exception() const
{
    return m_impl->exception();
}

} // namespace Vantrel::Utilities::Thread
