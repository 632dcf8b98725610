#pragma once

#include "DataIO/Bytes/IFlushable.h"
#include "platform/MXF/DataIO/DataSink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Vantrel::DataIO {

/// Hands the writes to a random-access sink to a thread of its own, so that the writer goes on while the system takes
/// the bytes; the thread starts when there are enough of them to be worth it. They reach the sink in the order of the
/// calls, and writes that follow one another in the file reach it in one call of `writeGathered`. Slices are kept as
/// they are, other bytes are copied; at most `limit` bytes wait at a time, unless one write alone is larger. For one
/// writing thread at a time.
///
/// A failure of the sink is thrown by the next call, and by every call after it; what was queued behind the failed
/// write is dropped. The destructor writes what is left but can only log a failure: call `flush` or `finish` before.
class WriteBehindDataSink final : public MXF::SDK::DataIO::RandomAccessDataSink, public IFlushable {
public:
    WriteBehindDataSink(MXF::SDK::DataIO::RandomAccessDataSink_ptr sink, std::uint64_t limit);
    ~WriteBehindDataSink() override;
    WriteBehindDataSink(const WriteBehindDataSink&) = delete;
    WriteBehindDataSink& operator=(const WriteBehindDataSink&) = delete;

    void write(const void* data, std::uint64_t size) override;
    void writeSlice(const MXF::SDK::DataIO::Slice& slice) override;
    /// A long run waits as its length alone, and reaches the sink as one run.
    void writeZeros(std::uint64_t count) override;
    std::uint64_t absoluteOffset() const override { return m_position; }
    /// Up to the end of what has been written it takes effect at once; beyond that, the sink decides, once it has
    /// received everything that waits.
    std::uint64_t seek(std::uint64_t offset) override;

    void flush() override;
    void finish() override;

private:
    struct Job {
        std::uint64_t offset;
        MXF::SDK::DataIO::Slice bytes;
        std::uint64_t zeros = 0; ///< In place of bytes.
    };
    using Lock = std::unique_lock<std::mutex>;

    void enqueue(MXF::SDK::DataIO::Slice bytes, std::uint64_t zeros = 0);
    /// Blocks until the sink has received everything that waits, and throws its failure.
    void drain();
    /// Hands everything that waits to the thread and waits for it, or writes it here where no thread has started.
    void writeEverythingWaiting(Lock& lock);
    void throwFailure(Lock&);
    /// Starts the thread unless it runs already; false if none could be had, now or at the first try.
    bool hasThread(Lock&);
    void writeJobs();
    /// Writes until no job waits, letting the lock go while the sink writes; on the thread, or on the writer's own.
    void writeWaitingJobs(Lock& lock);
    /// Jobs that follow one another in the file, or one run of zeros.
    void writeRun(const std::vector<Job>& run);

    const MXF::SDK::DataIO::RandomAccessDataSink_ptr m_sink;
    const std::uint64_t m_limit;
    std::uint64_t m_position;
    std::uint64_t m_end;              ///< Of everything written through this sink, or before it.
    MXF::SDK::DataIO::Slice m_copies; ///< Of the writer's small writes, which take its bytes one after another.
    std::uint64_t m_copiesUsed = 0;

    std::mutex m_mutex;
    std::condition_variable m_queued;  ///< For the thread.
    std::condition_variable m_written; ///< For the writer.
    std::deque<Job> m_jobs;
    std::uint64_t m_waitingBytes = 0; ///< In jobs that the thread has not finished.
    bool m_busy = false;              ///< The thread, or the writer in its place, is writing.
    bool m_urgent = false;            ///< The writer waits for the thread.
    bool m_stopping = false;
    std::exception_ptr m_failure;
    bool m_failureThrown = false; ///< To the writer, who then answers for it.
    /// Started when a quarter of the limit first waits: the writer of fewer bytes than that, a frame or two, writes
    /// them itself when it drains, which costs less than a thread's start and end.
    std::thread m_thread;
    bool m_threadRefused = false;
};

} // namespace Vantrel::DataIO
