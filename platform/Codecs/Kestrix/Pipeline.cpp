#include "platform/Codecs/Kestrix/Pipeline.h"

#include "platform/Codecs/Log.h"
#include "platform/Machine/SystemError.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include <pthread.h>

namespace codecs {
namespace {

constexpr std::uint8_t outputAlignmentBits = 6;
constexpr std::uint64_t longestWaitMs = std::uint64_t{24} * 3600 * 1000;

Bytes bytesOf(const IKXBuffer& buffer)
{
    return {static_cast<const std::uint8_t*>(buffer.ConstPtr()), buffer.GetBytesUsed()};
}

std::size_t sizeOf(const std::vector<ConstNIBPtr<IKXBuffer>>& buffers)
{
    std::size_t size = 0;
    for (const auto& buffer : buffers)
        size += buffer->GetBytesUsed();
    return size;
}

Bytes joined(const std::vector<ConstNIBPtr<IKXBuffer>>& buffers, std::vector<std::uint8_t>& storage)
{
    if (buffers.size() == 1)
        return bytesOf(*buffers[0]);
    storage.clear();
    for (const auto& buffer : buffers)
        storage.insert(storage.end(), bytesOf(*buffer).begin(), bytesOf(*buffer).end());
    return storage;
}

} // namespace

/// Puts what a transform makes into buffers of the caller's provider, and offers each at once.
class Pipeline::JobOutput final : public UnitOutput {
public:
    JobOutput(Pipeline& pipeline, Lane& lane, Job& job) : m_pipeline(pipeline), m_lane(lane), m_job(job) {}

    MutableBytes allocate(std::size_t size) override
    {
        if (m_pipeline.m_provider->QueryBuffer(m_buffer) != UzoResult_OK || !m_buffer ||
            m_buffer->Allocate(size, outputAlignmentBits) != UzoResult_OK || !m_buffer->MutablePtr()) {
            const std::string limit = Machine::addressSpaceLimit();
            throw CodecError("The buffer provider has no buffer of " + std::to_string(size) + " bytes" +
                             (limit.empty() ? "" : ' ' + limit) + '.');
        }
        return {static_cast<std::uint8_t*>(m_buffer->MutablePtr()), size};
    }

    void releaseInput() override
    {
        m_job.input.clear();
        const std::lock_guard lock(m_pipeline.m_mutex);
        m_pipeline.forgetInputOf(m_job);
    }

    bool isAbandoned() const override
    {
        const std::lock_guard lock(m_pipeline.m_mutex);
        return m_pipeline.m_abandoned;
    }

    void commit(std::size_t used) override
    {
        if (used == 0 || m_buffer->SetBytesUsed(used) != UzoResult_OK)
            throw CodecError("An output buffer cannot hold " + std::to_string(used) + " bytes.");
        const std::lock_guard lock(m_pipeline.m_mutex);
        m_pipeline.deliver(m_lane, m_job, std::move(m_buffer));
    }

private:
    Pipeline& m_pipeline;
    Lane& m_lane;
    Job& m_job;
    NIBPtr<IKXMemoryBuffer> m_buffer;
};

Pipeline::Pipeline(TransformPlan plan, unsigned threads, StatusBits bits, NIBPtr<IKXBufferProvider> provider)
    : m_plan(std::move(plan)), m_threadsPerLane(laneLayout(m_plan, threads).threadsPerLane),
      m_instanceThreads(laneLayout(m_plan, threads).threadsPerInstance),
      m_givesBackLater(m_plan.independentUnits && m_threadsPerLane > 1), m_bits(bits), m_provider(std::move(provider)),
      m_lanes(laneLayout(m_plan, threads).lanes)
{
}

Pipeline::~Pipeline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    for (Lane& lane : m_lanes)
        lane.wake.notify_one();
    for (Lane& lane : m_lanes)
        if (lane.thread.joinable())
            lane.thread.join();
}

