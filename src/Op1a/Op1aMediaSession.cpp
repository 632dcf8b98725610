/*
 * Chooses and builds the session for an OP1a input. For an FTP address the source is opened here,
 * and whether it can seek decides between the two session classes. Every other job gets a session
 * whose container works out the path and opens the file later. The sessions do no reading
 * themselves: they own the container and hand it out.
 */
#include "Op1a/Op1aMediaSession.h"

#include "DataIO/Bytes/BufferedDataSource.h"
#include "DataIO/Network/FTPDataSource.h"
#include "DataIO/Network/URLParsing.h"
#include "Utilities/QVPathUtils.h"

#include <Vantrel/FileBasedAsset.h>

#include <memory>
#include <utility>

namespace Vantrel::Op1a {

using MXF::SDK::DataIO::DataSource_ptr;
using MXF::SDK::DataIO::RandomAccessDataSource;
using MXF::SDK::DataIO::RandomAccessDataSource_ptr;

namespace {

constexpr std::size_t sequentialBufferSize = 10 << 20;
// Ten buffers of 10 << 20 = 10485760 bytes come to 100 MiB.
constexpr std::size_t sequentialBufferCount = 10;

MediaSessionInternal_ptr createFTPSession(const JobDefinition& job, const std::wstring& url)
{
    const DataSource_ptr source = DataIO::createFTPDataSource(url);
    const std::wstring name = DataIO::URLParsing::normalizedUrl(DataIO::URLParsing::parseUrl(url));
    // A source that can seek is wrapped in the page cache before the container gets it, because
    // the container uses a source that it is given as it stands. One that cannot seek is buffered
    // by the other session's constructor.
    if (const auto seekable = std::dynamic_pointer_cast<RandomAccessDataSource>(source))
        return Core::makeShared<Op1aMediaSession>(job, createBufferedMXFReadingSource(seekable, name), name);
    return Core::makeShared<NonRandomAccessOp1aMediaSession>(job, source, name, sequentialBufferSize,
                                                             sequentialBufferCount);
}

} // namespace

Op1aMediaSession::Op1aMediaSession(const JobDefinition& job) : MediaSessionInternal(job), m_container(job) {}

Op1aMediaSession::Op1aMediaSession(const JobDefinition& job, RandomAccessDataSource_ptr source, std::wstring path)
    : MediaSessionInternal(job), m_container(std::move(source), std::move(path))
{
}

void Op1aMediaSession::takeInputAsFinal()
{
    // The container tells the source at once if it is open, and otherwise when it opens it.
    m_container.takeFileAsFinal();
}

NonRandomAccessOp1aMediaSession::NonRandomAccessOp1aMediaSession(const JobDefinition& job, const DataSource_ptr& source,
                                                                 std::wstring path, std::size_t bufferSize,
                                                                 std::size_t bufferCount)
    : MediaSessionInternal(job),
      m_container(std::make_shared<DataIO::BufferedDataSource>(source, bufferSize, bufferCount), std::move(path))
{
}

MediaSessionInternal_ptr createOp1aMediaSession(const JobDefinition& job)
{
    // A job without a path is refused by the container, with the message that says why.
    if (const auto* asset = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
        asset && asset->mediaFilePathsCount() > 0) {
        // A file URL is decoded first, so the FTP test sees the path that it stands for.
        const std::wstring path = Utilities::QVPathUtils::decodeIfFileURL(asset->mediaFilePath(0));
        if (Utilities::QVPathUtils::isFTPURL(path.c_str()))
            return createFTPSession(job, path);
    }
    return Core::makeShared<Op1aMediaSession>(job);
}

} // namespace Vantrel::Op1a
