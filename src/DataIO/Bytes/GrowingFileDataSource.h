#pragma once

#include "DataIO/Bytes/ILocalSource.h"
#include "Kiv/DataIO/FileHandler.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace Vantrel::DataIO {

/// A local file that another program is still writing; a thread of its own looks at the length ten times a second.
///
/// Any thread may call, and each has a position of its own, which starts at 0. The growth ends, for good, with
/// `signalGrowingFinished` or when the length cannot be had; that failure is thrown by the one call that comes next.
class GrowingFileDataSource final : public MXF::SDK::DataIO::RandomAccessDataSource,
                                    public MXF::SDK::DataIO::StreamingDataSource,
                                    public ILocalSource {
public:
    /// When the thread starts to look at the length. Until then the length is the one at the opening, or at the end
    /// of growth: an owner that can tell a finished file at once spares it the thread.
    enum class Watching { fromOpening, onRequest };

    /// `name` is for the log. Throws `IOError` if the file cannot be opened, and `OSError` if the system refuses the
    /// thread.
    GrowingFileDataSource(std::wstring name, std::wstring path, bool waitForData,
                          Watching watching = Watching::fromOpening);
    ~GrowingFileDataSource() override;

    /// Starts the thread unless it runs or the growth has ended; throws `OSError` if the system refuses it.
    void watch();

    /// Gives what is there. A source that waits blocks, without a time limit, for the first byte or the end of growth.
    std::uint64_t read(void* buffer, std::uint64_t size) override;

    /// Both stop at the present length.
    std::uint64_t seek(std::uint64_t offset) override;
    std::uint64_t skip(std::uint64_t size) override;

    std::uint64_t absoluteOffset() const override;
    std::uint64_t remaining() const override;
    bool endOfStream() const override;
    bool expectedTotalSize(std::uint64_t& size) const override;
    bool isClosed() const override { return isGrowingFinished(); }

    bool isGrowingFinished() const;
    /// Takes the present length as the final one and releases the readers that wait.
    void signalGrowingFinished();
    /// Looks at the length first while the file grows, so that bytes which the thread has yet to see end the silence.
    std::chrono::microseconds timeSinceLastGrowing();

private:
    using Lock = std::unique_lock<std::mutex>;

    /// The start of every public call.
    Lock lockAndReportError() const;
    void refreshLengthUntilFinished();

    // These need the lock.
    std::uint64_t& position() const { return m_positions[std::this_thread::get_id()]; }
    std::uint64_t available() const;
    void refreshLength();
    void finishGrowing();
    void waitForData(Lock& lock);

    const std::wstring m_name;
    const std::wstring m_path;
    const bool m_waitsForData;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed; ///< The length has, or the growth has ended.
    Kiv::DataIO::FileHandler m_file;
    std::uint64_t m_fileSize;
    std::chrono::steady_clock::time_point m_lastGrowth = std::chrono::steady_clock::now();
    bool m_growingFinished = false;
    mutable std::exception_ptr m_error;
    mutable std::map<std::thread::id, std::uint64_t> m_positions;

    std::thread m_refreshThread;
};

} // namespace Vantrel::DataIO
