/*
 * Wraps a source so that reads, skips and seeks are forwarded through one helper, which keeps a
 * scoped performance record around each call.
 */
#include "DataIO/Bytes/PerfLoggerProxyDataSource.h"

#include "Utilities/IOOperationScopedPerfLogger.h"
#include "Utilities/PerformanceLoggerImpl.h"

namespace Vantrel::DataIO {
namespace {

using Record = Utilities::IOOperationScopedPerfLogger;

// Runs the call while the record is alive and returns its result unchanged. The position and the
// end are taken first, because the call moves the source: at position 100 with 400 bytes
// remaining, the record gets 100 and 500. If the call throws, no returned value is set and the
// exception goes on to the caller.
template <class Call>
std::uint64_t timed(Record::OperationName operation, const std::wstring& streamName,
                    const MXF::SDK::DataIO::BoundedDataSource& source, std::uint64_t requested, Call call)
{
    const std::uint64_t position = source.absoluteOffset();
    Record record(operation, streamName, position, position + source.remaining(), requested);
    const std::uint64_t result = call();
    record.setReturnedIOVal(result);
    return result;
}

} // namespace

PerfLoggerProxyDataSource::PerfLoggerProxyDataSource(MXF::SDK::DataIO::RandomAccessDataSource_ptr source,
                                                     std::wstring streamName, const std::wstring& fileLabel)
    : m_source(std::move(source)), m_streamName(std::move(streamName))
{
    Utilities::PerformanceLoggerImpl::getInstance().writeMsg(L"**** Start working with File : " + fileLabel,
                                                             Utilities::PerformanceLoggerImpl::Read);
}

std::uint64_t PerfLoggerProxyDataSource::read(void* buffer, std::uint64_t size)
{
    return timed(Record::Read, m_streamName, *m_source, size, [&] { return m_source->read(buffer, size); });
}

std::uint64_t PerfLoggerProxyDataSource::skip(std::uint64_t size)
{
    return timed(Record::Skip, m_streamName, *m_source, size, [&] { return m_source->skip(size); });
}

std::uint64_t PerfLoggerProxyDataSource::seek(std::uint64_t offset)
{
    // For a seek, the requested value is the target offset, not a count of bytes.
    return timed(Record::ReadSeek, m_streamName, *m_source, offset, [&] { return m_source->seek(offset); });
}

} // namespace Vantrel::DataIO
