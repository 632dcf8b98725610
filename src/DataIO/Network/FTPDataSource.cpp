/*
 * Reads a file on an FTP server as a stream, with seeking where the server can restart a download.
 * Opening learns the file's size and tests for restarts, which decides the kind of source handed
 * out; both kinds forward to one implementation. The first read starts a background download at
 * the current position, and later reads take from its ring. A seek either reads on over a short
 * gap or stops the download, and the next read then starts another from the new position.
 */
#include "DataIO/Network/FTPDataSource.h"

#include "DataIO/Network/FTPTransfer.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <algorithm>

namespace Vantrel::DataIO {

namespace {

/// Up to this far ahead, reading on is quicker than connecting anew.
constexpr std::uint64_t longestSkipByReading = 1 << 20;

class FTPDataSourceImpl {
public:
    FTPDataSourceImpl(const std::wstring& url, std::uint32_t port) : m_session(url, port)
    {
        // The check also stores the size, so `m_filesize` is known once this returns.
        m_session.selectFileMethod(FTPSession::Address::File, [this] { return takeRemoteSize(); });
        m_randomAccess = serverRestarts();
        if (!m_randomAccess)
            VANTREL_LOG_INFO(L"Specified FTP server does not support random access.");
    }

    ~FTPDataSourceImpl()
    {
        if (!m_transfer.future() || m_transfer.future()->finished())
            return;
        VANTREL_LOG_DEBUG(L"FTPDataSource beeing aborted");
        m_transfer.abandon(L"FTPDataSource");
    }

    bool randomAccess() const { return m_randomAccess; }
    std::uint64_t position() const { return m_position; }
    std::uint64_t remaining() const { return m_filesize - m_position; }

    std::uint64_t read(void* buffer, std::uint64_t size)
    {
        // At the end no download is started, so seeking there and reading costs no connection.
        if (remaining() == 0)
            return 0;
        if (!m_transfer.future())
            m_transfer.startDownload(m_position);

        // Cut to what the file still has, so that a short count can only mean a download that
        // ended early. At 90 of 100 bytes, a read of 50 wants 10; getting 4 is an error at 94.
        const std::uint64_t wanted = std::min(size, remaining());
        const std::uint64_t delivered = m_transfer.ring().read(buffer, wanted);
        m_position += delivered;
        if (delivered < wanted) {
            m_transfer.rethrowFailure();
            KIV_THROW(IOError, L"FTP download ended after " << m_position << L" of " << m_filesize << L" bytes.");
        }
        return delivered;
    }

    void seek(std::uint64_t position)
    {
        KIV_ENFORCE(position <= m_filesize, IOError, L"Cannot read outside the bounds of the file.");
        // Without restarts the gap has to be read. The plain source can only skip, so `position`
        // is never behind the current one in that case.
        if (!m_randomAccess || isJustAhead(position)) {
            readUpTo(position);
        } else {
            // Whatever was downloaded ahead is given up; nothing is fetched until the next read.
            m_transfer.stop();
            m_position = position;
        }
    }

private:
    bool takeRemoteSize()
    {
        const std::int64_t size = m_session.remoteSize();
        // Zero fails the check like a negative size, so an opened file has at least one byte.
        if (size <= 0)
            return false;
        VANTREL_LOG_INFO(L"FTPDataSource has input file of size " << size << L" to download.");
        m_filesize = size;
        return true;
    }

    bool serverRestarts()
    {
        const wchar_t* const failure = L"Unable to configure cURL QUOTE option: ";
        // "REST 0" takes the offset back, which would otherwise apply to the first download.
        const CurlList commands = createCurlList({"REST 1", "*REST 0"});
        // The asterisk lets libcurl carry on if that command is refused, so only "REST 1" decides
        // the result.
        m_session.setOption(CURLOPT_QUOTE, commands.get(), failure);
        const CURLcode result = m_session.perform();
        // libcurl keeps the pointer and does not copy the list, so the option must be cleared
        // before `commands` is freed. It also keeps later transfers from sending the commands
        // again.
        m_session.setOption(CURLOPT_QUOTE, static_cast<curl_slist*>(nullptr), failure);
        // Only a refused command counts as no support; another error leaves random access on.
        return result != CURLE_QUOTE_ERROR;
    }

    bool isJustAhead(std::uint64_t position) const
    {
        const bool downloading = m_transfer.future() && !m_transfer.future()->finished();
        // The order matters: for a position behind, the unsigned difference would wrap. From
        // 1,000,000, a seek to 2,000,000 reads on, as the gap is within 1,048,576; one to
        // 2,100,000 connects anew.
        return downloading && position >= m_position && position - m_position <= longestSkipByReading;
    }

    void readUpTo(std::uint64_t position)
    {
        char dropped[16384];
        // Each `read` delivers all it is asked for or throws, so the loop ends as long as the
        // position lies within the file, which `seek` has checked.
        while (m_position < position)
            read(dropped, std::min<std::uint64_t>(sizeof dropped, position - m_position));
    }

    FTPSession m_session;
    FTPTransfer m_transfer{m_session};
    bool m_randomAccess = true;
    std::uint64_t m_filesize = 0;
    std::uint64_t m_position = 0;
};

/// What the two kinds of source have in common.
template <class Interface>
class BasicFTPDataSource : public Interface {
public:
    explicit BasicFTPDataSource(std::unique_ptr<FTPDataSourceImpl> impl) : m_impl(std::move(impl)) {}

    std::uint64_t absoluteOffset() const override { return m_impl->position(); }
    bool endOfStream() const override { return m_impl->remaining() == 0; }
    std::uint64_t read(void* buffer, std::uint64_t size) override { return m_impl->read(buffer, size); }

    std::uint64_t skip(std::uint64_t size) override
    {
        // Comparing with what remains, not with a sum, keeps a huge size from wrapping past the
        // check.
        KIV_ENFORCE(size <= m_impl->remaining(), IOError, L"Cannot read outside the bounds of the file.");
        m_impl->seek(m_impl->position() + size);
        return size;
    }

protected:
    const std::unique_ptr<FTPDataSourceImpl> m_impl;
};

using FTPDataSource = BasicFTPDataSource<MXF::SDK::DataIO::DataSource>;

class RandomAccessFTPDataSource final : public BasicFTPDataSource<MXF::SDK::DataIO::RandomAccessDataSource> {
public:
    using BasicFTPDataSource::BasicFTPDataSource;

    std::uint64_t remaining() const override { return m_impl->remaining(); }

    std::uint64_t seek(std::uint64_t offset) override
    {
        m_impl->seek(offset);
        return offset;
    }
};

} // namespace

std::unique_ptr<MXF::SDK::DataIO::DataSource> createFTPDataSource(const std::wstring& url, std::uint32_t port)
{
    auto impl = std::make_unique<FTPDataSourceImpl>(url, port);
    // The caller can tell from the type whether it may seek, so the test has to be made before the
    // source is built.
    if (impl->randomAccess())
        return std::make_unique<RandomAccessFTPDataSource>(std::move(impl));
    return std::make_unique<FTPDataSource>(std::move(impl));
}

} // namespace Vantrel::DataIO
