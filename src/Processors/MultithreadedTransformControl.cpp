/*
 * Reads units from the input tracks, has a thread pool run the transform operator on several of
 * them at once, and writes the results downstream in their original order. Each unit gets a
 * running number as its start time; the operator's results are collected per track in an
 * AsyncTransformSink, which releases them only without a gap. nextIteration() retires finished
 * jobs, delivers results and starts new jobs, and it flushes once sources and jobs are exhausted.
 * Sources must be registered before the first iteration. clear() and nextIteration() exclude each
 * other through one mutex.
 */
#include "Processors/MultithreadedTransformControl.h"

#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "Kiv/Assert.h"
#include "Utilities/Thread/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace Vantrel::Processors {

using namespace Utilities::Thread;

namespace {

/// How long an idle iteration waits for a job before it looks at the abort flag again.
constexpr std::int64_t idleWaitMilliseconds = 1000;
constexpr std::int64_t withoutTimeLimit = -1;

/// A pool without workers would read nothing, and the stream would seem to have ended.
std::size_t atLeastOne(std::size_t workersCount)
{
    return std::max<std::size_t>(workersCount, 1);
}

/// Holds the results of one track until it is their turn.
class AsyncTransformSink final : public IBoundedEssenceSink {
public:
    bool closed() const override { return m_closed; }
    void close() override { m_closed = true; }
    void reopen() override { m_closed = false; }

    void write(EssenceUnit&& unit) override
    {
        const std::lock_guard lock(m_mutex);
        KIV_ENFORCE(!m_closed, InvalidState,
                    L"MultithreadedTransformControl received transformed unit while the output sink has already been "
                    L"closed.");
        // A result from before the last skipTo() can still come in late. If it were kept, it would
        // stay at the front with a start time that m_position never reaches again, and block
        // everything behind it.
        if (unit.startTime < m_discardedUpTo)
            return;
        const auto isEarlier = [&](const EssenceUnit& pending) { return pending.startTime < unit.startTime; };
        // The binary search relies on the deque being sorted. With 3, 5 and 8 pending, a unit
        // starting at 6 goes in before 8.
        const auto place = std::partition_point(m_pendingUnits.begin(), m_pendingUnits.end(), isEarlier);
        m_pendingUnits.insert(place, std::move(unit));
    }

    /// The result that is next in order, if it has arrived.
    std::optional<DataIO::ElementUnit> tryPop()
    {
        const std::lock_guard lock(m_mutex);
        // With m_position 4 and units 5 and 6 pending nothing is released. Once 4 arrives with
        // duration 1, the position moves to 5, and the next calls release 5 and 6.
        if (m_pendingUnits.empty() || m_pendingUnits.front().startTime != m_position)
            return std::nullopt;
        EssenceUnit unit = std::move(m_pendingUnits.front());
        m_pendingUnits.pop_front();
        m_position += unit.duration;
        return std::move(unit.elementUnit);
    }

    /// Gives up the results before `position`, whether they have arrived or not, so that no gap holds up later ones.
    void skipTo(const Rational64& position)
    {
        const std::lock_guard lock(m_mutex);
        m_pendingUnits.clear();
        m_position = m_discardedUpTo = position;
    }

    // For the end of the stream: a unit still pending then sits behind a gap that nothing will
    // fill, for example position 4 with the first pending unit at 5.
    void enforceDrained() const
    {
        const std::lock_guard lock(m_mutex);
        if (!m_pendingUnits.empty()) {
            KIV_THROW(InvalidState, L"MultithreadedTransformControl failed to write downstream all transformed units. "
                                    L"Output sink position is '"
                                        << m_position << L"', next unit start time is '"
                                        << m_pendingUnits.front().startTime << L"'.");
        }
    }

private:
    mutable std::mutex m_mutex;
    std::atomic<bool> m_closed = false;
    std::deque<EssenceUnit> m_pendingUnits; ///< By start time.
    Rational64 m_position;
    Rational64 m_discardedUpTo;
};

class TransformBackgroundJob final : public IBackgroundJob {
public:
    TransformBackgroundJob(std::shared_ptr<ITransformOperator> transformOperator, std::size_t trackIndex,
                           EssenceUnit&& unit)
        : m_operator(std::move(transformOperator)), m_trackIndex(trackIndex), m_unit(std::move(unit))
    {
    }

    // Moves the unit into the operator, so a job can be run only once.
    void run() override { m_operator->process(m_trackIndex, std::move(m_unit)); }
    /// A transform is short enough to be left to finish.
    void abort() override {}

private:
    const std::shared_ptr<ITransformOperator> m_operator;
    const std::size_t m_trackIndex;
    EssenceUnit m_unit;
};

} // namespace

class MultithreadedTransformControl::Impl {
public:
    // The pool's queue needs no limit of its own, because startJobs() never lets the number of
    // jobs grow beyond the number of workers.
    Impl(std::shared_ptr<ITransformOperator> transformOperator, std::size_t workersCount)
        : m_operator(std::move(transformOperator)), m_threadPool(atLeastOne(workersCount), POOL_QUEUE_UNLIMITED)
    {
    }

