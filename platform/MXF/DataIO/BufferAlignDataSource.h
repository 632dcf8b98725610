#pragma once

#include "platform/MXF/DataIO/DataSource.h"
#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>

namespace MXF::SDK::DataIO {

/// Serves small reads from a buffer that it fills at aligned offsets. It reads ahead only as far as the source's
/// size is known, so over a growing file it blocks no sooner than the file itself would.
class BufferAlignDataSource final : public RandomAccessDataSource {
public:
    /// The source must outlive this object. The alignment is at least 1 and at most the buffer size.
    BufferAlignDataSource(RandomAccessDataSource& source, std::uint64_t bufferSize, std::uint64_t alignment);

    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override;
    std::uint64_t read(void* buffer, std::uint64_t size) override;
    std::uint64_t skip(std::uint64_t size) override;
    std::uint64_t remaining() const override;
    std::uint64_t seek(std::uint64_t offset) override;

private:
    std::uint64_t knownSize() const { return m_source.absoluteOffset() + m_source.remaining(); }
    bool isBuffered(std::uint64_t offset) const { return offset - m_bufferOffset < m_buffered; }
    std::uint64_t readFromSource(std::uint64_t offset, void* buffer, std::uint64_t size);
    void refill();

    RandomAccessDataSource& m_source;
    const std::uint64_t m_alignment;
    const Slice m_buffer;
    std::uint64_t m_bufferOffset = 0;
    std::uint64_t m_buffered = 0;
    std::uint64_t m_offset;
};

} // namespace MXF::SDK::DataIO
