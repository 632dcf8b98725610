/*
 * Tests the dispatcher, the thread pool and the scheduler with jobs whose progress the test
 * controls. Gates replace sleeps: a job opens one when it is asked for its due time or starts, and
 * may block on another until the test or an abort releases it. A blocker typically occupies the
 * sole worker while further jobs are queued, which makes their order of execution predictable.
 * Futures then show how the jobs ended, and wrong behaviour often appears as a test that hangs.
 */
#include "Utilities/Thread/DispatcherThread.h"
#include "Utilities/Thread/SchedulerThread.h"
#include "Utilities/Thread/ThreadPool.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Threads.h"

#include <Vantrel/Exceptions.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <vector>

namespace {

using namespace Vantrel::Utilities::Thread;
using State = BackgroundJobState;
using Future = std::shared_ptr<IBackgroundJobFuture>;

// A negative timeout makes a future wait without limit, while 0 just looks at the present state.
constexpr std::int64_t noLimit = -1;
constexpr std::int64_t longestTime = IScheduledJob::never;

/// Opens once; any number of threads may wait for it.
class Gate {
public:
    void open()
    {
        // Notifying under the lock means a waiter cannot return, and perhaps destroy the gate,
        // while the condition variable is still in use.
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate lets a thread that comes after the opening pass at once, and it absorbs
        // spurious wake-ups.
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

/// Runs a function. As a scheduled job it is due when `dueIn` says so, and not again after its run.
struct Job : IScheduledJob {
    explicit Job(std::function<void()> function = [] {}) : work(std::move(function)) {}

    void run() override
    {
        // The due time is withdrawn before the work begins, so a new value set by a test during
        // the work is not overwritten. The run is counted before the gate opens, so whoever has
        // waited for the start sees the count.
        if (!repeats)
            dueIn = never;
        ++runs;
        started.open();
        work();
    }
    void abort() override
    {
        ++aborts;
        // Ends a job made by blockingJob. Work that waits for something else carries on, and for
        // it the abort is merely counted.
        released.open();
    }
    void setTrigger(IJobTrigger* newTrigger) override { trigger = newTrigger; }
    std::int64_t timeUntilRun() override
    {
        // The answer is read before the gate opens. A test that waits for the gate and then
        // changes the due time therefore knows that the scheduler was given the old value.
        const std::int64_t time = dueIn;
        asked.open();
        return time;
    }

    std::function<void()> work;
    bool repeats = false;
    std::atomic<std::int64_t> dueIn{0};
    std::atomic<int> runs{0};
    std::atomic<int> aborts{0};
    std::atomic<IJobTrigger*> trigger{nullptr};
    Gate asked;
    Gate started;
    Gate released;
};

/// Runs until it is released or aborted.
std::shared_ptr<Job> blockingJob()
{
    auto job = std::make_shared<Job>();
    // The function is stored in the job itself, so capturing the shared pointer would make a cycle
    // and the job would never be freed.
    job->work = [self = job.get()] { self->released.wait(); };
    return job;
}

std::shared_ptr<Job> appending(std::string& order, char name)
{
    // The string is captured by reference and appended to without a lock. It must outlive the job,
    // and the jobs that share it must run one at a time.
    return std::make_shared<Job>([&order, name] { order += name; });
}

TEST(JobFuture, FollowsTheJobThroughFailureAndAbort)
{
    DispatcherThread dispatcher;
    const Future failing =
        dispatcher.queueJob(std::make_shared<Job>([] { throw std::range_error(""); }), DispatcherJobPriority::Normal);
    EXPECT_TRUE(failing->wait(longestTime));
    EXPECT_STREQ(to_string(failing->state()), L"FAILED");
    // An abort after the failure changes the state but keeps the stored exception.
    failing->abort();
    EXPECT_EQ(failing->state(), State::ABORTED);
    EXPECT_THROW(std::rethrow_exception(failing->error()), std::range_error);

    Gate mayReturn;
    const auto job = std::make_shared<Job>([&] { mayReturn.wait(); });
    const Future running = dispatcher.queueJob(job, DispatcherJobPriority::Normal);
    job->started.wait();
    // The abort reaches the job at once, but its work waits for another gate and goes on. The
    // future is therefore unfinished until the work returns, and then ends as aborted although the
    // run itself succeeded.
    running->abort();
    EXPECT_EQ(job->aborts, 1);
    EXPECT_FALSE(running->wait(0));
    mayReturn.open();
    running->wait(noLimit);
    EXPECT_EQ(running->state(), State::ABORTED);
    EXPECT_STREQ(to_string(State{-1}), L"");
}

TEST(DispatcherThread, RunsTheMostUrgentFirstAndSkipsAbortedJobs)
{
    DispatcherThread dispatcher;
    const auto blocker = blockingJob();
    dispatcher.queueJob(blocker, DispatcherJobPriority::Normal);
    blocker->started.wait();

    std::string order;
    const Future last = dispatcher.queueJob(appending(order, 'e'), DispatcherJobPriority::Low);
    for (const char name : {'b', 'c', 'd'})
        dispatcher.queueJob(appending(order, name), DispatcherJobPriority::Normal);
    dispatcher.queueJob(appending(order, 'a'), DispatcherJobPriority::High);
    dispatcher.queueJob(appending(order, 'x'), DispatcherJobPriority::High)->abort();
    // The count takes in the running blocker and the aborted job: 1 + 1 + 3 + 1 + 1 = 7.
    EXPECT_EQ(dispatcher.queuedJobsCount(), 7u);

    blocker->released.open();
    // The job of low priority was queued first but is taken last, so waiting for it covers the
    // others too.
    last->wait(noLimit);
    EXPECT_EQ(order, "abcde");
    EXPECT_EQ(dispatcher.queuedJobsCount(), 0u);

    dispatcher.abort();
    EXPECT_EQ(last->state(), State::SUCCEEDED);
    EXPECT_THROW_MESSAGE(dispatcher.queueJob(blocker, DispatcherJobPriority::Normal), Vantrel::Exceptions::InvalidState,
                         L"DispatcherThread has been already aborted. Cannot queue another job.");
}

// Expects an executor with a single worker, so that the second job is still queued when the
// executor is destroyed. The futures outlive the executor and must still give the final state.
template <class Executor, class Priority>
void expectDestructionAbortsAll(std::unique_ptr<Executor> executor, Priority priority)
{
    const auto running = blockingJob();
    const auto queued = blockingJob();
    const Future futures[] = {executor->queueJob(running, priority), executor->queueJob(queued, priority)};
    running->started.wait();
    executor.reset();
    EXPECT_EQ(running->aborts, 1);
    // A queued job is dropped without being called at all. Its future alone records the abort.
    EXPECT_EQ(queued->runs + queued->aborts, 0);
    for (const Future& future : futures)
        EXPECT_EQ(future->state(), State::ABORTED);
}

TEST(Executors, DestructionAbortsTheRunningAndTheQueuedJobs)
{
    expectDestructionAbortsAll(std::make_unique<DispatcherThread>(), DispatcherJobPriority::Normal);
    expectDestructionAbortsAll(std::make_unique<ThreadPool>(1, POOL_QUEUE_UNLIMITED), 0);
}

TEST(ThreadPool, RunsTheSmallestPriorityFirstAndSkipsAbortedJobs)
{
    ThreadPool pool(1, POOL_QUEUE_UNLIMITED);
    const auto blocker = blockingJob();
    pool.queueJob(blocker, 0);
    blocker->started.wait();

    std::string order;
    // Smaller numbers run first and equal ones in the order of queuing: a has 1, b to e share 3,
    // and f has 5 although it came first.
    const Future last = pool.queueJob(appending(order, 'f'), 5);
    pool.queueJob(appending(order, 'a'), 1);
    pool.queueJob(appending(order, 'x'), 2)->abort();
    for (const char name : {'b', 'c', 'd', 'e'})
        pool.queueJob(appending(order, name), 3);

    blocker->released.open();
    last->wait(noLimit);
    EXPECT_EQ(order, "abcdef");
}

TEST(ThreadPool, GivesJobsThatWaitForEachOtherAWorkerEach)
{
    for (int round = 0; round < 100; ++round) {
        // No job gets past the latch until all four are running, so a pool that started fewer than
        // four workers would hang here. It is declared before the pool because the jobs refer to
        // it.
        std::latch allRunning(4);
        ThreadPool pool(4, POOL_QUEUE_UNLIMITED);
        std::vector<Future> futures;
        for (int i = 0; i < 4; ++i)
            futures.push_back(pool.queueJob(std::make_shared<Job>([&] { allRunning.arrive_and_wait(); }), 0));
        for (const Future& future : futures)
            future->wait(noLimit);
    }
}

TEST(ThreadPool, KeepsToOneWorkerForOneJobAtATime)
{
    ThreadPool pool(8, POOL_QUEUE_UNLIMITED);
    std::set<std::thread::id> threads;
    // Waiting for each job before queuing the next leaves the first worker idle in time, so the
    // pool has no reason to start another. It also makes the unlocked set usable.
    for (int i = 0; i < 200; ++i)
        pool.queueJob(std::make_shared<Job>([&] { threads.insert(std::this_thread::get_id()); }), 0)->wait(noLimit);
    EXPECT_EQ(threads.size(), 1u);
}

TEST(ThreadPool, NoJobEscapesAnAbortThatMeetsItsStart)
{
    for (int round = 0; round < 200; ++round) {
        ThreadPool pool(2, POOL_QUEUE_UNLIMITED);
        const Future futures[] = {pool.queueJob(blockingJob(), 0), pool.queueJob(blockingJob(), 0)};
        // Depending on timing, the abort meets a job that is queued, just starting or already
        // running. These jobs end by being aborted, so one that was missed would make the wait
        // below hang.
        pool.abort();
        for (const Future& future : futures) {
            future->wait(noLimit);
            EXPECT_EQ(future->state(), State::ABORTED);
        }
    }
}

TEST(ThreadPool, AJobForWhichTheSystemRefusesAThreadIsRefusedSayingSo)
{
    // The system's refusal reached the host as a foreign exception, named by its type.
    ThreadPool pool(2, POOL_QUEUE_UNLIMITED);
    // Declared after the pool, so the refusal applies to the thread needed for the job and not to
    // the construction of the pool.
    const TestSupport::ThreadsRefused refused;
    EXPECT_THROW_MESSAGE(pool.queueJob(blockingJob(), 0), Vantrel::Exceptions::OSError,
                         L"The system refused a thread of a pool of 2");
}

TEST(ThreadPool, RefusesJobsWhenFullOrAborted)
{
    // With no workers, nothing leaves the queue, and its one place is taken by the first job.
    ThreadPool pool(0, 1);
    Future queued;
    Future refused;
    EXPECT_TRUE(pool.tryQueueJob(blockingJob(), 0, queued));
    EXPECT_FALSE(pool.tryQueueJob(blockingJob(), 0, refused));

    // The call may be waiting for room when the abort comes, or may start after it. In both cases
    // it returns a future that is already aborted.
    auto waitingForRoom = std::async(std::launch::async, [&] { return pool.queueJob(blockingJob(), 0); });
    pool.abort();
    EXPECT_EQ(waitingForRoom.get()->state(), State::ABORTED);
    EXPECT_EQ(queued->state(), State::ABORTED);
    EXPECT_FALSE(pool.tryQueueJob(blockingJob(), 0, refused));
    EXPECT_EQ(refused, nullptr);
}

TEST(ThreadPool, ShrinkingEndsIdleWorkersAndLetsBusyOnesFinish)
{
    ThreadPool pool(3, POOL_QUEUE_UNLIMITED);
    const std::shared_ptr<Job> jobs[] = {blockingJob(), blockingJob(), blockingJob()};
    std::vector<Future> futures;
    for (const auto& job : jobs) {
        futures.push_back(pool.queueJob(job, 0));
        job->started.wait();
    }
    jobs[2]->released.open();
    futures[2]->wait(noLimit);
    // Jobs 0 and 1 are still blocked here, so this call can return only if it ends the idle worker
    // without waiting for a busy one.
    pool.setMaxThreadsCount(2);

    const std::jthread releaser([&] { jobs[1]->released.open(); });
    // Both remaining workers are busy, so the call waits until one finishes. Job 1 has succeeded
    // by its return without a wait on the future, and job 0 runs on.
    pool.setMaxThreadsCount(1);
    EXPECT_EQ(futures[1]->state(), State::SUCCEEDED);
    EXPECT_EQ(futures[0]->state(), State::RUNNING);
}

TEST(SchedulerThread, NoticesAJobThatBecomesDueWithOrWithoutTheTrigger)
{
    Job triggering;
    Job silent;
    // Nearly the longest time, so the scheduler would not look again by itself within the test and
    // the trigger has to wake it.
    triggering.dueIn = longestTime - 1;
    silent.dueIn = IScheduledJob::never;
    SchedulerThread scheduler;

    scheduler.registerJob(triggering);
    triggering.asked.wait();
    triggering.dueIn = 0;
    triggering.trigger.load()->trigger();
    triggering.started.wait();
    scheduler.unregisterJob(triggering);
    EXPECT_EQ(triggering.trigger, nullptr);

    scheduler.registerJob(silent);
    silent.asked.wait();
    // No trigger is given here. The scheduler must ask again on its own, even after an answer of
    // never.
    silent.dueIn = 0;
    silent.started.wait();
}

TEST(SchedulerThread, RunsTheMostOverdueFirstAndStopsAtAFailure)
{
    std::string order;
    const auto blocker = blockingJob();
    const auto second = appending(order, 'b');
    const auto third = appending(order, 'c');
    const auto first = appending(order, 'a');
    const auto afterFailure = appending(order, 'x');
    Job failing([] { throw std::range_error(""); });
    first->dueIn = -5;

    SchedulerThread scheduler;
    scheduler.registerJob(*blocker);
    blocker->started.wait();
    // The job at -5 is the most overdue and runs first. The others are due at 0 and run in the
    // order of registration, so the failure comes after c and before x, which never runs.
    for (Job* job : {second.get(), third.get(), first.get(), &failing, afterFailure.get()})
        scheduler.registerJob(*job);
    blocker->released.open();
    scheduler.join(longestTime);

    EXPECT_EQ(order, "abc");
    ASSERT_TRUE(scheduler.failed());
    EXPECT_THROW(std::rethrow_exception(scheduler.exception()), std::range_error);
}

TEST(SchedulerThread, JoinRunsDueJobsOnceMoreAndOthersNever)
{
    const auto blocker = blockingJob();
    Job due;
    Job later;
    due.repeats = true;
    later.dueIn = 1;
    {
        SchedulerThread scheduler;
        scheduler.registerJob(*blocker);
        blocker->started.wait();
        scheduler.registerJob(due);
        scheduler.registerJob(later);
        const std::jthread releaser([&] {
            // This job answers 1 when asked and becomes due only afterwards, before the blocker
            // ends. It must still not run, while the repeating job, due all along, runs exactly
            // once.
            later.asked.wait();
            later.dueIn = 0;
            blocker->released.open();
        });
        scheduler.join(longestTime);
    }
    EXPECT_EQ(due.runs, 1);
    EXPECT_EQ(later.runs, 0);
    EXPECT_EQ(due.trigger, nullptr);
}

TEST(SchedulerThread, LeavesAStuckJobBehindSafely)
{
    Gate mayReturn;
    Gate threadEnded;
    Job stuck([&] {
        // Destroyed when the scheduler's thread exits, which opens the gate. The deleter opens it
        // instead of deleting it, since the gate lives on the test's stack.
        thread_local const std::shared_ptr<Gate> atThreadExit(&threadEnded, [](Gate* gate) { gate->open(); });
        mayReturn.wait();
    });
    {
        // The abort does not end this job, so the destructor gives up after the 1 ms allowed here
        // and leaves the thread running.
        SchedulerThread scheduler(std::chrono::milliseconds(1));
        scheduler.registerJob(stuck);
        stuck.started.wait();
    }
    EXPECT_EQ(stuck.aborts, 1);
    mayReturn.open();
    // The thread left behind still uses the job and the gates, so the test must not return before
    // it has ended.
    threadEnded.wait();
}

} // namespace
