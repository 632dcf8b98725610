#include "DataIO/Network/FTPTransfer.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <atomic>

namespace Vantrel::DataIO {

using namespace Utilities::Thread;

namespace {

constexpr std::int64_t noTimeLimit = -1;
constexpr std::int64_t abortTimeLimitMs = 10'000;

} // namespace

class FTPTransfer::Job final : public IBackgroundJob {
public:
    Job(FTPSession& session, PushPullCircularBuffer& ring) : m_session(session), m_ring(ring) {}

    void run() override
    {
        VANTREL_LOG_DEBUG(L"FTPTransferJob run ()");
        const int result = m_session.perform();
        VANTREL_LOG_DEBUG(L"FTPTransferJob run () - closing buffer");
        m_ring.close();
        VANTREL_LOG_DEBUG(L"FTPTransferJob run () - checking error state: " << result);
        if (result != CURLE_OK && !m_aborted)
            KIV_THROW(IOError,
                      L"Curl library returned the following error: " << result << L": " << m_session.errorText());
        VANTREL_LOG_DEBUG(L"FTPTransferJob run () - finished");
    }

    void abort() override
    {
        VANTREL_LOG_DEBUG(L"FTPTransferJob abort ()");
        // The flag comes first, or an upload would take the closed ring for the end of a complete file.
        m_aborted = true;
        VANTREL_LOG_DEBUG(L"FTPTransferJob abort () - resetting buffer");
        m_ring.close();
    }

    static int checkAbortedCallback(void* job, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
    try {
        VANTREL_LOG_DEBUG(L"FTPTransferJob checkAbortedCallback () was called");
        const int aborted = static_cast<Job*>(job)->m_aborted;
        VANTREL_LOG_DEBUG(L"FTPTransferJob checkAbortedCallback () returning aborted = " << aborted);
        return aborted;
    } catch (...) {
        return 1;
    }

    static std::size_t receiveDataCallback(char* data, std::size_t size, std::size_t count, void* job) noexcept
    try {
        VANTREL_LOG_DEBUG(L"FTPTransferJob receiveDataCallback () was called");
        PushPullCircularBuffer& ring = static_cast<Job*>(job)->m_ring;
        if (ring.closed()) {
            VANTREL_LOG_DEBUG(L"FTPTransferJob receiveDataCallback () buffer not awailable or closed");
            return size * count;
        }
        VANTREL_LOG_DEBUG(L"FTPTransferJob receiveDataCallback () writing data to buffer");
        const std::uint64_t written = ring.write(data, size * count);
        VANTREL_LOG_DEBUG(L"FTPTransferJob receiveDataCallback () wrote " << written << L" bytes");
        return written;
    } catch (...) {
        return CURL_WRITEFUNC_ERROR;
    }

    static std::size_t sendDataCallback(char* buffer, std::size_t size, std::size_t count, void* job) noexcept
    {
        Job& self = *static_cast<Job*>(job);
        const std::uint64_t delivered = self.m_ring.read(buffer, size * count);
        return self.m_aborted ? CURL_READFUNC_ABORT : delivered;
    }

private:
    FTPSession& m_session;
    PushPullCircularBuffer& m_ring;
    std::atomic<bool> m_aborted = false;
};

void FTPTransfer::startDownload(std::uint64_t offset)
{
    const auto job = std::make_shared<Job>(m_session, m_ring);
    m_session.configureTransfer();
    m_session.setOption(CURLOPT_RANGE, (std::to_string(offset) + "-").c_str(), L"Unable to set cURL seek offset: ");
    m_session.setOption(CURLOPT_WRITEFUNCTION, Job::receiveDataCallback, L"Unable to set cURL pull callback: ");
    m_session.setOption(CURLOPT_WRITEDATA, job.get(), L"Unable to configure cURL download: ");
    start(job);
}

void FTPTransfer::startUpload()
{
    const auto job = std::make_shared<Job>(m_session, m_ring);
    m_session.configureTransfer();
    m_session.setOption(CURLOPT_UPLOAD, 1L, L"Unable to configure cURL upload: ");
    m_session.setOption(CURLOPT_READFUNCTION, Job::sendDataCallback, L"Unable to set cURL push callback: ");
    m_session.setOption(CURLOPT_READDATA, job.get(), L"Unable to configure cURL download: ");
    start(job);
}

void FTPTransfer::start(const std::shared_ptr<Job>& job)
{
    m_session.setOption(CURLOPT_XFERINFOFUNCTION, Job::checkAbortedCallback, L"Unable to set curl abort callback: ");
    m_session.setOption(CURLOPT_XFERINFODATA, job.get(), L"Unable to configure cURL abort callback: ");
    if (!m_dispatcher)
        m_dispatcher = std::make_unique<DispatcherThread>();
    m_future = m_dispatcher->queueJob(job, DispatcherJobPriority::Normal);
}

void FTPTransfer::stop()
{
    if (m_future) {
        m_future->abort();
        m_future->wait(noTimeLimit);
        m_future.reset();
    }
    m_ring.reset();
}

void FTPTransfer::rethrowFailure() const
{
    m_future->wait(noTimeLimit);
    if (const std::exception_ptr error = m_future->error())
        std::rethrow_exception(error);
}

void FTPTransfer::abandon(const wchar_t* owner) noexcept
try {
    if (!m_future->finished()) {
        m_future->abort();
        m_future->wait(abortTimeLimitMs);
    }

    const BackgroundJobState state = m_future->state();
    if (state == BackgroundJobState::FAILED)
        rethrowFailure();
    if (state != BackgroundJobState::SUCCEEDED)
        VANTREL_LOG_ERROR(owner << L"::destructor data transfer failed in state '" << to_string(state) << L"'.");
} catch (const Exceptions::BaseException& failure) {
    VANTREL_LOG_ERROR(owner << L"::destructor data transfer failed: " << failure.what() << L".");
} catch (...) {
    VANTREL_LOG_ERROR(owner << L"::destructor data transfer failed with unknown exception.");
}

} // namespace Vantrel::DataIO
