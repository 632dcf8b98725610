/*
 * Tests a worker that repeats an iteration on its own thread, and the listener through which it
 * reports to a waiting thread. The holder is taken through run, pause, abort, terminate and reset;
 * a finished holder has to be reset before it can run again. Its listener hears of a normal or
 * aborted end as one exit, of a failure as an error, and of a termination not at all. Later tests
 * cover the listener's quiet periods, in which reports are held back but still count as signs of
 * life.
 */
#include "Kiv/Assert.h"
#include "Utilities/Thread/MultiThreadEventListener.h"
#include "Utilities/Thread/ThreadIteratedHolder.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/Threads.h"

#include <unistd.h>

#include <future>
#include <stdexcept>

namespace {

using namespace Vantrel::Utilities::Thread;
using namespace std::chrono_literals;
using TestSupport::LogCapture;

// Passes each step of the holder to a function given by the test. An iteration that returns true
// is followed by another, and one that returns false ends the run successfully.
class Worker final : public ThreadIteratedHolder {
public:
    Worker(IEventListener& listener, std::function<bool()> iteration)
        : ThreadIteratedHolder(listener, L"worker"), m_iteration(std::move(iteration))
    {
    }
    // The cleanup belongs in this destructor: the thread calls the overrides and the function
    // below, which would already be gone by the time the base class is destroyed.
    ~Worker() override { cleanUp(); }

    std::atomic<int> loopsFinished{0};

private:
    bool processIteration() override { return m_iteration(); }
    void handleProcessingFinished() override { ++loopsFinished; }
    std::wstring getUnknownExceptionMsg() const override { return L"something unknown"; }

    std::function<bool()> m_iteration;
};

struct CountingListener : MultiThreadEventListener {
    std::atomic<int> exits{0};
    std::function<void()> duringExit = [] {};

    void onExit() override
    {
        // The hook and the count come before the base call that wakes the waiter, so a waiter
        // woken by the exit finds it counted.
        duringExit();
        ++exits;
        MultiThreadEventListener::onExit();
    }