    // Waits for an iteration still running on another thread before the members it uses are
    // destroyed.
    ~Impl() { const std::lock_guard awaitIteration(m_iterationMutex); }

    ThreadPool& threadPool() { return m_threadPool; }
    std::uint64_t processedEditUnits() const { return m_processedEditUnits; }

    void registerSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source)
    {
        // Only the source is replaced and unitsRead is kept, so the numbering goes on and still
        // fits the position of the track's results.
        m_inputs[trackIndex].source = std::move(source);
    }

    void registerSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
    {
        const std::lock_guard lock(m_sinksMutex);
        // The operator gets one result sink per track, at the first registration. Registering
        // again only swaps the downstream sink, so pending results and their position survive.
        if (!m_outputs.contains(trackIndex)) {
            const auto results = std::make_shared<AsyncTransformSink>();
            m_operator->registerOutputTrackSink(trackIndex, results);
            m_outputs[trackIndex].results = results;
        }
        m_outputs[trackIndex].sink = std::move(sink);
    }

    void abort()
    {
        // The flag has to be set before the pool is aborted: retireJobs() takes an aborted job for
        // an error as long as m_aborted is false.
        m_aborted = true;
        m_threadPool.abort();
    }

    // Returns true while there is more to do. It ends when every source has ended and no job is
    // left, or on an abort, and flush() then closes the sinks.
    bool nextIteration()
    {
        const std::lock_guard lock(m_iterationMutex);
        KIV_ENFORCE(!m_inputs.empty(), InvalidState,
                    L"MultithreadedTransformControl requires input sources connected prior to running it.");
        retireJobs();
        const bool delivered = popTransformedUnits(Results::Deliver);
        const bool started = !m_aborted && startJobs();
        // Waits only if this round neither delivered nor started anything, since otherwise the
        // next round may have work at once. The oldest job is chosen because later results of its
        // track cannot be released before its own.
        if (!m_jobs.empty() && !delivered && !started)
            m_jobs.front()->wait(idleWaitMilliseconds);

        if (!m_aborted && !(m_jobs.empty() && allSourcesEnded()))
            return true;
        flush();
        return false;
    }

    void clear()
    {
        const std::lock_guard lock(m_iterationMutex);
        // All jobs are told to abort before the first one is awaited, so that queued ones need not
        // be worked through.
        for (const auto& job : m_jobs)
            job->abort();
        for (const auto& job : m_jobs)
            job->wait(withoutTimeLimit);
        m_jobs.clear();

        popTransformedUnits(Results::Drop);
        // Moves each track on to the next unit number. If units 0 to 6 were read and only 5 has a
        // pending result, 5 is thrown away and the position becomes 7, which is the number the
        // next unit gets. Without this step the missing results would hold up all later ones.
        skipUnitsRead();
        for (const auto& [trackIndex, input] : m_inputs)
            m_operator->reopen(trackIndex);
    }

