#include "DataIO/Network/PushPullCircularBuffer.h"

#include "DataIO/QVMemoryBlockFactory.h"

#include <algorithm>
#include <cstring>

namespace Vantrel::DataIO {

PushPullCircularBuffer::PushPullCircularBuffer(std::uint64_t capacity)
    : m_storage(QVMemoryBlockFactory::instance().create(capacity))
{
}

std::uint64_t PushPullCircularBuffer::write(const void* data, std::uint64_t size)
{
    const std::uint64_t capacity = m_storage.size();
    std::unique_lock lock(m_mutex);
    std::uint64_t stored = 0;
    while (stored < size) {
        m_spaceAvailable.wait(lock, [&] { return m_closed || fillCount() < capacity; });
        if (m_closed)
            break;
        const std::uint64_t position = m_bytesWritten % capacity;
        const std::uint64_t count = std::min({size - stored, capacity - fillCount(), capacity - position});
        std::memcpy(m_storage.data() + position, static_cast<const std::uint8_t*>(data) + stored, count);
        m_bytesWritten += count;
        stored += count;
        m_dataAvailable.notify_all();
    }
    return stored;
}

std::uint64_t PushPullCircularBuffer::read(void* buffer, std::uint64_t size)
{
    const std::uint64_t capacity = m_storage.size();
    std::unique_lock lock(m_mutex);
    std::uint64_t delivered = 0;
    while (delivered < size) {
        m_dataAvailable.wait(lock, [&] { return m_closed || fillCount() > 0; });
        if (fillCount() == 0)
            break;
        const std::uint64_t position = m_bytesRead % capacity;
        const std::uint64_t count = std::min({size - delivered, fillCount(), capacity - position});
        std::memcpy(static_cast<std::uint8_t*>(buffer) + delivered, m_storage.data() + position, count);
        m_bytesRead += count;
        delivered += count;
        m_spaceAvailable.notify_all();
    }
    return delivered;
}

void PushPullCircularBuffer::close()
{
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    m_dataAvailable.notify_all();
    m_spaceAvailable.notify_all();
}

void PushPullCircularBuffer::reset()
{
    const std::lock_guard lock(m_mutex);
    m_closed = false;
    m_bytesWritten = m_bytesRead = 0;
    m_dataAvailable.notify_all();
    m_spaceAvailable.notify_all();
}

bool PushPullCircularBuffer::closed() const
{
    const std::lock_guard lock(m_mutex);
    return m_closed;
}

std::uint64_t PushPullCircularBuffer::bytesRead() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytesRead;
}

} // namespace Vantrel::DataIO
