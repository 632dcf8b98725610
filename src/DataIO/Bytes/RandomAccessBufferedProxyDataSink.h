#pragma once

#include "DataIO/Bytes/CacheBuffer.h"
#include "DataIO/Bytes/IFlushable.h"

#include <cstdint>
#include <vector>

namespace Vantrel::DataIO {

/// Gathers small writes to a random-access sink in a fixed number of pages, and writes them all back, in the order of
/// the file, when it needs another. Large writes pass the pages by. For one thread at a time.
///
/// The destructor writes what is left but can only log a failure: call `flush` or `finish` before. A failed write-back
/// drops what it had not written, and both of these fail from then on.
class RandomAccessBufferedProxyDataSink final : public MXF::SDK::DataIO::RandomAccessDataSink, public IFlushable {
public:
    /// Pass an alignment of 0 unless the sink needs one: with any other, nearly all bytes are copied. Without one,
    /// slices from `smallestUncachedSlice` on pass the pages by too: lower it for a sink that keeps slices and hands
    /// many of them on in one call.
    RandomAccessBufferedProxyDataSink(MXF::SDK::DataIO::RandomAccessDataSink_ptr sink, std::uint64_t bufferSize,
                                      std::uint64_t alignment, std::uint64_t buffersCount,
                                      std::uint64_t smallestUncachedSlice = smallestUncachedTransfer);
    ~RandomAccessBufferedProxyDataSink() override;

    void write(const void* data, std::uint64_t size) override;
    /// Passes what it does not cache on as a slice; the pages go to the sink as bytes that it must copy to keep.
    void writeSlice(const MXF::SDK::DataIO::Slice& slice) override;
    /// Passes a long run on as a run, after what the pages hold.
    void writeZeros(std::uint64_t count) override;
    std::uint64_t absoluteOffset() const override { return m_position; }
    /// An offset that the sink refuses fails only when the bytes are written back.
    std::uint64_t seek(std::uint64_t offset) override { return m_position = offset; }

    void flush() override;
    void finish() override;

private:
    struct Page {
        std::uint64_t start;
        CacheBuffer buffer;
    };

    /// `whole`, if not null, holds the bytes.
    void writeBytes(const std::uint8_t* data, std::uint64_t size, const MXF::SDK::DataIO::Slice* whole);
    /// Each takes the first bytes of a write, and gives their number.
    std::uint64_t writeUncached(const std::uint8_t* data, std::uint64_t size, const MXF::SDK::DataIO::Slice* whole);
    std::uint64_t writeToPage(const std::uint8_t* data, std::uint64_t size);

    bool holdsBytesBeyondAGap() const;
    CacheBuffer& pageAt(std::uint64_t start);
    void writeBack();
    void deliverEverything();

    const MXF::SDK::DataIO::RandomAccessDataSink_ptr m_sink;
    const std::uint64_t m_pageSize;
    const std::uint64_t m_alignment;
    const std::uint64_t m_smallestUncachedSlice;
    std::vector<Page> m_pages; ///< Those in use come first, in the order of the file.
    std::size_t m_pagesInUse = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_gaplessEnd; ///< Every byte before this is in the sink or in a page.
    bool m_lostBytes = false;
};

} // namespace Vantrel::DataIO
