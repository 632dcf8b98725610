#pragma once

#include "DataIO/Bytes/GrowingFileDataSource.h"
#include "Op1a/MXFGrowingSourceStatus.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Vantrel::DataIO {

/// A local MXF file that may still be being written. Its growth ends when its footer partition is complete.
///
/// The constructor looks for the footer once, so a finished file never counts as growing. Otherwise a thread looks
/// again whenever the file has not grown for a while; if that thread fails, the growth ends and the one call that
/// comes next throws the failure.
class MXFGrowingSource final : public MXF::SDK::DataIO::RandomAccessDataSource,
                               public MXF::SDK::DataIO::StreamingDataSource,
                               public MXFGrowingSourceStatus,
                               public ILocalSource {
public:
    /// Throws `IOError` if the file cannot be opened.
    explicit MXFGrowingSource(const std::wstring& path);
    ~MXFGrowingSource() override;

    std::uint64_t absoluteOffset() const override { return source().absoluteOffset(); }
    bool endOfStream() const override { return source().endOfStream(); }
    std::uint64_t read(void* buffer, std::uint64_t size) override { return source().read(buffer, size); }
    std::uint64_t skip(std::uint64_t size) override { return source().skip(size); }
    std::uint64_t remaining() const override { return source().remaining(); }
    void discard() override { source().discard(); }
    std::uint64_t seek(std::uint64_t offset) override { return source().seek(offset); }

    bool expectedTotalSize(std::uint64_t& size) const override { return source().expectedTotalSize(size); }
    bool isClosed() const override { return isGrowingFinished(); }

    std::chrono::microseconds timeSinceLastSeenGrowing() const override { return source().timeSinceLastGrowing(); }
    bool isGrowingFinished() const override { return source().isGrowingFinished(); }
    void signalGrowingFinished() override;
    void giveUpOnGrowth() override;
    bool wasGivenUp() const override { return m_givenUp; }
    std::uint64_t availableFileSize() const override { return remaining() + absoluteOffset(); }
    void pauseWhileGrowing(std::chrono::milliseconds longest) const override;

private:
    class FooterSearch;

    /// The main source, unless the search has left a failure to be thrown.
    GrowingFileDataSource& source() const;

    void searchForFooter();
    bool performFooterCheck();
    void finishGrowing() noexcept;

    mutable GrowingFileDataSource m_source;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finished;
    bool m_isFinished = false;
    std::atomic<bool> m_givenUp = false;
    mutable std::exception_ptr m_pendingError;
    std::unique_ptr<FooterSearch> m_footerSearch; ///< Only the searcher releases it, under the mutex.

    std::thread m_searchThread;
};

} // namespace Vantrel::DataIO
