#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::DataIO {

/// Appends fields to the caller's vector. Numbers are big-endian unless the name says otherwise.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }

    template <std::integral T>
    ByteWriter& write(T value, std::size_t size = sizeof(T))
    {
        while (size-- > 0)
            m_bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> 8 * size));
        return *this;
    }

    template <std::integral T>
    ByteWriter& writeLittleEndian(T value)
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> 8 * i));
        return *this;
    }

    ByteWriter& u8(std::uint8_t value) { return write(value); }
    ByteWriter& u16(std::uint16_t value) { return write(value); }
    ByteWriter& u32(std::uint32_t value) { return write(value); }
    ByteWriter& u64(std::uint64_t value) { return write(value); }

    ByteWriter& bytes(std::span<const std::uint8_t> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    ByteWriter& zeros(std::size_t count)
    {
        m_bytes.resize(m_bytes.size() + count);
        return *this;
    }

private:
    std::vector<std::uint8_t>& m_bytes;
};

} // namespace MXF::SDK::DataIO
