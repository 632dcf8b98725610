#pragma once

#include "DataIO/Bytes/CacheBuffer.h"
#include "DataIO/Bytes/IFlushable.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Vantrel::DataIO {

/// A page cache over a random-access source and, optionally, a sink on the same bytes. For one thread at a time.
///
/// Over a source that is still growing it never waits: a read gives what is there, perhaps nothing, and `seek` may go
/// beyond it. Without a sink and over an `ILocalSource`, large reads go straight into the caller's memory.
///
/// The destructor writes what is left but can only log a failure: call `flush` or `finish` before. A failed write-back
/// drops all pages, and both of these fail from then on.
class RandomAccessBufferedProxyDataSinkSource : public MXF::SDK::DataIO::RandomAccessDataSink,
                                                public MXF::SDK::DataIO::RandomAccessDataSource,
                                                public IFlushable {
public:
    /// The sink may be null. Pages are allocated when they are needed.
    RandomAccessBufferedProxyDataSinkSource(MXF::SDK::DataIO::RandomAccessDataSource_ptr source,
                                            MXF::SDK::DataIO::RandomAccessDataSink_ptr sink, std::uint64_t bufferSize,
                                            std::uint64_t alignment, std::uint64_t buffersCount);
    ~RandomAccessBufferedProxyDataSinkSource() override;

    std::uint64_t read(void* buffer, std::uint64_t size) override;
    /// Throws `OperationNotAllowed` without a sink.
    void write(const void* data, std::uint64_t size) override;

    std::uint64_t seek(std::uint64_t offset) override;
    std::uint64_t skip(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_position; }
    std::uint64_t remaining() const override;
    bool endOfStream() const override;

    void flush() override;
    void finish() override;
    /// Writes back what it holds and lets go of every page, so that bytes written to the file past it are read from
    /// then on, and never written over with what a page held.
    void forget();

private:
    std::uint64_t dataEnd() const;
    std::uint64_t readSource(std::uint64_t offset, std::uint8_t* buffer, std::uint64_t size);

    /// Each gives some of the bytes at the position, and their number.
    std::uint64_t readSome(std::uint8_t* buffer, std::uint64_t size, bool isLargeRead);
    std::uint64_t readFromPage(std::uint8_t* buffer, std::uint64_t size);

    struct Window {
        CacheBuffer bytes;
        std::uint64_t start;
        std::uint64_t lastUse;
    };

    /// The window that holds the position, if one does.
    Window* windowAtPosition();
    bool followsUncachedRead() const { return m_uncachedEnd && m_position - *m_uncachedEnd < m_pageSize; }
    /// `wanted` is what the read that loads it asks for.
    Window& loadWindow(std::uint64_t wanted);
    std::uint64_t windowLength(std::uint64_t wanted) const;
    std::uint64_t readFromWindow(Window& window, std::uint8_t* buffer, std::uint64_t size);
    void noteStretchBeforeLargeRead();

    CacheBuffer& pageAt(std::uint64_t start);
    void load(std::uint64_t start, CacheBuffer& page);
    void writeBack(std::uint64_t start, CacheBuffer& page);
    void writeBackAll();
    void deliverEverything();

    const MXF::SDK::DataIO::RandomAccessDataSource_ptr m_source;
    const MXF::SDK::DataIO::RandomAccessDataSink_ptr m_sink;
    const std::uint64_t m_pageSize;
    const std::uint64_t m_alignment;
    const std::uint64_t m_pageCount;
    const bool m_allowsUncachedReads;

    mutable const MXF::SDK::DataIO::StreamingDataSource* m_streaming; ///< Null once the size is final.
    mutable std::uint64_t m_size;
    std::uint64_t m_position = 0;
    std::map<std::uint64_t, CacheBuffer> m_pages; ///< By their offset in the source.
    bool m_lostBytes = false;

    /// Serve the small reads between two large ones, where a page would also load, and so copy twice, the next large
    /// one; and those that hop from partition to partition, where it would load megabytes for nothing. A few are
    /// kept, the one used longest ago loaded again: a reader that looks at the keys of a content package's packets
    /// before it reads their values loads one at each key, and comes back to the first.
    std::vector<Window> m_windows;
    std::uint64_t m_windowUses = 0;
    std::uint64_t m_windowStart = 0; ///< Of the one loaded last.
    std::uint64_t m_runStart = 0;    ///< Of the windows that have followed each other closely.
    std::optional<std::uint64_t> m_uncachedEnd;
    /// The bytes from the end of a large read to the start of the next, for the last few; a hop over a partition's
    /// packs makes one long stretch, which passes.
    std::array<std::uint64_t, 16> m_stretches{};
    std::size_t m_stretchesSeen = 0;
};

} // namespace Vantrel::DataIO