std::uint64_t Pipeline::waitForStatus(std::uint64_t waitMs, std::uint64_t mask)
{
    std::unique_lock lock(m_mutex);
    if (mask != 0)
        m_changed.wait_for(lock, std::chrono::milliseconds(std::min(waitMs, longestWaitMs)),
                           [&] { return (status() & (mask | m_bits.error)) != 0; });
    return status();
}

UzoResult Pipeline::push(ConstNIBPtr<IKXBuffer> buffer, UnitBoundary boundary)
{
    if (!buffer)
        return UzoResult_InvalidArgument;
    const std::lock_guard lock(m_mutex);
    if (!m_error.empty() || m_abandoned || (status() & m_bits.acceptsInput) == 0)
        return UzoResult_Failed;
    m_flushing = false;
    m_unitSoFar.push_back(std::move(buffer));
    if (boundary == UnitBoundary::Ends)
        submitUnit();
    return UzoResult_OK;
}

UzoResult Pipeline::pop(NIBPtr<IKXMemoryBuffer>& buffer)
{
    const std::lock_guard lock(m_mutex);
    if (!m_error.empty())
        return UzoResult_Failed;
    if (m_jobs.empty() || m_jobs.front().output.empty())
        return KXResult_NotAvailable;
    buffer = std::move(m_jobs.front().output.front());
    m_jobs.front().output.pop_front();
    m_outputBytes -= buffer->GetBytesUsed();
    dropFinishedJobs();
    return UzoResult_OK;
}

UzoResult Pipeline::flush()
{
    const std::lock_guard lock(m_mutex);
    if (!m_error.empty() || m_abandoned)
        return UzoResult_Failed;
    if (!m_unitSoFar.empty())
        submitUnit();
    // Every lane that has an instance gives out what it still holds, after all units that any lane may take.
    for (Lane& lane : m_lanes)
        if (lane.thread.joinable())
            deal(lane, m_jobs.emplace_back());
    m_unitCount = 0;
    m_flushing = true;
    return UzoResult_OK;
}

void Pipeline::discard()
{
    std::unique_lock lock(m_mutex);
    for (Lane& lane : m_lanes)
        lane.waiting.clear();
    m_free.clear();
    m_changed.wait(lock, [this] { return std::none_of(m_lanes.begin(), m_lanes.end(), std::mem_fn(&Lane::busy)); });
    for (Lane& lane : m_lanes) {
        lane.transform.reset();
        lane.awaiting.clear();
    }
    m_jobs.clear();
    m_unfinished = 0;
    m_inputBytes = 0;
    m_outputBytes = 0;
    m_unitSoFar.clear();
    m_unitCount = 0;
    m_flushing = false;
}

void Pipeline::abandon()
{
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_stopping = true;
        m_changed.notify_all();
    }
    for (Lane& lane : m_lanes)
        lane.wake.notify_one();
}

std::string Pipeline::errorText() const
{
    const std::lock_guard lock(m_mutex);
    return m_error.empty() && m_abandoned ? "The stream was abandoned." : m_error;
}

void Pipeline::submitUnit()
{
    Job& job = m_jobs.emplace_back(Job{std::exchange(m_unitSoFar, {}), m_unitCount});
    job.inputBytes = sizeOf(job.input);
    m_inputBytes += job.inputBytes;
    ++m_unitCount;
    if (m_plan.historyFree && m_lanes.size() > 1)
        offer(job);
    else
        deal(m_lanes[job.index % m_lanes.size()], job);
}

void Pipeline::deal(Lane& lane, Job& job)
{
    if (!start(lane))
        return;
    lane.waiting.push_back(&job);
    ++m_unfinished;
    lane.wake.notify_one();
}

