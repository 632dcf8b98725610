/*
 * Allocates blocks and splits them without copying: both crops build their parts with `window`,
 * and a block is freed when its last holder lets go.
 */
#include "Kiv/DataIO/BufferHolder.h"

#include "Kiv/Assert.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace Kiv::DataIO {

BufferHolder::BufferHolder(std::size_t size, std::size_t alignment) : m_size(size)
{
    KIV_ENFORCE((alignment & (alignment - 1)) == 0, InvalidValue,
                L"Invalid memory alignment value. Memory alignment could only be a power of 2.");
    // Keeps `size + alignment` below from wrapping round to a block that is too small.
    if (size > SIZE_MAX - alignment)
        throw std::bad_alloc();

    const std::shared_ptr<unsigned char[]> block(new unsigned char[size + alignment]());
    // Lies between 1 and `alignment`: for 16, an address ending in 0x8 moves on by 8 and one
    // already aligned by 16, which the extra bytes cover.
    const std::size_t padding = alignment ? alignment - reinterpret_cast<std::uintptr_t>(block.get()) % alignment : 0;
    m_start = {block, block.get() + padding};
}

BufferHolder BufferHolder::copyOf(const void* data, std::size_t size)
{
    BufferHolder copy(size);
    std::copy_n(static_cast<const unsigned char*>(data), size, copy.ptr());
    return copy;
}

BufferHolder BufferHolder::cropBegin(std::size_t offset)
{
    // Cropping a copy leaves this holder unchanged if `cropEnd` throws for an offset beyond the
    // size.
    BufferHolder head = *this;
    *this = head.cropEnd(offset);
    return head;
}

BufferHolder BufferHolder::cropEnd(std::size_t offset)
{
    KIV_ENFORCE(m_size >= offset, InvalidValue, L"Buffer is too small to crop specified number of bytes.");
    BufferHolder tail = window(offset, m_size - offset);
    *this = window(0, offset);
    return tail;
}

BufferHolder BufferHolder::window(std::size_t offset, std::size_t size) const
{
    BufferHolder part;
    // An empty window takes no share of the memory, so it does not keep the block alive and its
    // `ptr()` is null.
    if (size > 0) {
        part.m_start = {m_start, m_start.get() + offset};
        part.m_size = size;
    }
    return part;
}

} // namespace Kiv::DataIO
