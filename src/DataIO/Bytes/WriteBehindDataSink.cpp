#include "DataIO/Bytes/WriteBehindDataSink.h"

#include "DataIO/Bytes/CacheBuffer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace Vantrel::DataIO {

using MXF::SDK::DataIO::Slice;

namespace {

/// The thread starts once this part of the limit waits, so that it wakes once for several frames, not for each.
constexpr std::uint64_t wakeShare = 4;

/// At most this many jobs go to the sink in one call; the system takes no more pieces than IOV_MAX in one.
constexpr std::size_t jobsACall = 256;

/// Writes up to this size, a frame's keys, lengths and fill, are copied into a block that several share.
constexpr std::uint64_t smallWrite = 4 << 10;
constexpr std::uint64_t sharedBlockSize = 64 << 10;

} // namespace

WriteBehindDataSink::WriteBehindDataSink(MXF::SDK::DataIO::RandomAccessDataSink_ptr sink, std::uint64_t limit)
    : m_sink(std::move(sink)), m_limit(std::max<std::uint64_t>(limit, wakeShare)), m_position(m_sink->absoluteOffset()),
      m_end(m_position)
{
}

WriteBehindDataSink::~WriteBehindDataSink()
{
    Lock lock(m_mutex);
    writeEverythingWaiting(lock);
    // Also a failure that came after the last call, which nobody has heard of.
    if (m_failure && !m_failureThrown) {
        try {
            std::rethrow_exception(m_failure);
        } catch (...) {
            logFailedFinalWriteBack(L"WriteBehindDataSink");
        }
    }
    m_stopping = true;
    m_queued.notify_one();
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
}

void WriteBehindDataSink::write(const void* data, std::uint64_t size)
{
    // The caller may change its bytes as soon as this returns. A block of the pool for each small copy cost a take
    // and a give of the pool's lock, which the reader and this sink's thread take too.
    const std::span bytes(static_cast<const std::uint8_t*>(data), size);
    if (size == 0 || size > smallWrite)
        return enqueue(size == 0 ? Slice() : Slice::copyOf(bytes));
    if (m_copies.size() - m_copiesUsed < size) {
        m_copies = Slice::allocate(sharedBlockSize);
        m_copiesUsed = 0;
    }
    std::memcpy(m_copies.data() + m_copiesUsed, bytes.data(), size);
    const Slice copy = m_copies.subSlice(m_copiesUsed, size);
    m_copiesUsed += size;
    enqueue(copy);
}

void WriteBehindDataSink::writeSlice(const Slice& slice)
{
    enqueue(slice);
}

void WriteBehindDataSink::writeZeros(std::uint64_t count)
{
    if (count < MXF::SDK::DataIO::longZeroRun)
        return RandomAccessDataSink::writeZeros(count);
    enqueue(Slice(), count);
}

std::uint64_t WriteBehindDataSink::seek(std::uint64_t offset)
{
    if (offset <= m_end)
        return m_position = offset;
    drain();
    m_position = m_sink->seek(offset);
    m_end = std::max(m_end, m_position);
    return m_position;
}

void WriteBehindDataSink::flush()
{
    drain();
    flushIfFlushable(m_sink.get());
}

void WriteBehindDataSink::finish()
{
    drain();
    m_sink->finish();
}

void WriteBehindDataSink::enqueue(Slice bytes, std::uint64_t zeros)
{
    // A run of zeros holds no memory while it waits, so only bytes count towards the limit.
    const std::uint64_t size = bytes.size();
    Lock lock(m_mutex);
    throwFailure(lock);
    if (size == 0 && zeros == 0)
        return;
    if (m_waitingBytes + size > m_limit) {
        if (hasThread(lock)) {
            // Until half has gone, so that the two threads do not take turns at every write.
            m_urgent = true;
            m_queued.notify_one();
            m_written.wait(lock, [&] { return m_waitingBytes <= m_limit / 2; });
            m_urgent = false;
        } else {
            writeWaitingJobs(lock);
        }
        throwFailure(lock);
    }
    m_jobs.push_back({m_position, std::move(bytes), zeros});
    m_waitingBytes += size;
    bool wake = !m_busy && m_waitingBytes >= m_limit / wakeShare;
    if (wake && !hasThread(lock)) {
        writeWaitingJobs(lock);
        wake = false;
    }
    lock.unlock();
    if (wake)
        m_queued.notify_one();
    m_position += size + zeros;
    m_end = std::max(m_end, m_position);
}

void WriteBehindDataSink::drain()
{
    Lock lock(m_mutex);
    writeEverythingWaiting(lock);
    throwFailure(lock);
}

void WriteBehindDataSink::writeEverythingWaiting(Lock& lock)
{
    if (!m_thread.joinable())
        return writeWaitingJobs(lock);
    m_urgent = true;
    m_queued.notify_one();
    m_written.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
    m_urgent = false;
}

bool WriteBehindDataSink::hasThread(Lock&)
{
    if (m_thread.joinable())
        return true;
    if (m_threadRefused)
        return false;
    try {
        m_thread = std::thread(&WriteBehindDataSink::writeJobs, this);
        return true;
    } catch (const std::system_error&) {
        // Without a thread to be had, the writer's own takes the bytes, as it does for a short job, and to the end:
        // a system short of threads or memory would refuse again, and each try costs a stack's mapping.
        m_threadRefused = true;
        return false;
    }
}

void WriteBehindDataSink::throwFailure(Lock&)
{
    if (!m_failure)
        return;
    m_failureThrown = true;
    std::rethrow_exception(m_failure);
}

void WriteBehindDataSink::writeRun(const std::vector<Job>& run)
{
    if (run.front().zeros != 0)
        return writeZerosAt(*m_sink, run.front().offset, run.front().zeros);
    std::vector<std::span<const std::uint8_t>> pieces;
    pieces.reserve(run.size());
    for (const Job& job : run)
        pieces.emplace_back(job.bytes.data(), job.bytes.size());
    writeGatheredAt(*m_sink, run.front().offset, pieces);
}

void WriteBehindDataSink::writeJobs()
{
    Lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [&] {
            return m_stopping || (!m_jobs.empty() && (m_urgent || m_waitingBytes >= m_limit / wakeShare));
        });
        if (m_jobs.empty())
            return;
        writeWaitingJobs(lock);
    }
}

void WriteBehindDataSink::writeWaitingJobs(Lock& lock)
{
    m_busy = true;
    while (!m_jobs.empty()) {
        // Jobs that follow one another in the file go to the sink in one call; a run of zeros goes alone.
        std::vector<Job> run;
        std::uint64_t size = 0;
        do {
            size += m_jobs.front().bytes.size();
            run.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        } while (!m_jobs.empty() && run.size() < jobsACall && run.back().zeros == 0 && m_jobs.front().zeros == 0 &&
                 m_jobs.front().offset == run.back().offset + run.back().bytes.size());
        const bool failed = m_failure != nullptr;
        lock.unlock();

        std::exception_ptr failure;
        if (!failed) {
            try {
                writeRun(run);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        run.clear();

        lock.lock();
        if (failure && !m_failure)
            m_failure = failure;
        m_waitingBytes -= size;
        if (m_urgent && m_waitingBytes <= m_limit / 2)
            m_written.notify_one();
    }
    m_busy = false;
    m_written.notify_one();
}

} // namespace Vantrel::DataIO
