#include "DataIO/PushPullAdapter.h"

#include "Kiv/Log.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Vantrel::DataIO {

/// The queues of one reader, and how many of them it waits on for their first unit.
class PushPullAdapter::ReaderGroup {
public:
    void add(PushPullAdapter& queue)
    {
        const std::lock_guard lock(m_mutex);
        m_queues.push_back(&queue);
    }

    void remove(const PushPullAdapter& queue)
    {
        const std::lock_guard lock(m_mutex);
        std::erase(m_queues, &queue);
    }

    bool readerStarves() const { return m_starvedQueues.load() > 0; }

    /// Called without the lock of `starved`, which the other queues' writers never take.
    void startStarving(const PushPullAdapter& starved)
    {
        ++m_starvedQueues;
        const std::lock_guard lock(m_mutex);
        for (PushPullAdapter* queue : m_queues) {
            if (queue != &starved)
                queue->wakeWriter();
        }
    }

    void stopStarving() { --m_starvedQueues; }

    /// Whether the writers of paced queues may pass their leads.
    bool readerWaits() const { return m_waits.load() > 0 || readerStarves(); }

    /// The reader, which has had units, waits on `empty`: the other queues' writers pass their leads meanwhile, and
    /// those that had waited at them keep longer ones. Called without the lock of `empty`.
    void startWaiting(const PushPullAdapter& empty)
    {
        ++m_waits;
        const std::lock_guard lock(m_mutex);
        for (PushPullAdapter* queue : m_queues) {
            if (queue != &empty)
                queue->growLeadAndWakeWriter();
        }
    }

    void stopWaiting() { --m_waits; }

private:
    std::mutex m_mutex;
    std::vector<PushPullAdapter*> m_queues;
    std::atomic<int> m_starvedQueues = 0;
    std::atomic<int> m_waits = 0;
};

PushPullAdapter::PushPullAdapter(std::uint64_t maxBufferSize, std::int32_t id)
    : m_maxBufferSize(std::min(maxBufferSize, largestBufferSize)), m_id(id)
{
    if (maxBufferSize > largestBufferSize)
        VANTREL_LOG_WARN(L"PPA created with a size of '"
                         << maxBufferSize << L"' which is bigger than the maximum allowed. Setting it back to '"
                         << largestBufferSize << L"'.");
}

PushPullAdapter::~PushPullAdapter()
{
    if (m_readerGroup)
        m_readerGroup->remove(*this);
}

bool PushPullAdapter::writerMustWait(bool resuming) const
{
    if (m_aborted)
        return false;
    if (m_elementUnitLimit == 0) {
        if (m_queuedBytes >= m_maxBufferSize)
            return true;
        if (m_lead == 0 || m_lead >= m_maxBufferSize || (m_readerGroup && m_readerGroup->readerWaits()))
            return false;
        return resuming ? m_queuedBytes > m_lead / 2 : m_queuedBytes >= m_lead;
    }
    if (!atUnitLimit())
        return false;
    return !(m_readerGroup && m_readerGroup->readerStarves() && m_queuedBytes < m_maxBufferSize);
}

bool PushPullAdapter::readerMustWait() const
{
    // A queue that is full of units without bytes would otherwise hold up both sides for ever.
    return m_held || (!m_closed && m_queuedBytes == 0 && !atUnitLimit());
}

void PushPullAdapter::write(ElementUnit&& elementUnit)
{
    std::unique_lock lock(m_mutex);
    if (writerMustWait()) {
        m_writerHeldAtLead = m_writerHeldAtLead || (m_elementUnitLimit == 0 && m_queuedBytes < m_maxBufferSize);
        ++m_waitingWriters;
        m_notFull.wait(lock, [this] { return !writerMustWait(true); });
        --m_waitingWriters;
    }
    if (m_closed) {
        m_cutDropped = m_cutDropped || (m_endAfter && !m_aborted);
        return;
    }

    const bool givesALead = atUnitLimit();
    if (m_spareNodes.empty())
        m_spareNodes.emplace_back();
    m_queue.splice(m_queue.end(), m_spareNodes, m_spareNodes.begin());
    m_queuedBytes += elementUnit.size();
    m_queue.back() = std::move(elementUnit);
    if (givesALead)
        m_leadUnits = m_queue.size();
    if (m_endAfter && m_unitsRead + m_queue.size() >= *m_endAfter)
        m_closed = true;

    // Unlocked first, so that the woken thread does not run straight into the mutex.
    lock.unlock();
    m_notEmpty.notify_all();
}

