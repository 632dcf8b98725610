/*
 * Serves reads from a file whose length is polled by a thread of its own. One mutex guards the
 * length, the end of growth, the stored error, the file handle and the positions kept per thread.
 * The polling thread updates the length and signals m_changed, on which waiting readers sleep. If
 * polling fails, the error is stored and growth ends; the next public call that goes through
 * lockAndReportError() throws it.
 */
#include "DataIO/Bytes/GrowingFileDataSource.h"

#include "Kiv/Log.h"
#include "Utilities/Thread/RefusedThread.h"

#include <algorithm>
#include <utility>

namespace Vantrel::DataIO {
namespace {

// Polled, because a writer on another machine raises no event here.
constexpr std::chrono::milliseconds refreshPeriod{100};
// Only the time until a warning is logged; the wait itself goes on after it.
constexpr std::chrono::seconds longestSilentWait{10};

} // namespace

// The thread is started in the body, when every member that it uses has been built.
GrowingFileDataSource::GrowingFileDataSource(std::wstring name, std::wstring path, bool waitForData, Watching watching)
    : m_name(std::move(name)), m_path(std::move(path)), m_waitsForData(waitForData),
      m_file(m_path, Kiv::DataIO::FileIO::OpenForRead), m_fileSize(m_file.size())
{
    if (watching == Watching::fromOpening)
        watch();
}

GrowingFileDataSource::~GrowingFileDataSource()
{
    {
        // The lock must be released before the join: the thread needs the mutex to wake from its
        // wait and see the flag.
        const Lock lock(m_mutex);
        finishGrowing();
    }
    if (m_refreshThread.joinable())
        m_refreshThread.join();
}

void GrowingFileDataSource::watch()
{
    const Lock lock(m_mutex);
    // The thread stays joinable after its function has returned, so a second call never replaces
    // it. A new thread waits for the mutex until this call lets go.
    if (!m_growingFinished && !m_refreshThread.joinable())
        m_refreshThread = Utilities::Thread::startThread(L"the length of the growing file " + m_path,
                                                         [this] { refreshLengthUntilFinished(); });
}

void GrowingFileDataSource::refreshLengthUntilFinished()
{
    VANTREL_LOG_INFO(L"[" << m_name << L"] Starting GrowingFileDataSource length refreshing thread.");
    try {
        Lock lock(m_mutex);
        // The wait gives up the mutex, so readers can work between two looks. It returns false
        // when the period has passed and true once growth has ended.
        while (!m_changed.wait_for(lock, refreshPeriod, [this] { return m_growingFinished; }))
            refreshLength();
        lock.unlock();
        VANTREL_LOG_INFO(L"[" << m_name << L"] Clean exiting GrowingFileDataSource length refreshing thread.");
    } catch (...) {
        // The lock taken in the try block was released as the exception left it, so locking again
        // here does not deadlock.
        const Lock lock(m_mutex);
        m_error = std::current_exception();
        finishGrowing();
    }
    VANTREL_LOG_INFO(L"[" << m_name << L"] Exiting GrowingFileDataSource length refreshing thread.");
}

void GrowingFileDataSource::refreshLength()
{
    // Any change counts, so a file that became shorter also restarts the silence and wakes the
    // waiting readers.
    if (const std::uint64_t length = m_file.size(); length != m_fileSize) {
        m_fileSize = length;
        m_lastGrowth = std::chrono::steady_clock::now();
        m_changed.notify_all();
    }
}

void GrowingFileDataSource::finishGrowing()
{
    m_growingFinished = true;
    m_changed.notify_all();
}

void GrowingFileDataSource::signalGrowingFinished()
{
    const Lock lock = lockAndReportError();
    // After the end the length stays as it is, even if the file changes later.
    if (m_growingFinished)
        return;
    // Under one hold of the lock: whoever sees the end of growth takes the size as final.
    finishGrowing();
    refreshLength();
}

GrowingFileDataSource::Lock GrowingFileDataSource::lockAndReportError() const
{
    Lock lock(m_mutex);
    // The exchange clears the error, so exactly one call throws it; later calls work with the last
    // known length. The lock is returned so that the check and the caller's work happen under one
    // hold.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return lock;
}

/// 0 also when the file has become shorter than the position.
std::uint64_t GrowingFileDataSource::available() const
{
    // Without the minimum the subtraction would wrap around: at position 500 in a file cut to 300
    // it gives 0, at position 100 it gives 200.
    return m_fileSize - std::min(position(), m_fileSize);
}

void GrowingFileDataSource::waitForData(Lock& lock)
{
    // Runs on the waiting thread, so position() is the reader's own.
    const auto mayGoOn = [this] { return m_growingFinished || available() > 0; };
    if (m_changed.wait_for(lock, longestSilentWait, mayGoOn))
        return;

    VANTREL_LOG_WARN(L"Waiting for data to arrive in [" << m_name << L" : " << m_path << L"] since "
                                                        << longestSilentWait.count() << L" seconds. Current position: "
                                                        << position() << L". Current file length: " << m_fileSize
                                                        << L".");
    m_changed.wait(lock, mayGoOn);
    VANTREL_LOG_INFO(L"Done waiting for data in [" << m_name << L" : " << m_path << L"]. Current position: "
                                                   << position() << L". Current file length: " << m_fileSize << L".");
}

std::uint64_t GrowingFileDataSource::read(void* buffer, std::uint64_t size)
{
    Lock lock = lockAndReportError();
    // A read of no bytes never blocks.
    if (m_waitsForData && size > 0)
        waitForData(lock);

    // The wait may have ended because growth did, in which case there can be nothing to give and
    // the read returns 0.
    size = std::min(size, available());
    if (size == 0)
        return 0;
    // All threads share the one handle, which may stand where another thread's read left it.
    if (m_file.position() != position())
        m_file.seek(position());
    m_file.read(buffer, size);
    position() += size;
    return size;
}

std::uint64_t GrowingFileDataSource::seek(std::uint64_t offset)
{
    const Lock lock = lockAndReportError();
    // An offset past the length is cut, not refused: 500 in a file of 300 gives 300.
    return position() = std::min(offset, m_fileSize);
}

std::uint64_t GrowingFileDataSource::skip(std::uint64_t size)
{
    const Lock lock = lockAndReportError();
    size = std::min(size, available());
    position() += size;
    return size;
}

std::uint64_t GrowingFileDataSource::absoluteOffset() const
{
    const Lock lock = lockAndReportError();
    return position();
}

std::uint64_t GrowingFileDataSource::remaining() const
{
    const Lock lock = lockAndReportError();
    return available();
}

bool GrowingFileDataSource::endOfStream() const
{
    const Lock lock = lockAndReportError();
    // A reader that has caught up with a file still growing is not at its end, as more may come.
    return m_growingFinished && available() == 0;
}

bool GrowingFileDataSource::expectedTotalSize(std::uint64_t& size) const
{
    const Lock lock = lockAndReportError();
    // While the file grows, the caller's size is left untouched.
    if (m_growingFinished)
        size = m_fileSize;
    return m_growingFinished;
}

bool GrowingFileDataSource::isGrowingFinished() const
{
    const Lock lock = lockAndReportError();
    return m_growingFinished;
}

/// Whoever asks decides whether the file has stopped growing, so the length is looked at now: the watch's last look
/// may be older than the asker's hang interval when its thread has not run, as on a busy machine.
std::chrono::microseconds GrowingFileDataSource::timeSinceLastGrowing()
{
    const Lock lock = lockAndReportError();
    if (!m_growingFinished) {
        try {
            refreshLength();
        } catch (...) {
            // As when the watch fails: the growth ends, and this caller is the first to hear why.
            finishGrowing();
            throw;
        }
    }
    // If the look above found a new length, m_lastGrowth was just set and the result is close to
    // 0. After the end of growth the value simply keeps rising.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_lastGrowth);
}

} // namespace Vantrel::DataIO