private:
    struct Input {
        DataIO::ElementUnitSource_ptr source;
        long long unitsRead = 0;
    };

    struct Output {
        std::shared_ptr<AsyncTransformSink> results;
        DataIO::ElementUnitSink_ptr sink;
    };

    enum class Results { Deliver, Drop };

    /// Reports the jobs that went wrong and forgets the oldest ones that are done.
    void retireJobs()
    {
        // Looks at all the jobs and not just the oldest, so a failure is reported even while an
        // earlier job is still running.
        for (const auto& job : m_jobs) {
            const BackgroundJobState state = job->state();
            if (state == BackgroundJobState::FAILED)
                std::rethrow_exception(job->error());
            if (state == BackgroundJobState::ABORTED)
                KIV_ENFORCE(m_aborted, InvalidState, L"MultithreadedTransformControl job was aborted.");
        }
        // Stops at the first job that is not done. With the states done, running, done, one job is
        // removed and two remain, and both count against the limit in startJobs().
        while (!m_jobs.empty() && m_jobs.front()->state() == BackgroundJobState::SUCCEEDED)
            m_jobs.pop_front();
    }

    /// Takes the results that are next in order; true if there were any.
    bool popTransformedUnits(Results action)
    {
        const std::lock_guard lock(m_sinksMutex);
        bool popped = false;
        for (const auto& [trackIndex, output] : m_outputs) {
            while (auto unit = output.results->tryPop()) {
                popped = true;
                // Without a downstream sink the result is dropped here, but it still moves the
                // track on and is counted.
                if (action == Results::Deliver && output.sink)
                    output.sink->write(std::move(*unit));
                // Only the lowest output track is counted, so a step that yields one unit on each
                // of three tracks adds 1 and not 3.
                if (trackIndex == m_outputs.begin()->first)
                    ++m_processedEditUnits;
            }
        }
        return popped;
    }

    /// Queues one unit of each track, as far as there are workers; true if there were any.
    bool startJobs()
    {
        const std::size_t jobsBefore = m_jobs.size();
        for (auto& [trackIndex, input] : m_inputs) {
            if (!input.source->endOfStream() && m_jobs.size() < m_threadPool.maxThreadsCount())
                processUnitAsync(trackIndex, input);
        }
        return m_jobs.size() > jobsBefore;
    }

    void processUnitAsync(std::size_t trackIndex, Input& input)
    {
        std::optional<DataIO::ElementUnit> unit = input.source->read();
        if (!unit || unit->empty()) {
            if (input.source->endOfStream())
                return;
            KIV_THROW(NotEnoughData, L"MultithreadedTransformControl::nextIteration: empty/null element unit retrieved "
                                     L"for track index '"
                                         << trackIndex << L"'.");
        }
        // The number is taken only after a unit has really been read, so the end of a stream
        // leaves no gap. The third unit of a track gets number 2, and covers the time from 2 to 3.
        const long long number = input.unitsRead++;
        auto job =
            std::make_shared<TransformBackgroundJob>(m_operator, trackIndex, EssenceUnit{number, 1, std::move(*unit)});
        m_jobs.push_back(m_threadPool.queueJob(std::move(job), number + 1));
    }

    bool allSourcesEnded() const
    {
        return std::all_of(m_inputs.begin(), m_inputs.end(),
                           [](const auto& entry) { return entry.second.source->endOfStream(); });
    }

    void skipUnitsRead()
    {
        const std::lock_guard lock(m_sinksMutex);
        for (const auto& [trackIndex, output] : m_outputs) {
            // Inputs and outputs are matched by track index; an output without an input of the
            // same index keeps its position.
            if (const auto input = m_inputs.find(trackIndex); input != m_inputs.end())
                output.results->skipTo(input->second.unitsRead);
        }
    }

    void flush()
    {
        if (!m_aborted) {
            // The operator is closed before the last pop, so that results it hands over while
            // closing are still delivered.
            for (const auto& [trackIndex, input] : m_inputs)
                m_operator->close(trackIndex);
            popTransformedUnits(Results::Deliver);
        }
        // Taken only now because popTransformedUnits() locks the same mutex, and a std::mutex
        // cannot be locked twice by one thread.
        const std::lock_guard lock(m_sinksMutex);
        for (const auto& [trackIndex, output] : m_outputs) {
            // After an abort gaps are to be expected, so leftover results are not reported and the
            // sinks are just closed.
            if (!m_aborted)
                output.results->enforceDrained();
            if (output.sink && !output.sink->closed())
                output.sink->close();
        }
    }

    // Locks are taken in this order, and that of one track's results last.
    std::mutex m_iterationMutex;
    std::mutex m_sinksMutex; ///< Guards `m_outputs`.

    const std::shared_ptr<ITransformOperator> m_operator;
    std::atomic<bool> m_aborted = false;
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
    std::map<std::size_t, Input> m_inputs;
    std::map<std::size_t, Output> m_outputs;
    std::deque<std::shared_ptr<IBackgroundJobFuture>> m_jobs; ///< Oldest first.
    ThreadPool m_threadPool;                                  ///< Last, so that its workers end before all else.
};

MultithreadedTransformControl::MultithreadedTransformControl(std::wstring name,
                                                             std::shared_ptr<ITransformOperator> transformOperator,
                                                             std::size_t workersCount)
    : VantrelObjectHelper(std::move(name)), m_impl(std::make_unique<Impl>(std::move(transformOperator), workersCount))
{
}

MultithreadedTransformControl::~MultithreadedTransformControl() = default;

bool MultithreadedTransformControl::nextIteration()
{
    return m_impl->nextIteration();
}

bool MultithreadedTransformControl::attemptToAbort()
{
    m_impl->abort();
    return true;
}

std::uint64_t MultithreadedTransformControl::processedEditUnitsCount()
{
    return m_impl->processedEditUnits();
}

std::size_t MultithreadedTransformControl::workersCount() const
{
    return m_impl->threadPool().maxThreadsCount();
}

// The limit is read anew each time jobs are started. After it is lowered, no new job starts until
// enough old ones have been retired.
void MultithreadedTransformControl::setWorkersCount(std::size_t count)
{
    m_impl->threadPool().setMaxThreadsCount(atLeastOne(count));
}

void MultithreadedTransformControl::notifyRegisterInputTrackSource(std::size_t trackIndex,
                                                                   DataIO::ElementUnitSource_ptr source)
{
    m_impl->registerSource(trackIndex, std::move(source));
}

void MultithreadedTransformControl::notifyRegisterOutputTrackSink(std::size_t trackIndex,
                                                                  DataIO::ElementUnitSink_ptr sink)
{
    m_impl->registerSink(trackIndex, std::move(sink));
}

// Blocks until a running iteration and all outstanding jobs have ended.
void MultithreadedTransformControl::clear()
{
    m_impl->clear();
}

} // namespace Vantrel::Processors