    void waitFor(const std::function<bool()>& condition)
    {
        const auto nothing = [] {};
        // The longest possible timeout means that a report which never comes shows as a hanging
        // test, not as a false result.
        waitUntilFinished(condition, nothing, nothing, std::chrono::milliseconds::max());
    }
};

TEST(ThreadHolder, RunsPausesResumesAbortsAndRunsAgain)
{
    CountingListener listener;
    std::atomic<int> iterations{0};
    Worker worker(listener, [&] { return ++iterations > 0; });
    // An abort before the first run has nothing to stop and must not be remembered for the run
    // that follows.
    worker.abort();
    EXPECT_FALSE(worker.aborted());

    for (int cycle = 1; cycle <= 20; ++cycle) {
        worker.run();
        EXPECT_FALSE(worker.aborted());
        worker.pause();
        worker.waitForPause();
        const int iterationsAtPause = iterations;
        // A reset of a paused worker does nothing: the state stays paused and no iteration slips
        // in.
        worker.reset();
        EXPECT_EQ(worker.getState(), ThreadHolder::TS_PAUSED);
        EXPECT_EQ(iterations, iterationsAtPause);

        worker.run();
        listener.waitFor([&] { return iterations > iterationsAtPause; });
        worker.pause();
        worker.waitForPause();
        worker.abort();
        // A pause after an abort is ignored, as it could otherwise keep the worker from ending.
        worker.pause();
        EXPECT_FALSE(worker.pausingOrPaused());
        listener.waitFor([&] { return worker.finished(); });
        // Without a reset, a finished holder does not start again. The state still tells how the
        // last run ended.
        worker.run();
        EXPECT_EQ(worker.getState(), ThreadHolder::TS_FINISHED_ABORT);

        worker.reset();
        EXPECT_EQ(worker.getState(), ThreadHolder::TS_READY_TO_START);
        // The abort flag survives the reset and is cleared by the next run, as the check after run
        // at the top of the loop shows.
        EXPECT_TRUE(worker.aborted());
        EXPECT_EQ(listener.exits, cycle);
        EXPECT_EQ(worker.loopsFinished, cycle);
    }
    EXPECT_FALSE(listener.errorOccured());
}

TEST(ThreadHolder, KeepsAndLogsWhatTheWorkThrew)
{
    const std::pair<std::function<bool()>, std::wstring> cases[] = {
        {[]() -> bool { throw MXF::SDK::Exceptions::NotFound(L"no key"); }, L"no key"},
        {[]() -> bool { throw std::runtime_error("standard"); }, L"standard"},
        {[]() -> bool { throw 7; }, L"something unknown"},
        {[]() -> bool { KIV_THROW(IOError, L"disk full"); }, L"disk full"},
    };
    // Declared outside the loop so that the exception is seen to outlive the holder that caught
    // it.
    std::exception_ptr lastError;
    for (const auto& [work, message] : cases) {
        const LogCapture log;
        CountingListener listener;
        Worker worker(listener, work);
        worker.run();
        listener.waitFor([&] { return listener.errorOccured(); });
        EXPECT_EQ(worker.getState(), ThreadHolder::TS_FINISHED_FAIL);
        worker.reset();
        EXPECT_TRUE(log.contains(LogCapture::Level::Warn, message)) << message;
        // A failure reaches the listener as an error and not as an exit.
        EXPECT_EQ(listener.exits, 0);
        lastError = worker.getError();
    }
    EXPECT_THROW_MESSAGE(std::rethrow_exception(lastError), Vantrel::Exceptions::IOError, L"disk full");
}

TEST(ThreadHolder, AThreadThatTheSystemRefusesFailsTheRunSayingSo)
{
    CountingListener listener;
    Worker worker(listener, [] { return false; });
    {
        // The refusal ends with this block, so the second run gets its thread.
        const TestSupport::ThreadsRefused refused;
        EXPECT_THROW_MESSAGE(worker.run(), Vantrel::Exceptions::OSError, L"The system refused a thread for worker");
    }
    // Once threads are to be had again, the holder runs as one that never tried.
    worker.run();
    listener.waitFor([&] { return worker.loopsFinished > 0; });
}

TEST(ThreadHolder, ResetLetsTheListenerQueryTheHolder)
{
    CountingListener listener;
    Worker worker(listener, [] { return false; });
    // The hook runs on the worker's thread while the test may be inside reset. A holder that kept
    // its state locked during the join would deadlock, and one that changed the state too soon
    // would fail the comparison.
    listener.duringExit = [&] {
        // Many queries, so that some meet the join.
        for (int i = 0; i < 1000; ++i)
            EXPECT_EQ(worker.getState(), ThreadHolder::TS_FINISHED_SUCCESS);
    };
    for (int cycle = 0; cycle < 50; ++cycle) {
        worker.run();
        // Returns as well when the worker ends without ever having paused.
        worker.waitForPause();
        worker.reset();
    }
    EXPECT_EQ(listener.exits, 50);
}

TEST(ThreadHolder, AnAbortThatOvertakesTheStartStillEndsInOneExit)
{
    CountingListener listener;
    Worker worker(listener, [] { return true; });
    for (int cycle = 1; cycle <= 50; ++cycle) {
        const std::jthread starter([&] { worker.run(); });
        // An abort that comes before run has no effect, so it is repeated until one takes hold.
        // Some of them then fall between the start and the first iteration.
        while (!worker.finished())
            worker.abort();
        // The reset is repeated until the state shows that it took effect, and only then are the
        // exits compared.
        while (worker.getState() != ThreadHolder::TS_READY_TO_START)
            worker.reset();
        ASSERT_EQ(listener.exits, cycle);
    }
}

TEST(ThreadHolder, TerminateEndsABlockedOrPausedWorkerWithoutAReport)
{
    CountingListener listener;
    std::promise<void> entered;
    Worker blocked(listener, [&] {
        entered.set_value();
        // Blocks until a signal arrives, so an abort, which waits for the iteration to return,
        // could not end this worker.
        return ::pause() != 0;
    });
    blocked.run();
    // Makes sure that the worker is inside its iteration, so that the termination does not come
    // before the start.
    entered.get_future().wait();

    Worker paused(listener, [] { return true; });
    paused.run();
    paused.pause();
    paused.waitForPause();

    for (Worker* worker : {&blocked, &paused}) {
        worker->terminate();
        EXPECT_EQ(worker->getState(), ThreadHolder::TS_FINISHED_TERMINATE);
        worker->reset();
    }
    EXPECT_EQ(listener.exits, 0);
    EXPECT_FALSE(listener.errorOccured());
}

TEST(MultiThreadEventListener, ReportsEveryTimeOutOfAHangAndOneWakeUp)
{
    MultiThreadEventListener listener;
    int hangs = 0;
    int wakeUps = 0;
    std::jthread reporter;
    listener.waitUntilFinished([&] { return wakeUps > 0; },
                               [&] {
                                   // The comparison with exactly 3 starts a single reporter, even
                                   // if more timeouts pass before its report arrives. For the same
                                   // reason the count is checked as at least 3.
                                   if (++hangs == 3)
                                       reporter = std::jthread([&] { listener.onProcessing(); });
                               },
                               [&] { ++wakeUps; }, 1ms);
    EXPECT_GE(hangs, 3);
    EXPECT_EQ(wakeUps, 1);
}

} // namespace

