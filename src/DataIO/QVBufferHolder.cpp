/*
 * Implements a handle to a range of a shared buffer: cropping moves offsets and sizes and copies
 * no bytes, so the parts refer to the same memory.
 */
#include <Vantrel/QVBufferHolder.h>

#include "Core/AdaptBuffer.h"
#include "Kiv/Assert.h"

#include <utility>

namespace Vantrel::DataIO {

QVBufferHolder::QVBufferHolder(IQVBuffer* buffer)
{
    if (buffer) {
        // No reference is added here, so the holder takes over the caller's, and the last copy
        // releases it.
        m_buffer.reset(buffer, [](IQVBuffer* unused) { unused->release(); });
        m_size = buffer->size();
    }
}

QVBufferHolder::QVBufferHolder(std::size_t size, std::size_t alignment)
    : QVBufferHolder(Core::adapt_buffer(Kiv::DataIO::BufferHolder(size, alignment)))
{
}

QVBufferHolder QVBufferHolder::cropBegin(std::size_t offset)
{
    // With 10 bytes and an offset of 4, cropEnd leaves the first 4 here and returns 6. The
    // exchange swaps these roles, so the 4 are returned and the 6 stay.
    const QVBufferHolder rest = cropEnd(offset);
    return std::exchange(*this, rest);
}

QVBufferHolder QVBufferHolder::cropEnd(std::size_t offset)
{
    // Must come before the subtraction, which would wrap around for a larger offset.
    KIV_ENFORCE(m_size >= offset, InvalidValue, L"Buffer is too small to crop specified number of bytes.");
    // Taken first, because the next step narrows this holder.
    const QVBufferHolder rest = window(offset, m_size - offset);
    *this = window(0, offset);
    return rest;
}

QVBufferHolder QVBufferHolder::window(std::size_t offset, std::size_t size) const
{
    QVBufferHolder result;
    // An empty window holds no reference, so it does not keep the memory alive.
    if (size != 0) {
        result.m_buffer = m_buffer;
        result.m_size = size;
        result.m_offset = m_offset + offset;
    }
    return result;
}

} // namespace Vantrel::DataIO