void Pipeline::offer(Job& job)
{
    m_free.push_back(&job);
    ++m_unfinished;
    const auto idle = std::find_if(m_lanes.begin(), m_lanes.end(), std::mem_fn(&Lane::idle));
    if (idle != m_lanes.end()) {
        idle->idle = false;
        idle->wake.notify_one();
        return;
    }
    const auto unstarted = std::find_if(m_lanes.begin(), m_lanes.end(),
                                        [](const Lane& lane) { return !lane.thread.joinable() && !lane.refused; });
    if (unstarted != m_lanes.end())
        start(*unstarted);
}

bool Pipeline::start(Lane& lane)
{
    if (lane.thread.joinable())
        return true;
    try {
        lane.thread = std::thread([this, &lane] {
            pthread_setname_np(pthread_self(), m_plan.threadName);
            work(lane);
        });
        return true;
    } catch (const std::system_error& refusal) {
        lane.refused = true;
        const std::string reason = "The system refused a thread for a lane of the codec (" + refusal.code().message() +
                                   "): the process is at its limit of threads, or of memory for their stacks.";
        // Any lane takes the units of independent pictures, so those that run code on without this one.
        const bool othersRun =
            std::any_of(m_lanes.begin(), m_lanes.end(), [](const Lane& other) { return other.thread.joinable(); });
        if (m_plan.historyFree && m_lanes.size() > 1 && othersRun) {
            log(LogLevel::Warning, reason + " The lanes that run take its units.");
            return false;
        }
        log(LogLevel::Error, reason);
        if (m_error.empty())
            m_error = reason;
        m_changed.notify_all();
        return false;
    }
}

Pipeline::Job* Pipeline::nextJob(Lane& lane)
{
    if (!m_error.empty())
        return nullptr;
    std::deque<Job*>& source = !m_free.empty() ? m_free : lane.waiting;
    if (source.empty())
        return nullptr;
    Job* job = source.front();
    source.pop_front();
    return job;
}

void Pipeline::deliver(Lane& lane, Job& current, NIBPtr<IKXMemoryBuffer> unit)
{
    m_outputBytes += unit->GetBytesUsed();
    if (!m_givesBackLater) {
        current.output.push_back(std::move(unit));
    } else {
        if (lane.awaiting.empty())
            throw CodecError("A transform gave more units than it was given.");
        Job& owner = *lane.awaiting.front();
        lane.awaiting.pop_front();
        owner.output.push_back(std::move(unit));
        owner.delivered = true;
        // The lane's thread is still at work on its unit; the units before are no thread's.
        if (owner.processed) {
            owner.done = true;
            dropFinishedJobs();
        }
    }
    m_changed.notify_all();
}

void Pipeline::forgetInputOf(Job& job)
{
    m_inputBytes -= std::exchange(job.inputBytes, 0);
    m_changed.notify_all();
}

void Pipeline::dropFinishedJobs()
{
    while (!m_jobs.empty() && m_jobs.front().done && m_jobs.front().output.empty())
        m_jobs.pop_front();
}

std::uint64_t Pipeline::status() const
{
    if (!m_error.empty() || m_abandoned)
        return m_bits.error | m_bits.outputReady | m_bits.acceptsInput;
    if (m_jobs.empty())
        return m_bits.acceptsInput | (m_flushing ? m_bits.flushDone : m_bits.starved);

    // A second unit for each of the lanes' threads keeps it at work while the first waits for its turn to leave. Only
    // units that are not processed hold their input, which for an encoder is the largest buffer of all; since lanes
    // start their units in turn and mostly finish them so, a few beyond one a thread suffice.
    const std::size_t threads = m_lanes.size() * (m_givesBackLater ? m_threadsPerLane : 1);
    const std::size_t capacity = std::max<std::size_t>(4, 2 * threads);
    // Where any free lane takes the next unit, one whose unit is dear, or whose core another thread has, would soon
    // hold back all the others; the units that wait behind it hold only what was made of them, little for an encoder.
    const bool roomToWait = m_jobs.size() < capacity || (m_plan.historyFree && m_jobs.size() < 4 * capacity &&
                                                         m_outputBytes < m_plan.mostWaitingOutputBytes);
    const std::size_t unfinishedCapacity = std::max<std::size_t>(4, threads + (threads + 3) / 4);
    // A unit for each lane keeps the lanes at work, so the bytes bound only the units beyond; but they count all input
    // still held, that of units in hand as well, and the unit that takes them past the bound is still taken.
    const bool roomForInput = m_unfinished < m_lanes.size() || m_inputBytes < m_plan.mostWaitingInputBytes;
    return (m_jobs.front().output.empty() ? 0 : m_bits.outputReady) |
           (!m_flushing && roomToWait && m_unfinished < unfinishedCapacity && roomForInput ? m_bits.acceptsInput : 0);
}

