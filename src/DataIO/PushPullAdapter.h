#pragma once

#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace Vantrel::DataIO {

/// Bounded queue of element units between a writing and a reading thread; any thread may call anything.
///
///     open --close--> closed: writes are dropped, what is queued can still be read
///     open --hold---> held: reads wait, so that the count of units read stands still
///     any  --endAfter-> ends once that many units in all have been read; what would pass them is dropped
///     any  --abort--> closed, and no call blocks any more
///     any  --reopen-> open, with the queue as it was
///
/// The bound is tested before a unit is added, so a unit of any size passes and the queue can exceed it by one unit.
///
/// A paced queue (`paceWriter`) holds its writer to a lead over the reader that starts at a small part of the bound
/// and grows up to it only as the reader shows that it needs more. A writer that is faster than its reader, as the
/// reader of a file is beside the writer of another, would otherwise fill the whole bound: with memory that is new to
/// the process, which the system zeroes as it is first touched, and that is then read back from memory rather than
/// from a cache.
///
/// Queues that one reader takes its units from may share that reader (`shareReaderWith`). While the reader waits for
/// the first unit of one of them, a writer of another is let past its unit limit, though not past its bytes: the two
/// may be the same thread, which would otherwise wait for room that only the reader can make, while the reader waits
/// for the unit that it holds. The queue keeps the room that it took so, since the lead that its writer gave the one
/// track over the other stays in it for the rest of the stream.
class PushPullAdapter final : public ElementUnitSource, public ElementUnitSink {
public:
    static constexpr std::uint64_t largestBufferSize = 128 << 20;

    /// `maxBufferSize` is in bytes and cut down to the largest. `id` is that of the track, or -1.
    PushPullAdapter(std::uint64_t maxBufferSize, std::int32_t id);
    ~PushPullAdapter() override;

    /// Blocks while the queue is full, even if it has been closed. A unit that is dropped stays with the caller.
    void write(ElementUnit&& elementUnit) override;
    /// Blocks while the open queue holds no bytes. Always gives a unit: an empty one when nothing is left.
    std::optional<ElementUnit> read() override;
    bool endOfStream() const override;

    void close() override;
    /// For the writer, who may leave out what it would write once the queue is closed; see `end`.
    bool closed() const override;
    /// Whether the queue takes no more units, for those who watch it: unlike `closed`, asking tells nothing.
    bool hasEnded() const;
    void abort() noexcept;
    void reopen();
    /// Discards the queued units.
    void clear();

    /// Makes reads wait until `endAfter` or `abort`.
    void hold();
    /// The stream ends once `units` have been read in all: queued units beyond them are dropped, and so is any that
    /// is written after the last of them. Releases a hold.
    void endAfter(std::uint64_t units);
    /// Whether `endAfter` ends the stream, as a cancel does, rather than its writer.
    bool isCut() const;
    std::optional<std::uint64_t> cutAfter() const override;
    std::uint64_t unitsRead() const;
    /// The units read and those still queued, which for a closed queue are all that its stream will give.
    std::uint64_t unitsInAll() const;

    /// How the stream has ended, as far as can be told yet. A cut has dropped nothing once the writer has closed
    /// the queue without writing a unit beyond it: the reader then had all that the stream gives. A writer that asks
    /// whether the queue is closed, once a cut has closed it, counts as having dropped a unit: it may leave out what
    /// it would have written.
    enum class End {
        OPEN,          ///< The writer has not closed it, and no cut has dropped a unit.
        BY_ITS_WRITER, ///< Closed by the writer, uncut.
        CUT_WHOLE,     ///< Cut, and then closed by the writer without a unit beyond the cut.
        CUT_SHORT,     ///< Cut, and a unit that the stream gives was dropped.
        ABORTED,       ///< Aborted before its writer closed it.
    };
    End end() const;

