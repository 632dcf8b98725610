/*
 * Loads the head of a source into pages up front, then serves reads and skips by moving one
 * position that stops at the end.
 */
#include "DataIO/Bytes/BufferedDataSource.h"

#include "DataIO/QVMemoryBlockFactory.h"

namespace Vantrel::DataIO {

BufferedDataSource::BufferedDataSource(const MXF::SDK::DataIO::DataSource_ptr& source, std::uint64_t bufferSize,
                                       std::uint64_t buffersCount)
{
    while (m_pages.slice_count() < buffersCount) {
        MXF::SDK::DataIO::Slice page(QVMemoryBlockFactory::instance().create(bufferSize));
        page.truncate(source->read(page.data(), bufferSize));
        m_pages.push_back(std::move(page));
        // A short page is taken as the end of the source: 250 bytes in pages of 100 give 100, 100
        // and 50.
        if (m_pages.back().size() < bufferSize)
            break;
    }
}

std::uint64_t BufferedDataSource::read(void* buffer, std::uint64_t size)
{
    // Must precede `skip`, which moves the position that the copy starts from.
    m_pages.copyTo(m_position, {static_cast<std::uint8_t*>(buffer), std::min(size, remaining())});
    return skip(size);
}

std::uint64_t BufferedDataSource::skip(std::uint64_t size)
{
    size = std::min(size, remaining());
    m_position += size;
    return size;
}

} // namespace Vantrel::DataIO