std::optional<ElementUnit> PushPullAdapter::read()
{
    std::unique_lock lock(m_mutex);
    waitForData(lock);
    if (m_queue.empty())
        return ElementUnit();

    std::optional<ElementUnit> unit = std::move(m_queue.front());
    m_queuedBytes -= unit->size();
    m_spareNodes.splice(m_spareNodes.begin(), m_queue, m_queue.begin());
    ++m_unitsRead;
    const bool writerGoesOn = m_waitingWriters != 0 && !writerMustWait(true);

    lock.unlock();
    if (writerGoesOn)
        m_notFull.notify_all();
    return unit;
}

void PushPullAdapter::waitForData(std::unique_lock<std::mutex>& lock)
{
    if (!readerMustWait())
        return;
    // A cut releases a hold, and leaves the queue open where it is to give more units: the reader then waits for them
    // as any reader does, while the writers of the other queues go on, one of which may be the source that writes them.
    m_notEmpty.wait(lock, [this] { return !m_held; });
    if (!readerMustWait())
        return;
    const auto mayRead = [this] { return !readerMustWait(); };
    if (m_unitsRead != 0) {
        growLead();
        if (m_readerGroup) {
            struct Waiting {
                Waiting(ReaderGroup& group, const PushPullAdapter& empty) : group(group) { group.startWaiting(empty); }
                ~Waiting() { group.stopWaiting(); }
                ReaderGroup& group;
            };
            const std::shared_ptr<ReaderGroup> group = m_readerGroup;
            lock.unlock();
            const Waiting waiting(*group, *this);
            lock.lock();
            m_notEmpty.wait(lock, mayRead);
            return;
        }
    }
    if (!m_readerGroup || m_unitsRead != 0) {
        m_notEmpty.wait(lock, mayRead);
        return;
    }
    // Ended by its destructor, as a thread that is cancelled while it waits unwinds.
    struct Starving {
        Starving(ReaderGroup& group, const PushPullAdapter& starved) : group(group) { group.startStarving(starved); }
        ~Starving() { group.stopStarving(); }
        ReaderGroup& group;
    };
    const std::shared_ptr<ReaderGroup> group = m_readerGroup;
    lock.unlock();
    const Starving starving(*group, *this);
    lock.lock();
    m_notEmpty.wait(lock, mayRead);
}

void PushPullAdapter::paceWriter()
{
    constexpr std::uint64_t firstLeadPart = 32;
    const std::lock_guard lock(m_mutex);
    m_lead = std::max<std::uint64_t>(m_maxBufferSize / firstLeadPart, 1);
}

void PushPullAdapter::growLead()
{
    if (std::exchange(m_writerHeldAtLead, false))
        m_lead = std::min(m_maxBufferSize, 2 * m_lead);
}

void PushPullAdapter::growLeadAndWakeWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        growLead();
    }
    m_notFull.notify_all();
}

void PushPullAdapter::wakeWriter()
{
    // Taken and released, so that a writer that has just found the queue full is waiting by the time it is woken.
    {
        const std::lock_guard lock(m_mutex);
    }
    m_notFull.notify_all();
}

bool PushPullAdapter::endOfStream() const
{
    const std::lock_guard lock(m_mutex);
    return m_closed && m_queue.empty();
}

void PushPullAdapter::close()
{
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    m_closedByWriter = m_closedByWriter || !m_aborted;
    m_notEmpty.notify_all();
}

bool PushPullAdapter::closed() const
{
    const std::lock_guard lock(m_mutex);
    // A writer that finds the stream closed by a cut may leave out what it would have written, unseen.
    if (m_closed && m_endAfter && !m_closedByWriter && !m_aborted)
        m_cutDropped = true;
    return m_closed;
}

bool PushPullAdapter::hasEnded() const
{
    const std::lock_guard lock(m_mutex);
    return m_closed;
}

void PushPullAdapter::abort() noexcept
{
    const std::lock_guard lock(m_mutex);
    m_aborted = m_closed = true;
    m_held = false;
    m_notEmpty.notify_all();
    m_notFull.notify_all();
}

void PushPullAdapter::reopen()
{
    const std::lock_guard lock(m_mutex);
    m_aborted = m_closed = m_held = false;
    m_closedByWriter = m_cutDropped = false;
    m_endAfter.reset();
}

