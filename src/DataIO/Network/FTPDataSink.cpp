/*
 * Uploads what is written to a file on an FTP server. `write` fills the transfer's ring, from
 * which a background job started by the first write sends. `finish` closes the ring, waits for the
 * job and throws its failure; without it the destructor waits too, but can only log.
 */
#include "DataIO/Network/FTPDataSink.h"

#include "DataIO/Network/FTPTransfer.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"

namespace Vantrel::DataIO {

namespace {

constexpr std::int64_t completionTimeLimitMs = 180'000;

class FTPDataSink final : public MXF::SDK::DataIO::DataSink {
public:
    FTPDataSink(const std::wstring& url, std::uint32_t port) : m_session(url, port)
    {
        m_session.selectFileMethod(FTPSession::Address::Directory, [] { return true; });
    }

    ~FTPDataSink() override
    {
        // After `finish` the outcome has been told to the caller already.
        if (!m_transfer.future() || m_finished)
            return;
        if (!drain()) {
            VANTREL_LOG_ERROR(L"FTPDataSink::destructor failed to write all the data to target file as "
                              << completionTimeLimitMs << L"ms timeout elapsed. Aborting upload.");
        }
        m_transfer.abandon(L"FTPDataSink");
    }

    void write(const void* data, std::uint64_t size) override
    {
        if (!m_transfer.future())
            m_transfer.startUpload();
        if (m_transfer.ring().write(data, size) < size) {
            // The job's own failure says more, so it goes first; the general error is for an
            // upload that ended without one.
            m_transfer.rethrowFailure();
            KIV_THROW(IOError, L"FTP upload ended after " << m_offset << L" bytes, with more to write.");
        }
        // Counts the bytes handed to the ring, which the server may not have yet.
        m_offset += size;
    }

    std::uint64_t absoluteOffset() const override { return m_offset; }

    void finish() override
    {
        if (!m_transfer.future())
            return;
        // Set before anything here can throw, so that the destructor does not wait a second time.
        m_finished = true;
        if (!drain())
            m_transfer.future()->abort();
        m_transfer.rethrowFailure();
        if (m_transfer.future()->state() != Utilities::Thread::BackgroundJobState::SUCCEEDED) {
            KIV_THROW(IOError, L"Failed to write all the data to target file as " << completionTimeLimitMs
                                                                                  << L"ms timeout elapsed.");
        }
    }

private:
    /// Whether the upload has ended, well or badly, in time.
    bool drain()
    {
        // Marks the end of the data; without it the job would go on waiting for more.
        m_transfer.ring().close();
        return m_transfer.future()->wait(completionTimeLimitMs);
    }

    FTPSession m_session;
    // Declared after the session it uses, and so destroyed before it.
    FTPTransfer m_transfer{m_session};
    std::uint64_t m_offset = 0;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<MXF::SDK::DataIO::DataSink> createFTPDataSink(const std::wstring& url, std::uint32_t port)
{
    return std::make_unique<FTPDataSink>(url, port);
}

} // namespace Vantrel::DataIO
