/*
 * Passes bytes to the sink in the order they were written, either through one page or directly.
 * Each round of a write sends a large enough part straight on, or else copies what fits into the
 * page, which is written back once full.
 */
#include "DataIO/Bytes/BufferedProxyDataSink.h"

#include <algorithm>

namespace Vantrel::DataIO {

BufferedProxyDataSink::BufferedProxyDataSink(MXF::SDK::DataIO::DataSink_ptr sink, std::uint64_t bufferSize,
                                             std::uint64_t alignment)
    : m_sink(std::move(sink)), m_alignment(alignment), m_page(checkedPageSize(bufferSize), alignment, bufferSize)
{
}

BufferedProxyDataSink::~BufferedProxyDataSink()
{
    try {
        writeBack();
    } catch (...) {
        logFailedFinalWriteBack(L"BufferedProxyDataSink");
    }
}

void BufferedProxyDataSink::write(const void* data, std::uint64_t size)
{
    for (auto* next = static_cast<const std::uint8_t*>(data); size > 0;) {
        std::uint64_t count = uncachedPartOfWrite(next, size, cachedSize(), m_page.capacity(), m_alignment);
        if (count > 0) {
            // The cached bytes come earlier in the stream, so they must reach the sink first.
            writeBack();
            m_sink->write(next, count);
        } else {
            count = std::min(size, m_page.capacity() - cachedSize());
            m_page.write(cachedSize(), next, count);
        }
        m_position += count;
        next += count;
        size -= count;

        // A page left full would have no room in the next round, and the loop would repeat with a
        // count of 0.
        if (cachedSize() == m_page.capacity())
            writeBack();
    }
}

void BufferedProxyDataSink::flush()
{
    writeBack();
    flushIfFlushable(m_sink.get());
}

void BufferedProxyDataSink::finish()
{
    writeBack();
    m_sink->finish();
}

std::uint64_t BufferedProxyDataSink::cachedSize() const
{
    // Writes append from offset 0, so the dirty ranges merge into a single one, whose size is the
    // fill level.
    return m_page.dirtyRegions().empty() ? 0 : m_page.dirtyRegions().front().size;
}

void BufferedProxyDataSink::writeBack()
{
    if (cachedSize() == 0)
        return;
    m_sink->write(m_page.data(), cachedSize());
    m_page.markClean();
}

} // namespace Vantrel::DataIO