void PushPullAdapter::clear()
{
    // Outlives the lock: releasing a host's buffer runs the host's code.
    std::list<ElementUnit> discarded;

    const std::lock_guard lock(m_mutex);
    discarded.swap(m_queue);
    m_queuedBytes = 0;
    m_notFull.notify_all();
}

void PushPullAdapter::hold()
{
    const std::lock_guard lock(m_mutex);
    m_held = !m_aborted;
}

void PushPullAdapter::endAfter(std::uint64_t units)
{
    // Outlives the lock: releasing a host's buffer runs the host's code.
    std::list<ElementUnit> discarded;

    const std::lock_guard lock(m_mutex);
    const std::uint64_t wanted = units > m_unitsRead ? units - m_unitsRead : 0;
    while (m_queue.size() > wanted) {
        m_queuedBytes -= m_queue.back().size();
        discarded.splice(discarded.begin(), m_queue, std::prev(m_queue.end()));
        m_cutDropped = true;
    }
    m_endAfter = units;
    if (m_queue.size() == wanted)
        m_closed = true;
    m_held = false;
    m_notEmpty.notify_all();
    m_notFull.notify_all();
}

bool PushPullAdapter::isCut() const
{
    const std::lock_guard lock(m_mutex);
    return m_endAfter.has_value();
}

std::optional<std::uint64_t> PushPullAdapter::cutAfter() const
{
    const std::lock_guard lock(m_mutex);
    return m_endAfter;
}

std::uint64_t PushPullAdapter::unitsRead() const
{
    const std::lock_guard lock(m_mutex);
    return m_unitsRead;
}

std::uint64_t PushPullAdapter::unitsInAll() const
{
    const std::lock_guard lock(m_mutex);
    return m_unitsRead + m_queue.size();
}

PushPullAdapter::End PushPullAdapter::end() const
{
    const std::lock_guard lock(m_mutex);
    if (m_cutDropped)
        return End::CUT_SHORT;
    if (m_closedByWriter)
        return m_endAfter ? End::CUT_WHOLE : End::BY_ITS_WRITER;
    return m_aborted ? End::ABORTED : End::OPEN;
}

void PushPullAdapter::setElementUnitLimit(std::uint64_t limit)
{
    const std::lock_guard lock(m_mutex);
    m_elementUnitLimit = limit;
    if (atUnitLimit())
        m_notEmpty.notify_all();
    // A limit raised or cleared may let a waiting writer on.
    m_notFull.notify_all();
}

void PushPullAdapter::shareReaderWith(PushPullAdapter& other)
{
    if (&other == this)
        return;
    // The chain's last layer is built while the source of the earlier ones may still be writing into these queues.
    std::shared_ptr<ReaderGroup> group = other.readerGroup();
    if (!group) {
        group = std::make_shared<ReaderGroup>();
        group->add(other);
        const std::lock_guard lock(other.m_mutex);
        other.m_readerGroup = group;
    }
    const std::shared_ptr<ReaderGroup> earlier = readerGroup();
    if (earlier == group)
        return;
    if (earlier)
        earlier->remove(*this);
    group->add(*this);
    const std::lock_guard lock(m_mutex);
    m_readerGroup = std::move(group);
}

std::shared_ptr<PushPullAdapter::ReaderGroup> PushPullAdapter::readerGroup() const
{
    const std::lock_guard lock(m_mutex);
    return m_readerGroup;
}

std::uint64_t PushPullAdapter::elementUnitLimit() const
{
    const std::lock_guard lock(m_mutex);
    return m_elementUnitLimit;
}

bool PushPullAdapter::isFull() const
{
    const std::lock_guard lock(m_mutex);
    return writerMustWait();
}

std::uint64_t PushPullAdapter::accessible() const
{
    const std::lock_guard lock(m_mutex);
    return m_queuedBytes;
}

std::uint64_t PushPullAdapter::unitCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_queue.size();
}

std::uint64_t PushPullAdapter::blockedMemory() const
{
    std::unordered_set<const MXF::SDK::DataIO::Block*> counted;
    std::uint64_t total = 0;

    const std::lock_guard lock(m_mutex);
    for (const ElementUnit& unit : m_queue) {
        for (const Slice& slice : unit.chainData()) {
            if (slice && counted.insert(slice.block()).second)
                total += slice.block()->size();
        }
    }
    return total;
}

} // namespace Vantrel::DataIO
