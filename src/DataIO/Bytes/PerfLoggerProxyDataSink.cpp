/*
 * Wraps a sink so that each write and seek is forwarded inside a scoped performance record, while
 * the other calls go straight through.
 */
#include "DataIO/Bytes/PerfLoggerProxyDataSink.h"

#include "Utilities/IOOperationScopedPerfLogger.h"
#include "Utilities/PerformanceLoggerImpl.h"

namespace Vantrel::DataIO {

using Record = Utilities::IOOperationScopedPerfLogger;

PerfLoggerProxyDataSink::PerfLoggerProxyDataSink(MXF::SDK::DataIO::RandomAccessDataSink_ptr sink,
                                                 std::wstring streamName, const std::wstring& fileLabel)
    : m_sink(std::move(sink)), m_streamName(std::move(streamName))
{
    Utilities::PerformanceLoggerImpl::getInstance().writeMsg(L"**** Start working with File : " + fileLabel,
                                                             Utilities::PerformanceLoggerImpl::Write);
}

void PerfLoggerProxyDataSink::write(const void* data, std::uint64_t size)
{
    // Built before the write, so that it takes the offset at which the write starts.
    const Record record(Record::Write, m_streamName, m_sink->absoluteOffset(), 0, size);
    m_sink->write(data, size);
}

std::uint64_t PerfLoggerProxyDataSink::seek(std::uint64_t offset)
{
    Record record(Record::WriteSeek, m_streamName, m_sink->absoluteOffset(), 0, offset);
    const std::uint64_t reached = m_sink->seek(offset);
    // Reached only if the seek succeeded; when it throws, the record gets no returned value.
    record.setReturnedIOVal(reached);
    return reached;
}

} // namespace Vantrel::DataIO
