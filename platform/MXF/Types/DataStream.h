/*
 * Owns a copy of the bytes it is built from and lends them out read-only, so copies of it are
 * independent and compare by content.
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::Types {

/// A run of bytes held by value.
class DataStream {
public:
    DataStream() = default;
    DataStream(const std::uint8_t* bytes, std::uint32_t size) : m_bytes(bytes, bytes + size) {}
    explicit DataStream(std::span<const std::uint8_t> bytes) : m_bytes(bytes.begin(), bytes.end()) {}

    const std::uint8_t* rawBuffer() const { return m_bytes.data(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    bool empty() const { return m_bytes.empty(); }
    // The view points into `m_bytes`: it must not outlive this object or be used after an
    // assignment to it.
    std::span<const std::uint8_t> bytes() const { return m_bytes; }

    friend bool operator==(const DataStream&, const DataStream&) = default;

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace MXF::SDK::Types
