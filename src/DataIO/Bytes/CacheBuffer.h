#pragma once

#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Vantrel::DataIO {

/// One page of a cache, which knows the ranges that have been written into it.
class CacheBuffer {
public:
    struct Region {
        std::uint64_t end() const { return offset + size; }

        std::uint64_t offset;
        std::uint64_t size;
    };

    CacheBuffer(std::uint64_t capacity, std::uint64_t alignment, std::uint64_t validSize);
    CacheBuffer(CacheBuffer&&) = default;
    CacheBuffer& operator=(CacheBuffer&&) = default;

    std::uint8_t* data() const { return m_page.data(); }
    std::uint64_t capacity() const { return m_page.size(); }

    /// The bytes from the start of the page that may be read and written.
    std::uint64_t validSize() const { return m_validSize; }
    void setValidSize(std::uint64_t size) { m_validSize = size; }

    /// Throws `NotImplemented` beyond the valid size.
    void write(std::uint64_t offset, const void* bytes, std::uint64_t size);

    /// In ascending order; no two of them overlap or touch.
    const std::vector<Region>& dirtyRegions() const { return m_regions; }
    void markClean() { m_regions.clear(); }

private:
    void markDirty(std::uint64_t offset, std::uint64_t end);

    MXF::SDK::DataIO::Slice m_page;
    std::vector<Region> m_regions;
    std::uint64_t m_validSize;
};

// What the caches have in common.

/// From this size on, a call of its own costs a transfer less than being copied through a page.
inline constexpr std::uint64_t smallestUncachedTransfer = 64 << 10;

/// How much of a write at `offsetInPage` should go straight to the sink. With an alignment the sink is taken to be
/// unbuffered, and so gets nothing but whole pages from aligned memory.
std::uint64_t uncachedPartOfWrite(const void* data, std::uint64_t size, std::uint64_t offsetInPage,
                                  std::uint64_t pageSize, std::uint64_t alignment);

/// Gives the page size. Throws `InvalidValue` for a size or a count of 0.
std::uint64_t checkedPageSize(std::uint64_t bufferSize, std::uint64_t buffersCount = 1);

/// Seeks only if the sink stands elsewhere, and throws `IOError` if it does not get there.
void writeAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset, const void* data, std::uint64_t size);
/// The same with bytes that will not change, which the sink may keep.
void writeSliceAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset,
                  const MXF::SDK::DataIO::Slice& slice);
void writeZerosAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset, std::uint64_t count);
/// The pieces one after the other from `offset` on.
void writeGatheredAt(MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset,
                     std::span<const std::span<const std::uint8_t>> pieces);

/// Logs the current exception, which a destructor cannot pass on.
void logFailedFinalWriteBack(const wchar_t* cacheName) noexcept;

/// Throws `IOError`, for a cache that has dropped bytes which it had accepted.
[[noreturn]] void throwEarlierWriteBackFailed();

} // namespace Vantrel::DataIO
