#pragma once

#include "platform/MXF/DataIO/Block.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace MXF::SDK::DataIO {

/// A window on a block, holding one reference to it. A copy is another window on the same bytes, so write to them
/// only when nobody else reads them. The default slice, and one moved from, is null: it has no block.
/// A window beyond the block or the slice throws `IndexOutOfBounds`.
class Slice {
public:
    Slice() = default;
    explicit Slice(BlockHolder block); ///< The whole block.
    Slice(BlockHolder block, std::uint64_t offset, std::uint64_t size);

    /// Slices of pooled memory.
    static Slice allocate(std::uint64_t size);
    static Slice copyOf(std::span<const std::uint8_t> bytes);
    static Slice zeroed(std::uint64_t size);

    Slice(const Slice&) = default;
    Slice& operator=(const Slice&) = default;

    Slice(Slice&& other) noexcept
        : m_block(std::move(other.m_block)), m_data(std::exchange(other.m_data, nullptr)),
          m_size(std::exchange(other.m_size, 0))
    {
    }

    Slice& operator=(Slice&& other) noexcept
    {
        m_block = std::move(other.m_block);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    /// False for a null slice; one of no bytes on a block is true.
    explicit operator bool() const { return static_cast<bool>(m_block); }
    Block* block() const { return m_block.get(); }
    std::uint64_t offset() const { return m_block ? m_data - m_block->buffer() : 0; }

    std::uint8_t* data() const { return m_data; } ///< The window's first byte.
    std::uint64_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint8_t* begin() const { return m_data; }
    std::uint8_t* end() const { return m_data + m_size; }
    std::uint8_t& operator[](std::size_t index) const { return m_data[index]; }
    std::span<std::uint8_t> bytes() const { return {m_data, m_size}; }

    /// Another window; `offset` counts from this one's first byte.
    Slice subSlice(std::uint64_t offset, std::uint64_t size) const;

    void removePrefix(std::uint64_t count);
    void truncate(std::uint64_t size);     ///< Keeps the first `size` bytes.
    Slice takePrefix(std::uint64_t count); ///< Cuts the first bytes off and returns them.

    /// Grows over `next` if that begins, in the same block, where this slice ends.
    bool tryJoin(const Slice& next);

private:
    BlockHolder m_block;
    std::uint8_t* m_data = nullptr;
    std::uint64_t m_size = 0;
};

} // namespace MXF::SDK::DataIO
