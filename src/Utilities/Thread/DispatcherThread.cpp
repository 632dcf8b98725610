/*
 * Runs queued jobs on one thread that Impl owns. queueJob wraps the job in a JobFuture, puts it in
 * a priority queue and wakes the thread, which takes the most urgent entry and executes it with
 * the queue unlocked. One mutex guards the queue, the current job and the abort flag. Once
 * aborted, the dispatcher refuses new jobs and its thread leaves the loop.
 */
#include "Utilities/Thread/DispatcherThread.h"

#include "Kiv/Assert.h"
#include "Utilities/Thread/JobFuture.h"

#include <queue>
#include <thread>
#include <utility>

namespace Vantrel::Utilities::Thread {
namespace {

struct DispatcherJobEntry {
    std::uint64_t sequence;
    DispatcherJobPriority priority;
    std::shared_ptr<JobFuture> future;

    /// "Less urgent than".
    bool operator<(const DispatcherJobEntry& other) const
    {
        // The queue pops the greatest entry, so at equal priority the lower sequence must compare
        // as greater. High 9, Normal 5 and Normal 7 leave in that order.
        return priority != other.priority ? priority < other.priority : sequence > other.sequence;
    }
};

} // namespace

class DispatcherThread::Impl {
public:
    ~Impl()
    {
        abort();
        m_thread.join();
    }

    void queue(std::shared_ptr<JobFuture> future, DispatcherJobPriority priority)
    {
        const std::lock_guard lock(m_mutex);
        KIV_ENFORCE(!m_aborted, InvalidState, L"DispatcherThread has been already aborted. Cannot queue another job.");
        m_queue.push({m_nextSequence++, priority, std::move(future)});
        m_changed.notify_all();
    }

    void abort()
    {
        const std::lock_guard lock(m_mutex);
        if (std::exchange(m_aborted, true))
            return;
        // The current job may have finished without being cleared yet; its outcome must then stay.
        if (m_current)
            m_current->abortUnlessFinished();
        for (; !m_queue.empty(); m_queue.pop())
            m_queue.top().future->abort();
        m_changed.notify_all();
    }

    std::size_t queuedJobsCount() const
    {
        const std::lock_guard lock(m_mutex);
        return m_queue.size() + (m_current && !m_current->finished() ? 1 : 0);
    }

private:
    void threadFunc()
    {
        while (const std::shared_ptr<JobFuture> future = takeNext()) {
            future->execute();
            const std::lock_guard lock(m_mutex);
            // The local future still holds a reference and drops it after the lock is released, so
            // this reset does not run a job's destructor under the mutex.
            m_current.reset();
        }
    }

    /// Null once the dispatcher is aborted.
    std::shared_ptr<JobFuture> takeNext()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_aborted || !m_queue.empty(); });
        if (m_aborted)
            return nullptr;
        // Marked as current under the same lock as the pop, so abort finds the job in one place or
        // the other. If abort comes before execute, execute returns without running it.
        m_current = m_queue.top().future;
        m_queue.pop();
        return m_current;
    }

    mutable std::mutex m_mutex; ///< Taken before a future's.
    std::condition_variable m_changed;
    std::uint64_t m_nextSequence = 0;
    std::shared_ptr<JobFuture> m_current;
    std::priority_queue<DispatcherJobEntry> m_queue;
    bool m_aborted = false;
    // Must stay the last member: the thread starts during construction and uses the ones above.
    std::thread m_thread{&Impl::threadFunc, this};
};

DispatcherThread::DispatcherThread() : m_impl(std::make_unique<Impl>()) {}

DispatcherThread::~DispatcherThread() = default;

std::shared_ptr<IBackgroundJobFuture> DispatcherThread::queueJob(std::shared_ptr<IBackgroundJob> job,
                                                                 DispatcherJobPriority priority)
{
    auto future = std::make_shared<JobFuture>(std::move(job));
    m_impl->queue(future, priority);
    return future;
}

void DispatcherThread::abort()
{
    m_impl->abort();
}

std::size_t DispatcherThread::queuedJobsCount() const
{
    return m_impl->queuedJobsCount();
}

} // namespace Vantrel::Utilities::Thread
