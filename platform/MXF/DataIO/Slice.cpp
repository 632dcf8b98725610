/*
 * Makes windows on shared blocks and moves their edges without copying. Narrowing goes through
 * `removePrefix` and `truncate`, which check the bounds before they change anything. New memory
 * comes from the pool's factory.
 */
#include "platform/MXF/DataIO/Slice.h"

#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>

namespace MXF::SDK::DataIO {

Slice::Slice(BlockHolder block) : m_block(std::move(block))
{
    if (m_block) {
        m_data = m_block->buffer();
        m_size = m_block->size();
    }
}

Slice::Slice(BlockHolder block, std::uint64_t offset, std::uint64_t size) : Slice(std::move(block))
{
    // `truncate` checks against what the prefix leaves: in a block of 10, offset 6 takes a size of
    // 4, and 5 throws.
    removePrefix(offset);
    truncate(size);
}

Slice Slice::allocate(std::uint64_t size)
{
    return Slice(Memory::MemoryBlockFactory::instance().create(size));
}

Slice Slice::copyOf(std::span<const std::uint8_t> bytes)
{
    Slice slice = allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), slice.begin());
    return slice;
}

Slice Slice::zeroed(std::uint64_t size)
{
    Slice slice = allocate(size);
    // A recycled block still holds old bytes; the pool clears only its padding.
    std::fill(slice.begin(), slice.end(), std::uint8_t{0});
    return slice;
}

Slice Slice::subSlice(std::uint64_t offset, std::uint64_t size) const
{
    Slice part = *this;
    part.removePrefix(offset);
    part.truncate(size);
    return part;
}

void Slice::removePrefix(std::uint64_t count)
{
    MXF_ENFORCE(count <= m_size, Exceptions::IndexOutOfBounds, "The window starts beyond the slice.");
    m_data += count;
    m_size -= count;
}

void Slice::truncate(std::uint64_t size)
{
    MXF_ENFORCE(size <= m_size, Exceptions::IndexOutOfBounds, "The window ends beyond the slice.");
    m_size = size;
}

Slice Slice::takePrefix(std::uint64_t count)
{
    // Throws on too large a count before this slice has changed.
    Slice prefix = subSlice(0, count);
    removePrefix(count);
    return prefix;
}

bool Slice::tryJoin(const Slice& next)
{
    // Adjacent addresses are not enough, since the holder keeps only its own block alive. Two null
    // slices join, still empty.
    if (block() != next.block() || end() != next.begin())
        return false;
    m_size += next.m_size;
    return true;
}

} // namespace MXF::SDK::DataIO
