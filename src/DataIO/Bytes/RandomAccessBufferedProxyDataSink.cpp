/*
 * Gathers small writes in pages and passes large or suitable ones straight to the sink. The first
 * m_pagesInUse pages are in use, sorted by their start, and the rest are free. m_gaplessEnd marks
 * how far the bytes are known to follow one another; bytes beyond it are held in pages so that the
 * gap can still be filled. Held pages are written back before anything goes directly to the sink,
 * and on flush, finish or destruction.
 */
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSink.h"

#include <algorithm>
#include <span>
#include <utility>

namespace Vantrel::DataIO {

RandomAccessBufferedProxyDataSink::RandomAccessBufferedProxyDataSink(MXF::SDK::DataIO::RandomAccessDataSink_ptr sink,
                                                                     std::uint64_t bufferSize, std::uint64_t alignment,
                                                                     std::uint64_t buffersCount,
                                                                     std::uint64_t smallestUncachedSlice)
    : m_sink(std::move(sink)), m_pageSize(checkedPageSize(bufferSize, buffersCount)), m_alignment(alignment),
      m_smallestUncachedSlice(smallestUncachedSlice), m_gaplessEnd(m_sink->absoluteOffset())
{
    // All pages are allocated here; later they only change places and are used again.
    while (m_pages.size() < buffersCount)
        m_pages.push_back({0, CacheBuffer(m_pageSize, alignment, m_pageSize)});
}

RandomAccessBufferedProxyDataSink::~RandomAccessBufferedProxyDataSink()
{
    try {
        // A destructor must not throw, so a failure here is only logged. A caller that has to know
        // of it calls finish() or flush() first.
        writeBack();
    } catch (...) {
        logFailedFinalWriteBack(L"RandomAccessBufferedProxyDataSink");
    }
}

void RandomAccessBufferedProxyDataSink::write(const void* data, std::uint64_t size)
{
    writeBytes(static_cast<const std::uint8_t*>(data), size, nullptr);
}

void RandomAccessBufferedProxyDataSink::writeSlice(const MXF::SDK::DataIO::Slice& slice)
{
    writeBytes(slice.data(), slice.size(), &slice);
}

void RandomAccessBufferedProxyDataSink::writeZeros(std::uint64_t count)
{
    // Bytes beyond a gap wait in the pages, where the writer may still fill it.
    if (count < MXF::SDK::DataIO::longZeroRun || m_position > m_gaplessEnd || holdsBytesBeyondAGap())
        return RandomAccessDataSink::writeZeros(count);
    // The held bytes are older and may lie where the zeros go; written later, they would replace
    // them.
    writeBack();
    writeZerosAt(*m_sink, m_position, count);
    m_position += count;
    m_gaplessEnd = std::max(m_gaplessEnd, m_position);
}

void RandomAccessBufferedProxyDataSink::writeBytes(const std::uint8_t* data, std::uint64_t size,
                                                   const MXF::SDK::DataIO::Slice* whole)
{
    for (const std::uint8_t* next = data; size > 0;) {
        std::uint64_t count = writeUncached(next, size, whole);
        if (count == 0)
            count = writeToPage(next, size);
        // With the end at 100, 50 bytes written at 100 move it to 150, while 50 bytes at 200 leave
        // it, since 100 to 200 is still a gap.
        if (m_position <= m_gaplessEnd)
            m_gaplessEnd = std::max(m_gaplessEnd, m_position + count);
        m_position += count;
        next += count;
        size -= count;
    }
}

std::uint64_t RandomAccessBufferedProxyDataSink::writeUncached(const std::uint8_t* data, std::uint64_t size,
                                                               const MXF::SDK::DataIO::Slice* whole)
{
    // Bytes beyond a gap wait in the pages, where the writer may still fill it.
    if (m_position > m_gaplessEnd)
        return 0;

    // A slice may go out from any address only where no alignment is asked for.
    const bool isSmallSlice = whole && m_alignment == 0 && size >= m_smallestUncachedSlice;
    const std::uint64_t count =
        isSmallSlice ? size : uncachedPartOfWrite(data, size, m_position % m_pageSize, m_pageSize, m_alignment);
    if (count == 0 || holdsBytesBeyondAGap())
        return 0;
    // As with zeros, older held bytes must reach the sink first, or they would later overwrite
    // these.
    writeBack();
    if (whole)
        writeSliceAt(*m_sink, m_position, whole->subSlice(data - whole->data(), count));
    else
        writeAt(*m_sink, m_position, data, count);
    return count;
}

bool RandomAccessBufferedProxyDataSink::holdsBytesBeyondAGap() const
{
    if (m_pagesInUse == 0)
        return false;
    // The pages are sorted, so the last one in use reaches furthest. It has a dirty region,
    // because a page is taken into use only to be written to at once.
    const Page& last = m_pages[m_pagesInUse - 1];
    return last.start + last.buffer.dirtyRegions().back().end() > m_gaplessEnd;
}

std::uint64_t RandomAccessBufferedProxyDataSink::writeToPage(const std::uint8_t* data, std::uint64_t size)
{
    const std::uint64_t offset = m_position % m_pageSize;
    // Stops at the end of the page. With pages of 4096, position 5000 and size 10000, the offset
    // is 904 and the count 3192; the caller's loop goes on in the page at 8192.
    const std::uint64_t count = std::min(size, m_pageSize - offset);
    pageAt(m_position - offset).write(offset, data, count);
    return count;
}

CacheBuffer& RandomAccessBufferedProxyDataSink::pageAt(std::uint64_t start)
{
    const auto firstFree = m_pages.begin() + m_pagesInUse;
    const auto place = std::ranges::lower_bound(m_pages.begin(), firstFree, start, {}, &Page::start);
    if (place != firstFree && place->start == start)
        return place->buffer;

    // With every page taken, all are written back and become free, so the second call finds room.
    if (firstFree == m_pages.end()) {
        writeBack();
        return pageAt(start);
    }
    // Moves the first free page into its sorted place and shifts the later ones by one. With 0 and
    // 8192 in use, a page for 4096 lands between them.
    std::rotate(place, firstFree, firstFree + 1);
    ++m_pagesInUse;
    place->start = start;
    // Writing back does not clear the regions of a page, so old ones must go before it is used
    // again.
    place->buffer.markClean();
    return place->buffer;
}

void RandomAccessBufferedProxyDataSink::writeBack()
{
    try {
        // The pages count as free before they are written, so a failure drops them and no later
        // call tries them again; m_lostBytes keeps that from going unnoticed.
        for (const Page& page : std::span(m_pages).first(std::exchange(m_pagesInUse, 0))) {
            for (const CacheBuffer::Region& region : page.buffer.dirtyRegions())
                writeAt(*m_sink, page.start + region.offset, page.buffer.data() + region.offset, region.size);
        }
    } catch (...) {
        m_lostBytes = true;
        throw;
    }
}

void RandomAccessBufferedProxyDataSink::deliverEverything()
{
    // An earlier failure may have been thrown from some write, so it is reported here again
    // instead of letting the output pass as complete.
    if (m_lostBytes)
        throwEarlierWriteBackFailed();
    writeBack();
}

void RandomAccessBufferedProxyDataSink::flush()
{
    deliverEverything();
    // The pages go first, so that the flush behind covers their bytes too.
    flushIfFlushable(m_sink.get());
}

void RandomAccessBufferedProxyDataSink::finish()
{
    deliverEverything();
    m_sink->finish();
}

} // namespace Vantrel::DataIO
