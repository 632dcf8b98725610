#include "DataIO/Bytes/RandomAccessBufferedProxyDataSinkSource.h"

#include "DataIO/Bytes/ILocalSource.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <cstring>

namespace Vantrel::DataIO {
namespace {

constexpr std::uint64_t windowSize = 16 << 10;
/// A content package of a picture and eight channels in elements of their own takes five to look at.
constexpr std::size_t windowsKept = 8;
/// A header or an index takes a few windows. Only a longer run of small reads is worth a page.
constexpr std::uint64_t runWorthAPage = 4 * windowSize;
/// What a window does not hold of a read this large goes straight into the caller's memory: through windows it would
/// take as many calls of the source and a copy besides. The sound of a frame is as large as that.
constexpr std::uint64_t largeRead = windowSize;
/// A window between two large reads is loaded in multiples of this, so that stretches of a little more than the last
/// ones still fit.
constexpr std::uint64_t stretchGranule = 512;

std::uint64_t copyOut(const CacheBuffer& page, std::uint64_t offset, std::uint8_t* buffer, std::uint64_t size)
{
    const std::uint64_t count = offset < page.validSize() ? std::min(size, page.validSize() - offset) : 0;
    std::memcpy(buffer, page.data() + offset, count);
    return count;
}

} // namespace

RandomAccessBufferedProxyDataSinkSource::RandomAccessBufferedProxyDataSinkSource(
    MXF::SDK::DataIO::RandomAccessDataSource_ptr source, MXF::SDK::DataIO::RandomAccessDataSink_ptr sink,
    std::uint64_t bufferSize, std::uint64_t alignment, std::uint64_t buffersCount)
    : m_source(std::move(source)), m_sink(std::move(sink)), m_pageSize(checkedPageSize(bufferSize, buffersCount)),
      m_alignment(alignment), m_pageCount(buffersCount), m_allowsUncachedReads(!m_sink && isLocalSource(*m_source)),
      m_streaming(dynamic_cast<const MXF::SDK::DataIO::StreamingDataSource*>(m_source.get())),
      m_size(m_source->absoluteOffset() + m_source->remaining())
{
}

RandomAccessBufferedProxyDataSinkSource::~RandomAccessBufferedProxyDataSinkSource()
{
    try {
        writeBackAll();
    } catch (...) {
        logFailedFinalWriteBack(L"RandomAccessBufferedProxyDataSinkSource");
    }
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::dataEnd() const
{
    if (m_streaming) {
        std::uint64_t finalSize = 0;
        if (!m_streaming->expectedTotalSize(finalSize))
            return m_source->absoluteOffset() + m_source->remaining();
        m_size = std::max(m_size, finalSize);
        m_streaming = nullptr;
    }
    return m_size;
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::seek(std::uint64_t offset)
{
    const std::uint64_t end = dataEnd();
    return m_position = m_streaming || m_sink ? offset : std::min(offset, end);
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::skip(std::uint64_t size)
{
    size = std::min(size, remaining());
    m_position += size;
    return size;
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::remaining() const
{
    return std::max(dataEnd(), m_position) - m_position;
}

bool RandomAccessBufferedProxyDataSinkSource::endOfStream() const
{
    return remaining() == 0 && !m_streaming;
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::read(void* buffer, std::uint64_t size)
{
    KIV_ENFORCE(buffer != nullptr, IOError, L"Input buffer is null.");

    // Limited also while the source grows: it may end meanwhile, and a page's padding must not pass for data.
    size = std::min(size, remaining());
    if (size >= largeRead)
        noteStretchBeforeLargeRead();
    std::uint64_t done = 0;
    while (done < size) {
        const std::uint64_t count =
            readSome(static_cast<std::uint8_t*>(buffer) + done, size - done, size - done >= largeRead);
        if (count == 0)
            break;
        m_position += count;
        done += count;
    }
    return done;
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::readSome(std::uint8_t* buffer, std::uint64_t size,
                                                                bool isLargeRead)
{
    if (Window* window = windowAtPosition())
        return readFromWindow(*window, buffer, size);
    if (!m_allowsUncachedReads || m_pages.contains(m_position - m_position % m_pageSize))
        return readFromPage(buffer, size);

    if (isLargeRead) {
        const std::uint64_t count = readSource(m_position, buffer, size);
        m_uncachedEnd = m_position + count;
        return count;
    }
    if (m_windows.empty() || m_position - m_windowStart > runWorthAPage)
        m_runStart = m_position;
    if (!followsUncachedRead() && m_position - m_runStart >= runWorthAPage)
        return readFromPage(buffer, size);
    return readFromWindow(loadWindow(size), buffer, size);
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::readFromPage(std::uint8_t* buffer, std::uint64_t size)
{
    const std::uint64_t offset = m_position % m_pageSize;
    return copyOut(pageAt(m_position - offset), offset, buffer, size);
}

std::uint64_t RandomAccessBufferedProxyDataSinkSource::readFromWindow(Window& window, std::uint8_t* buffer,
                                                                      std::uint64_t size)
{
    window.lastUse = ++m_windowUses;
    return copyOut(window.bytes, m_position - window.start, buffer, size);
}

RandomAccessBufferedProxyDataSinkSource::Window* RandomAccessBufferedProxyDataSinkSource::windowAtPosition()
{
    const auto holds = [this](const Window& window) {
        return m_position >= window.start && m_position - window.start < window.bytes.validSize();
    };
    const auto window = std::ranges::find_if(m_windows, holds);
    return window == m_windows.end() ? nullptr : &*window;
}

/// It ends where a window kept further on begins, which holds the bytes from there.
RandomAccessBufferedProxyDataSinkSource::Window&
RandomAccessBufferedProxyDataSinkSource::loadWindow(std::uint64_t wanted)
{
    if (m_windows.size() < windowsKept)
        m_windows.push_back({CacheBuffer(windowSize, m_alignment, 0), 0, 0});
    Window& window = *std::ranges::min_element(m_windows, {}, &Window::lastUse);
    window.bytes.setValidSize(0);
    std::uint64_t length = windowLength(wanted);
    for (const Window& other : m_windows) {
        if (other.start > m_position && other.bytes.validSize() > 0)
            length = std::min(length, other.start - m_position);
    }
    window.start = m_windowStart = m_position;
    window.bytes.setValidSize(readSource(m_position, window.bytes.data(), length));
    return window;
}

/// Just after a large read, the window need hold no more than the keys and small items up to the next one, as the
/// last stretches between large reads did: what it held beyond them would be the first bytes of the next value, which
/// the caller then copies out of it where its own read could have taken them from the source. A read that goes past
/// them is of a frame unlike the last ones (a small picture, a data element, the rest of a value just above a large
/// read, a partition's packs), where the small reads that follow would each load a short window.
std::uint64_t RandomAccessBufferedProxyDataSinkSource::windowLength(std::uint64_t wanted) const
{
    if (m_stretchesSeen == 0 || !followsUncachedRead())
        return windowSize;
    const std::size_t known = std::min(m_stretchesSeen, m_stretches.size());
    const std::uint64_t longest = *std::max_element(m_stretches.begin(), m_stretches.begin() + known);
    // Far beyond that stretch, as where the packets after a value are looked at before the value is read, a stretch
    // like the last ones begins: the window holds its keys and small values, and the reads that come back for them
    // find it kept.
    const std::uint64_t sinceLargeRead = m_position - *m_uncachedEnd;
    const std::uint64_t left =
        sinceLargeRead > longest + windowSize ? longest : longest - std::min(longest, sinceLargeRead);
    const std::uint64_t length =
        std::clamp((left + stretchGranule - 1) / stretchGranule * stretchGranule, stretchGranule, windowSize);
    return wanted > length ? windowSize : length;
}

void RandomAccessBufferedProxyDataSinkSource::noteStretchBeforeLargeRead()
{
    if (!m_uncachedEnd || m_position < *m_uncachedEnd)
        return;
    m_stretches[m_stretchesSeen++ % m_stretches.size()] = m_position - *m_uncachedEnd;
}

/// Asks for no more than is there, because a growing source would wait for the rest.
std::uint64_t RandomAccessBufferedProxyDataSinkSource::readSource(std::uint64_t offset, std::uint8_t* buffer,
                                                                  std::uint64_t size)
{
    if (m_source->absoluteOffset() != offset) {
        if (const std::uint64_t reached = m_source->seek(offset); reached != offset)
            KIV_THROW(IOError, L"Request to seek source to position " << offset << L" resulted in a position "
                                                                      << reached << L".");
    }
    size = std::min(size, m_source->remaining());
    return size == 0 ? 0 : m_source->read(buffer, size);
}

void RandomAccessBufferedProxyDataSinkSource::write(const void* data, std::uint64_t size)
{
    KIV_ENFORCE(m_sink != nullptr, OperationNotAllowed, L"Cannot write through a cache that has no sink.");
    for (auto* next = static_cast<const std::uint8_t*>(data); size > 0;) {
        const std::uint64_t offset = m_position % m_pageSize;
        const std::uint64_t count = std::min(size, m_pageSize - offset);
        pageAt(m_position - offset).write(offset, next, count);
        m_position += count;
        m_size = std::max(m_size, m_position);
        next += count;
        size -= count;
    }
}

CacheBuffer& RandomAccessBufferedProxyDataSinkSource::pageAt(std::uint64_t start)
{
    auto page = m_pages.find(start);
    if (page == m_pages.end() && m_pages.size() < m_pageCount) {
        page = m_pages.try_emplace(start, m_pageSize, m_alignment, 0).first;
    } else if (page == m_pages.end()) {
        writeBack(m_pages.begin()->first, m_pages.begin()->second);
        auto lowest = m_pages.extract(m_pages.begin());
        lowest.key() = start;
        lowest.mapped().setValidSize(0);
        page = m_pages.insert(std::move(lowest)).position;
    }

    if (page->second.validSize() < m_pageSize)
        load(start, page->second);
    return page->second;
}

void RandomAccessBufferedProxyDataSinkSource::load(std::uint64_t start, CacheBuffer& page)
{
    std::uint64_t valid = page.validSize();
    bool atEnd = start + valid >= dataEnd();
    if (atEnd) {
        atEnd = !m_streaming;
    } else {
        valid += readSource(start + valid, page.data() + valid, m_pageSize - valid);
        atEnd = m_source->endOfStream();
    }

    // Only a writer needs the rest of the page. To a reader, zeros would hide a source that ended too soon.
    if (atEnd && m_sink) {
        std::memset(page.data() + valid, 0, m_pageSize - valid);
        valid = m_pageSize;
    }
    page.setValidSize(valid);
}

void RandomAccessBufferedProxyDataSinkSource::writeBack(std::uint64_t start, CacheBuffer& page)
{
    const std::vector<CacheBuffer::Region>& regions = page.dirtyRegions();
    if (regions.empty())
        return;

    // One write from an aligned offset, which an unbuffered file can take directly.
    const std::uint64_t first = regions.front().offset - (m_alignment == 0 ? 0 : regions.front().offset % m_alignment);
    try {
        writeAt(*m_sink, start + first, page.data() + first, regions.back().end() - first);
    } catch (...) {
        m_pages.clear();
        m_lostBytes = true;
        throw;
    }
    page.markClean();
}

void RandomAccessBufferedProxyDataSinkSource::writeBackAll()
{
    for (auto& [start, page] : m_pages)
        writeBack(start, page);
}

void RandomAccessBufferedProxyDataSinkSource::deliverEverything()
{
    if (m_lostBytes)
        throwEarlierWriteBackFailed();
    writeBackAll();
}

void RandomAccessBufferedProxyDataSinkSource::flush()
{
    deliverEverything();
    flushIfFlushable(m_sink.get());
}

void RandomAccessBufferedProxyDataSinkSource::finish()
{
    deliverEverything();
    if (m_sink)
        m_sink->finish();
}

void RandomAccessBufferedProxyDataSinkSource::forget()
{
    deliverEverything();
    m_pages.clear();
    m_windows.clear();
}

} // namespace Vantrel::DataIO