namespace {

using Clock = MultiThreadEventListener::Clock;

/// Counts the calls of the waiter's event handler, which ends the wait once `done` says so.
struct QuietWaiter {
    // Declared first here, and before the threads in the tests below, so that those threads are
    // joined before the listener goes.
    MultiThreadEventListener listener;
    int events = 0;
    int hangs = 0;

    void wait(
        const std::function<bool()>& done, std::chrono::milliseconds timeout,
        const std::function<void()>& onHang = [] {})
    {
        listener.waitUntilFinished(
            [&] {
                // The handler is also called once before any report, so the first event is the
                // waiter's own look. The tests use it to start their worker from inside the wait.
                ++events;
                return done();
            },
            [&] {
                ++hangs;
                onHang();
            },
            [] {}, timeout);
    }
};

bool neverWakes() noexcept
{
    return false;
}

bool alwaysWakes() noexcept
{
    return true;
}

TEST(MultiThreadEventListener, QuietReportsWakeTheWaiterOnlyWhenItAsks)
{
    for (const auto wakeAnyway : {static_cast<MultiThreadEventListener::WakeTest>(nullptr), &neverWakes}) {
        QuietWaiter waiter;
        // With no test, or with one that answers false, the hundred reports are held back. The
        // exit still wakes the waiter.
        waiter.listener.quietUntil(Clock::now() + 1h, wakeAnyway);
        std::atomic<bool> exited = false;
        std::jthread worker;
        waiter.wait(
            [&] {
                if (waiter.events == 1) {
                    worker = std::jthread([&] {
                        for (int report = 0; report < 100; ++report)
                            waiter.listener.onProcessing();
                        // Set before the exit is reported, so the look which that report causes
                        // ends the wait.
                        exited = true;
                        waiter.listener.onExit();
                    });
                    return false;
                }
                return exited.load();
            },
            1h);
        EXPECT_EQ(waiter.events, 2) << "only the first look and the exit";
    }

    // Reports wake it when the test says so, or once the quiet has ended.
    for (const bool endQuiet : {false, true}) {
        QuietWaiter waiter;
        waiter.listener.quietUntil(Clock::now() + 1h, endQuiet ? &neverWakes : &alwaysWakes);
        // A second call replaces the first. The earliest possible time ends the quiet at once,
        // although the test given before would have refused to wake.
        if (endQuiet)
            waiter.listener.quietUntil(Clock::time_point::min());
        std::jthread worker;
        waiter.wait(
            [&] {
                if (waiter.events == 1)
                    worker = std::jthread([&] { waiter.listener.onProcessing(); });
                // Stopping at a hang as well keeps a lost report from blocking the test. It fails
                // after 10 seconds instead.
                return waiter.events > 1 || waiter.hangs > 0;
            },
            10s);
        EXPECT_EQ(waiter.hangs, 0);
    }
}

TEST(MultiThreadEventListener, AReportHeldBackWakesTheWaiterAsTheQuietEnds)
{
    // The work reports during the quiet and then waits, as a chain does for a host that pushes a few units and waits
    // to hear of them: the waiter must hear of that report once the quiet ends, not at the hang timeout. A waiter that
    // has something to handle once the quiet ends, with no report to come, asks to be woken then.
    struct Case {
        std::chrono::milliseconds quiet;
        bool reports;
        bool wakeAsItEnds;
    };
    // In turn: a quiet that is over as soon as it begins, a report held for up to 50 ms, and no
    // report but a request to be woken at the end. In each case a second look has to come well
    // before the 10 second timeout.
    for (const Case& test : {Case{0ms, true, false}, Case{50ms, true, false}, Case{50ms, false, true}}) {
        SCOPED_TRACE(testing::Message() << test.quiet.count() << " ms, reports " << test.reports);
        QuietWaiter waiter;
        std::jthread worker;
        waiter.wait(
            [&] {
                if (waiter.events == 1) {
                    waiter.listener.quietUntil(Clock::now() + test.quiet, nullptr, test.wakeAsItEnds);
                    if (test.reports)
                        worker = std::jthread([&] { waiter.listener.onProcessing(); });
                }
                return waiter.events > 1 || waiter.hangs > 0;
            },
            10s);
        EXPECT_EQ(waiter.hangs, 0);
        EXPECT_EQ(waiter.events, 2);
    }
    // A quiet that ends only after the hang timeout still lets the silence count.
    QuietWaiter waiter;
    std::jthread worker;
    waiter.wait(
        [&] {
            if (waiter.events == 1) {
                waiter.listener.quietUntil(Clock::now() + 1h);
                worker = std::jthread([&] { waiter.listener.onProcessing(); });
            }
            return waiter.hangs > 0;
        },
        100ms);
    // The two looks are the first one and the one that follows the hang at 100 ms.
    EXPECT_EQ(waiter.events, 2) << "the held report woke the waiter before the quiet ended";
}

TEST(MultiThreadEventListener, AHangIsSilenceSinceTheLastQuietReport)
{
    constexpr auto timeout = 100ms;
    QuietWaiter waiter;
    waiter.listener.quietUntil(Clock::now() + 1h);
    // Before the first report the silence runs from the start of the wait, which comes after this: a busy machine can
    // keep the worker from its first report for longer than the timeout, and the hang is then as right.
    std::atomic<Clock::rep> lastReport = Clock::now().time_since_epoch().count();
    const std::jthread worker([&] {
        for (int report = 0; report < 3; ++report) {
            std::this_thread::sleep_for(timeout * 2 / 3);
            // Noted just before the report, so the silence measured from here is at least as long
            // as the one the listener sees.
            lastReport = Clock::now().time_since_epoch().count();
            waiter.listener.onProcessing();
        }
    });
    std::vector<Clock::duration> silences;
    // Reports come about 66 ms apart, less than the timeout, so on an idle machine the hang falls
    // some 100 ms after the third, at roughly 300 ms. A listener that ignored held reports would
    // call a hang at 100 ms, with a silence of about 34 ms.
    waiter.wait([&] { return waiter.hangs > 0; }, timeout,
                [&] { silences.push_back(Clock::now() - Clock::time_point(Clock::duration(lastReport.load()))); });
    ASSERT_EQ(silences.size(), 1u);
    EXPECT_GE(silences.front(), timeout);
    EXPECT_EQ(waiter.events, 2) << "no report woke the waiter";
}

} // namespace
