/*
 * Copies bytes out of a span that it does not own, from a single offset that reading, skipping and
 * seeking all move. Each of them stops at the span's end, so the offset never passes the size and
 * the subtraction in `remaining` cannot wrap.
 */
#pragma once

#include "platform/MXF/DataIO/DataSource.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace MXF::SDK::DataIO::Memory {

/// A source over the caller's bytes, which must outlive it.
class MemoryDataSource final : public RandomAccessDataSource {
public:
    explicit MemoryDataSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    MemoryDataSource(const void* data, std::uint64_t size) : m_bytes(static_cast<const std::uint8_t*>(data), size) {}

    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override { return remaining() == 0; }
    std::uint64_t remaining() const override { return m_bytes.size() - m_offset; }

    std::uint64_t read(void* buffer, std::uint64_t size) override
    {
        // The copy comes before `skip`, which moves the offset and clamps again: at offset 8 of
        // 10, a read of 5 copies 2 bytes and returns 2.
        std::copy_n(m_bytes.data() + m_offset, std::min(size, remaining()), static_cast<std::uint8_t*>(buffer));
        return skip(size);
    }

    std::uint64_t skip(std::uint64_t size) override
    {
        size = std::min(size, remaining());
        m_offset += size;
        return size;
    }

    std::uint64_t seek(std::uint64_t offset) override { return m_offset = std::min(offset, m_bytes.size()); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::uint64_t m_offset = 0;
};

} // namespace MXF::SDK::DataIO::Memory