/// Of the failure that is being handled: the unit that it names, or else the job's own, which the end of the stream
/// has not; a limit of the process is no unit's.
std::optional<std::uint64_t> Pipeline::failedUnit(const Job& job, bool endsStream)
{
    try {
        throw;
    } catch (const UnitError& failure) {
        return failure.unit();
    } catch (const LimitReached&) {
        return std::nullopt;
    } catch (...) {
        return endsStream ? std::nullopt : std::optional(job.index);
    }
}

void Pipeline::work(Lane& lane)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        Job* next = nullptr;
        while (!m_stopping && (next = nextJob(lane)) == nullptr) {
            lane.idle = true;
            lane.wake.wait(lock);
            lane.idle = false;
        }
        if (m_stopping) {
            releaseTransform(lane, lock);
            return;
        }
        Job& job = *next;
        const bool endsStream = job.input.empty();
        if (m_givesBackLater && !endsStream)
            lane.awaiting.push_back(&job);
        lane.busy = true;
        lock.unlock();

        std::string failure;
        try {
            run(lane, job);
        } catch (...) {
            failure = currentExceptionText();
            // Which unit failed is for the host to find in its media; the lanes take units out of turn.
            if (const std::optional<std::uint64_t> unit = failedUnit(job, endsStream))
                failure = "Edit unit " + std::to_string(*unit) + " of the codec's input: " + failure;
            log(LogLevel::Error, failure);
        }
        job.input.clear();

        lock.lock();
        forgetInputOf(job);
        if (failure.empty() && endsStream && !lane.awaiting.empty() && !m_abandoned)
            failure = "A transform gave fewer units than it was given.";
        if (m_error.empty())
            m_error = std::move(failure);
        job.processed = true;
        job.done = !m_givesBackLater || endsStream || job.delivered || !m_error.empty();
        --m_unfinished;
        lane.busy = false;
        dropFinishedJobs();
        m_changed.notify_all();
    }
}

void Pipeline::releaseTransform(Lane& lane, std::unique_lock<std::mutex>& lock)
{
    // An instance of several threads finishes the units that they hold as it ends, so each lane ends its own, beside
    // the others, rather than the pipeline one after another. Busy, so that a discard waits for it.
    lane.busy = true;
    std::unique_ptr<Transform> transform = std::move(lane.transform);
    const bool abandoned = m_abandoned;
    lock.unlock();
    // What an abandoned stream's instance still does as it ends is of use to no one.
    if (abandoned)
        endInBackground(std::move(transform));
    else
        transform.reset();
    lock.lock();
    lane.busy = false;
    m_changed.notify_all();
}

void Pipeline::run(Lane& lane, Job& job)
{
    JobOutput output(*this, lane, job);
    if (job.input.empty()) {
        std::unique_ptr<Transform> transform = std::exchange(lane.transform, nullptr);
        if (!transform)
            return;
        transform->drain(output);
        // A drain that was abandoned has stopped short, and the instance may still be coding what it had begun.
        if (output.isAbandoned())
            endInBackground(std::move(transform));
        return;
    }
    if (!lane.transform)
        lane.transform = m_plan.create(m_instanceThreads);
    lane.transform->process(joined(job.input, lane.joinedInput), job.index, output);
}

} // namespace codecs
