/*
 * Implements a cache page that records which of its bytes were written, and the helpers that
 * caches share. A write copies into the page and merges its range into a sorted list, which the
 * owner reads to write the bytes back and then clears. The positioned writes all go through one
 * seek that checks where the sink ended up. The remaining helpers decide what bypasses the page
 * and report failures.
 */
#include "DataIO/Bytes/CacheBuffer.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "platform/MXF/Types/WideTextException.h"

#include <algorithm>
#include <cstring>

namespace Vantrel::DataIO {
namespace {

// Rethrows the exception being handled to find its type, so it may only be called while one is
// handled; otherwise the bare `throw` ends the program.
std::wstring textOfCurrentException()
{
    try {
        throw;
    } catch (const Exceptions::BaseException& exception) {
        return KIV_TEXT(exception.what());
    } catch (const MXF::SDK::Templates::WideTextException& exception) {
        return KIV_TEXT(exception.what());
    } catch (const std::exception& exception) {
        return KIV_TEXT(exception.what());
    } catch (...) {
        return L"Unknown exception was caught.";
    }
}

} // namespace

CacheBuffer::CacheBuffer(std::uint64_t capacity, std::uint64_t alignment, std::uint64_t validSize)
    : m_page(QVMemoryBlockFactory::instance().create(capacity, alignment)), m_validSize(validSize)
{
}

void CacheBuffer::write(std::uint64_t offset, const void* bytes, std::uint64_t size)
{
    KIV_ENFORCE(offset + size <= m_validSize, NotImplemented,
                L"BufferedProxyDataSink doesn't allow writing over valid buffer size.");
    // An empty write must stop here, or a region of size 0 would enter the list.
    if (size == 0)
        return;
    std::memcpy(data() + offset, bytes, size);
    markDirty(offset, offset + size);
}

void CacheBuffer::markDirty(std::uint64_t offset, std::uint64_t end)
{
    // The range from `first` up to `last` holds the regions that overlap or touch the new one.
    // With 0 to 10 and 20 to 30 dirty, marking 10 to 20 selects both and leaves a single region
    // from 0 to 30.
    const auto first = std::ranges::lower_bound(m_regions, offset, {}, &Region::end);
    const auto last = std::ranges::upper_bound(m_regions, end, {}, &Region::offset);
    if (first == last) {
        m_regions.insert(first, {offset, end - offset});
        return;
    }
    const std::uint64_t mergedOffset = std::min(offset, first->offset);
    *first = {mergedOffset, std::max(end, std::prev(last)->end()) - mergedOffset};
    m_regions.erase(std::next(first), last);
}

std::uint64_t uncachedPartOfWrite(const void* data, std::uint64_t size, std::uint64_t offsetInPage,
                                  std::uint64_t pageSize, std::uint64_t alignment)
{
    if (size < smallestUncachedTransfer)
        return 0;
    // Without an alignment the fill level of the page does not matter, but the caller then has to
    // write the cached bytes before these.
    if (alignment == 0)
        return size;
    const bool aligned = offsetInPage == 0 && reinterpret_cast<std::uintptr_t>(data) % alignment == 0;
    // For an aligned write of 150000 bytes at the start of an empty 65536-byte page, 131072 go
    // directly and 18928 are left for the page. A write smaller than the page gives 0.
    return aligned ? size - size % pageSize : 0;
}

// Returns its argument so that a constructor can check the size in its initializer list, before
// the page is allocated.
std::uint64_t checkedPageSize(std::uint64_t bufferSize, std::uint64_t buffersCount)
{
    KIV_ENFORCE(bufferSize > 0, InvalidValue, L"Buffer size shall be greater than 0.");
    KIV_ENFORCE(buffersCount > 0, InvalidValue, L"Buffers count shall be greater than 0.");
    return bufferSize;
}

namespace {

void seekTo(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset)
{
    // If the seek ends elsewhere, the exception leaves before the caller writes anything at the
    // wrong place.
    if (sink.absoluteOffset() != offset) {
        if (const std::uint64_t reached = sink.seek(offset); reached != offset)
            KIV_THROW(IOError,
                      L"Request to seek to position " << offset << L" resulted in a position " << reached << L".");
    }
}

} // namespace

void writeAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset, const void* data, std::uint64_t size)
{
    seekTo(sink, offset);
    sink.write(data, size);
}

void writeSliceAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset,
                  const MXF::SDK::DataIO::Slice& slice)
{
    seekTo(sink, offset);
    sink.writeSlice(slice);
}

void writeZerosAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset, std::uint64_t count)
{
    seekTo(sink, offset);
    sink.writeZeros(count);
}

void writeGatheredAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset,
                     std::span<const std::span<const std::uint8_t>> pieces)
{
    seekTo(sink, offset);
    sink.writeGathered(pieces);
}

// Call it from a `catch` block only, as the text comes from the exception being handled.
void logFailedFinalWriteBack(const wchar_t* cacheName) noexcept
{
    VANTREL_LOG_ERROR(L"Exception caught trying to flush " << cacheName << L" during destruction: "
                                                           << textOfCurrentException());
}

void throwEarlierWriteBackFailed()
{
    KIV_THROW(IOError, L"Cached bytes were lost when an earlier write failed.");
}

} // namespace Vantrel::DataIO
