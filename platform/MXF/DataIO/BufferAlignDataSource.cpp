#include "platform/MXF/DataIO/BufferAlignDataSource.h"

#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace MXF::SDK::DataIO {

BufferAlignDataSource::BufferAlignDataSource(RandomAccessDataSource& source, std::uint64_t bufferSize,
                                             std::uint64_t alignment)
    : m_source(source), m_alignment(alignment), m_buffer(Slice::allocate(bufferSize)), m_offset(source.absoluteOffset())
{
    MXF_ENFORCE(alignment > 0 && alignment <= bufferSize, Exceptions::InvalidValue,
                "The buffer must hold at least one aligned unit.");
}

bool BufferAlignDataSource::endOfStream() const
{
    return remaining() == 0 && m_source.seek(m_offset) <= m_offset && m_source.endOfStream();
}

std::uint64_t BufferAlignDataSource::read(void* buffer, std::uint64_t size)
{
    auto* const destination = static_cast<std::uint8_t*>(buffer);
    std::uint64_t done = 0;
    while (done < size) {
        if (!isBuffered(m_offset) && size - done < m_buffer.size() && remaining() > 0)
            refill();
        if (!isBuffered(m_offset)) {
            const std::uint64_t count = readFromSource(m_offset, destination + done, size - done);
            m_offset += count;
            return done + count;
        }
        const std::uint64_t start = m_offset - m_bufferOffset;
        const std::uint64_t count = std::min(size - done, m_buffered - start);
        std::memcpy(destination + done, m_buffer.data() + start, count);
        m_offset += count;
        done += count;
    }
    return done;
}

std::uint64_t BufferAlignDataSource::skip(std::uint64_t size)
{
    const std::uint64_t start = m_offset;
    return seek(start + std::min(size, std::numeric_limits<std::uint64_t>::max() - start)) - start;
}

std::uint64_t BufferAlignDataSource::remaining() const
{
    return std::max(knownSize(), m_offset) - m_offset;
}

std::uint64_t BufferAlignDataSource::seek(std::uint64_t offset)
{
    return m_offset = isBuffered(offset) ? offset : m_source.seek(offset);
}

std::uint64_t BufferAlignDataSource::readFromSource(std::uint64_t offset, void* buffer, std::uint64_t size)
{
    if (m_source.absoluteOffset() != offset && m_source.seek(offset) != offset)
        return 0;
    return m_source.read(buffer, size);
}

void BufferAlignDataSource::refill()
{
    m_buffered = 0;
    m_bufferOffset = m_offset - m_offset % m_alignment;
    m_buffered =
        readFromSource(m_bufferOffset, m_buffer.data(), std::min(m_buffer.size(), knownSize() - m_bufferOffset));
}

} // namespace MXF::SDK::DataIO