    /// A limit other than 0 takes the place of the limit in bytes.
    void setElementUnitLimit(std::uint64_t limit);
    std::uint64_t elementUnitLimit() const;

    /// Whether a memory profile's unit limit applies (it does unless cleared). Sound and data keep their limit in
    /// bytes beside pictures: their units are small, and a picture branch beside them may hold more units in flight
    /// than the profile counts, so that counting theirs would stop the source that feeds both. A chain that carries
    /// no pictures counts them too (`PushPullAdapterManipulator::setMemoryProfileMode`). Set before the adapter is
    /// shared.
    void setFollowsMemoryProfile(bool follows) { m_followsMemoryProfile = follows; }
    bool followsMemoryProfile() const { return m_followsMemoryProfile; }

    /// Paces the writer, while there is no unit limit: its lead starts at a 32nd of the bound and doubles each time the
    /// reader, which has had units, finds the queue empty although the writer has waited at the lead since it last
    /// grew. A writer held at the lead goes on once half of it has been read, so that the two do not take turns at
    /// each unit. While the reader waits on any of the queues that it shares, their writers are not held to their
    /// leads, only to their bounds, as without pacing. Set before the adapter is shared.
    void paceWriter();

    /// Puts this queue among those whose reader `other` shares, which may hold `other` alone so far. Called while the
    /// chain is built, before the reader runs; their writers may already be running. Not from two threads at once.
    void shareReaderWith(PushPullAdapter& other);

    /// Whether a write would block.
    bool isFull() const;
    /// Whether no bytes are queued; there may be units without any.
    bool isEmpty() const { return accessible() == 0; }
    /// The queued bytes.
    std::uint64_t accessible() const;
    std::uint64_t unitCount() const;
    /// The sizes of the blocks that the queue keeps alive, each counted once.
    std::uint64_t blockedMemory() const;

    std::int32_t getId() const { return m_id; }
    std::uint64_t maxBufferSize() const { return m_maxBufferSize; }

private:
    class ReaderGroup;

    bool atUnitLimit() const
    {
        return m_elementUnitLimit != 0 && m_queue.size() >= std::max(m_elementUnitLimit, m_leadUnits);
    }
    /// `resuming` for a writer that has already waited.
    bool writerMustWait(bool resuming = false) const;
    /// Doubles the lead, up to the bound, if the writer has waited at it since it last grew.
    void growLead();
    void growLeadAndWakeWriter();
    bool readerMustWait() const;
    void waitForData(std::unique_lock<std::mutex>& lock);
    std::shared_ptr<ReaderGroup> readerGroup() const;
    /// Lets a writer that waits for room look again.
    void wakeWriter();

    const std::uint64_t m_maxBufferSize;
    const std::int32_t m_id;

    mutable std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::list<ElementUnit> m_queue;
    std::list<ElementUnit> m_spareNodes; ///< Of units that have been read, so that a running queue never allocates.
    std::uint64_t m_queuedBytes = 0;
    std::uint64_t m_elementUnitLimit = 0;
    std::uint64_t m_leadUnits = 0; ///< The most units that it took while its reader waited on another queue.
    std::uint64_t m_lead = 0;      ///< The bytes that a paced writer may queue; 0 when it is not paced.
    bool m_writerHeldAtLead = false;
    std::uint32_t m_waitingWriters = 0;
    bool m_followsMemoryProfile = true;
    bool m_closed = false;
    bool m_aborted = false;
    bool m_held = false;
    bool m_closedByWriter = false;     ///< Before any abort.
    mutable bool m_cutDropped = false; ///< A unit, queued or written, that a cut left out.
    std::uint64_t m_unitsRead = 0;
    std::optional<std::uint64_t> m_endAfter;
    std::shared_ptr<ReaderGroup> m_readerGroup; ///< Under the mutex, as the writer reads it.
};

using PushPullAdapter_ptr = std::shared_ptr<PushPullAdapter>;

} // namespace Vantrel::DataIO
