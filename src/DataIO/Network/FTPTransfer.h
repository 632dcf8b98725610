#pragma once

#include "DataIO/Network/FTPSession.h"
#include "DataIO/Network/PushPullCircularBuffer.h"
#include "Utilities/Thread/DispatcherThread.h"

#include <cstdint>
#include <memory>

namespace Vantrel::DataIO {

/// Moves a file between the server and a ring on a thread of its own, one request at a time. The ring is closed when
/// the request ends, however it ends. The session is not to be touched while a request runs.
class FTPTransfer {
public:
    explicit FTPTransfer(FTPSession& session) : m_session(session) {}

    PushPullCircularBuffer& ring() { return m_ring; }

    void startDownload(std::uint64_t offset);

    /// The upload ends when the ring has been closed and has run empty.
    void startUpload();

    /// The request that was started last; null before the first and after `stop`.
    Utilities::Thread::IBackgroundJobFuture* future() const { return m_future.get(); }

    /// Ends the request, if any, and empties and reopens the ring.
    void stop();

    /// Waits for the request's end and throws its `IOError`, if it has one.
    void rethrowFailure() const;

    /// For destructors: gives a running request some seconds to abort, and logs anything but success.
    void abandon(const wchar_t* owner) noexcept;

private:
    class Job;

    void start(const std::shared_ptr<Job>& job);

    static constexpr std::uint64_t ringSize = 1 << 20;

    FTPSession& m_session;
    PushPullCircularBuffer m_ring{ringSize};
    std::shared_ptr<Utilities::Thread::IBackgroundJobFuture> m_future;
    std::unique_ptr<Utilities::Thread::DispatcherThread> m_dispatcher; ///< Last, so that it is joined first.
};

} // namespace Vantrel::DataIO
