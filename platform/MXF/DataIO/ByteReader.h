#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

namespace MXF::SDK::DataIO {

/// A four-character code as `ByteReader::u32` reads it.
constexpr std::uint32_t fourCC(const char (&code)[5])
{
    return std::uint32_t(code[0]) << 24 | code[1] << 16 | code[2] << 8 | code[3];
}

/// The one way in which bytes from outside are parsed: a cursor over memory that throws `InvalidLength`, and stays
/// where it is, when asked for more than is left. Numbers are big-endian unless the name says otherwise.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return remaining() == 0; }
    std::span<const std::uint8_t> rest() const { return m_bytes.subspan(m_position); }

    std::span<const std::uint8_t> bytes(std::uint64_t count)
    {
        require(count);
        m_position += count;
        return m_bytes.subspan(m_position - count, count);
    }

    ByteReader& skip(std::uint64_t count)
    {
        bytes(count);
        return *this;
    }

    ByteReader& seek(std::uint64_t position)
    {
        m_position = ByteReader(m_bytes).skip(position).m_position;
        return *this;
    }

    /// A reader of the next bytes alone, which this one steps over.
    ByteReader subReader(std::uint64_t count) { return ByteReader(bytes(count)); }

    /// Checks a count from a file before anything is allocated for it.
    void require(std::uint64_t count, std::uint64_t bytesEach = 1) const
    {
        if (bytesEach != 0 && count > remaining() / bytesEach) [[unlikely]]
            throwOverrun(count, bytesEach);
    }

    template <std::integral T>
    T read(std::size_t size = sizeof(T))
    {
        std::uint64_t value = 0;
        for (const std::uint8_t byte : bytes(size))
            value = value << 8 | byte;
        return static_cast<T>(value);
    }

    template <std::integral T>
    T readLittleEndian()
    {
        std::uint64_t value = 0;
        for (int shift = 0; const std::uint8_t byte : bytes(sizeof(T)))
            value |= std::uint64_t{byte} << 8 * shift++;
        return static_cast<T>(value);
    }

    std::uint8_t u8() { return read<std::uint8_t>(); }
    std::uint16_t u16() { return read<std::uint16_t>(); }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    std::uint64_t u64() { return read<std::uint64_t>(); }

    /// A `UUID`, `UniversalLabel` or `UMID32`.
    template <class Identifier>
    Identifier identifier()
    {
        return Identifier(bytes(Identifier::size()).data());
    }

private:
    [[noreturn]] void throwOverrun(std::uint64_t count, std::uint64_t bytesEach) const;

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace MXF::SDK::DataIO
