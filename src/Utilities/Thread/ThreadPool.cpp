#include "Utilities/Thread/ThreadPool.h"

#include "Core/Algorithms/ConcurrentQueue.h"
#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/Thread/JobFuture.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Vantrel::Utilities::Thread {

namespace {

struct PoolJobEntry {
    std::shared_ptr<JobFuture> future;
    std::uint64_t priority = 0;
    std::uint64_t sequence = 0;

    /// "Runs later than".
    bool operator<(const PoolJobEntry& other) const
    {
        return priority != other.priority ? priority > other.priority : sequence > other.sequence;
    }
};

using JobQueue = Core::Algorithms::ConcurrentQueue<PoolJobEntry>;

/// One thread that takes jobs from the queue. Its state is guarded by the queue's lock, so that a job is at every
/// moment either in the queue or with a worker.
class PoolWorker {
public:
    explicit PoolWorker(JobQueue& queue) : m_queue(queue) {}

    ~PoolWorker()
    {
        dismiss();
        m_thread.join();
    }

    /// Needs the queue's lock.
    bool waiting() const { return !m_current || m_current->finished(); }

    /// Makes the thread end after its current job, which is returned.
    std::shared_ptr<JobFuture> dismiss()
    {
        auto current = m_queue.locked([this](std::size_t) {
            m_dismissed = true;
            return m_current;
        });
        m_queue.wakeConsumers();
        return current;
    }

private:
    void threadFunc()
    {
        while (const std::shared_ptr<JobFuture> future = takeNext()) {
            future->execute();
            m_queue.locked([this](std::size_t) { m_current.reset(); });
        }
    }

    std::shared_ptr<JobFuture> takeNext()
    {
        std::shared_ptr<JobFuture> future;
        m_queue.tryPop([&](const PoolJobEntry& entry) { future = m_current = entry.future; },
                       [this] { return m_dismissed; });
        return future;
    }

    JobQueue& m_queue;
    std::shared_ptr<JobFuture> m_current;
    bool m_dismissed = false;
    std::thread m_thread{&PoolWorker::threadFunc, this};
};

} // namespace

class ThreadPool::Impl {
public:
    Impl(std::size_t maxThreadsCount, std::size_t queueLimit) : m_queue(queueLimit), m_maxThreadsCount(maxThreadsCount)
    {
    }

    ~Impl() { abort(); }

    std::size_t maxThreadsCount() const { return m_maxThreadsCount; }

    void setMaxThreadsCount(std::size_t count)
    {
        // Joined as this goes, outside the mutex.
        std::vector<std::unique_ptr<PoolWorker>> surplus;

        const std::lock_guard lock(m_mutex);
        m_maxThreadsCount = count;
        for (; m_workers.size() > count; m_workers.pop_back()) {
            m_workers.back()->dismiss();
            surplus.push_back(std::move(m_workers.back()));
        }
        m_queue.raiseLimit(count);
    }

    void queue(const std::shared_ptr<JobFuture>& future, std::uint64_t priority)
    {
        // Before the push, so that a job is not queued if its thread cannot be created; and after it, because
        // another producer may have claimed the waiting worker meanwhile.
        growFor(1);
        if (m_queue.push({future, priority, m_nextSequence++}))
            growForQueued(*future);
        else
            future->abort();
    }

    bool tryQueue(const std::shared_ptr<JobFuture>& future, std::uint64_t priority)
    {
        if (!m_queue.tryPush({future, priority, m_nextSequence++}))
            return false;
        growForQueued(*future);
        return true;
    }

    void abort()
    {
        const std::lock_guard lock(m_mutex);
        if (std::exchange(m_aborted, true))
            return;

        // Every worker is dismissed before any job is aborted, so that none goes on to a queued job.
        std::vector<std::shared_ptr<JobFuture>> running;
        for (const auto& worker : m_workers) {
            if (auto current = worker->dismiss())
                running.push_back(std::move(current));
        }
        for (const auto& future : running)
            future->abortUnlessFinished();

        m_queue.close();
        for (PoolJobEntry entry; m_queue.tryPop(entry);)
            entry.future->abort();
    }

private:
    /// A job whose thread the system refuses is refused too: no worker takes it once it is aborted.
    void growForQueued(JobFuture& future)
    {
        try {
            growFor(0);
        } catch (...) {
            future.abort();
            throw;
        }
    }

    void growFor(std::size_t comingJobs)
    {
        const std::lock_guard lock(m_mutex);
        if (m_aborted || m_workers.size() >= m_maxThreadsCount || hasEnoughWaitingWorkers(comingJobs))
            return;
        try {
            m_workers.push_back(std::make_unique<PoolWorker>(m_queue));
        } catch (const std::system_error& refusal) {
            KIV_THROW(OSError, L"The system refused a thread of a pool of "
                                   << m_maxThreadsCount << L" ("
                                   << Kiv::Utilities::StringHelper::fromUTF8Lossy(refusal.code().message())
                                   << L"): the process is at its limit of threads, or of memory for their stacks.");
        }
    }

    bool hasEnoughWaitingWorkers(std::size_t comingJobs) const
    {
        return m_queue.locked([&](std::size_t queued) {
            const auto isWaiting = [](const auto& worker) { return worker->waiting(); };
            return std::cmp_greater_equal(std::count_if(m_workers.begin(), m_workers.end(), isWaiting),
                                          queued + comingJobs);
        });
    }

    JobQueue m_queue;
    std::atomic<std::uint64_t> m_nextSequence{0};
    std::atomic<std::size_t> m_maxThreadsCount;

    /// Guards the rest. Taken before the queue's lock, which is taken before a future's.
    std::mutex m_mutex;
    bool m_aborted = false;
    std::vector<std::unique_ptr<PoolWorker>> m_workers;
};

ThreadPool::ThreadPool(std::size_t maxThreadsCount, std::size_t queueLimit)
    : m_impl(std::make_unique<Impl>(maxThreadsCount, queueLimit))
{
}

ThreadPool::~ThreadPool() = default;

std::size_t ThreadPool::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void ThreadPool::setMaxThreadsCount(std::size_t count)
{
    m_impl->setMaxThreadsCount(count);
}

std::shared_ptr<IBackgroundJobFuture> ThreadPool::queueJob(std::shared_ptr<IBackgroundJob> job, std::uint64_t priority)
{
    auto future = std::make_shared<JobFuture>(std::move(job));
    m_impl->queue(future, priority);
    return future;
}

bool ThreadPool::tryQueueJob(std::shared_ptr<IBackgroundJob> job, std::uint64_t priority,
                             std::shared_ptr<IBackgroundJobFuture>& future)
{
    auto queued = std::make_shared<JobFuture>(std::move(job));
    if (!m_impl->tryQueue(queued, priority))
        return false;
    future = std::move(queued);
    return true;
}

void ThreadPool::abort()
{
    m_impl->abort();
}

} // namespace Vantrel::Utilities::Thread
