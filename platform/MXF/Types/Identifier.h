#pragma once

#include <array>
#include <bit>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace MXF::SDK::Types {

/// The text forms of identifiers, all written in lower case.
enum class StringRepresentation {
    DottedHex = 0,   ///< "06.0e.2b.34..."
    PlainHex = 1,    ///< "060e2b34..."
    PrefixedHex = 2, ///< "0x060e2b34..."
    Hyphenated = 3,  ///< A UUID's groups of 8, 4, 4, 4 and 12 digits.
    MobID = 4,       ///< A UMID's groups of 26, 6, 16, 12 and 4 digits, joined by hyphens.
    URN = 6,         ///< "urn:uuid:...", "urn:smpte:ul:..." or "urn:smpte:umid:...".
};

/// Writes bytes as hexadecimal text. `urnPrefix` serves `StringRepresentation::URN`.
std::wstring formatIdentifier(std::span<const std::uint8_t> bytes, StringRepresentation form,
                              std::wstring_view urnPrefix);

/// Fills `bytes` from any of the text forms, in either case, with or without braces. Throws `InvalidFormat`.
void parseIdentifier(std::wstring_view text, std::wstring_view urnPrefix, std::span<std::uint8_t> bytes);

/// A value of N bytes, all zero by default and ordered byte by byte. `Derived` keeps the kinds apart and names its
/// `urnPrefix`.
template <class Derived, std::size_t N>
class Identifier {
public:
    using Bytes = std::array<std::uint8_t, N>;

    constexpr Identifier() = default;
    constexpr Identifier(const Bytes& bytes) : m_bytes(bytes) {}

    /// From the N bytes themselves: `UniversalLabel{0x06, 0x0e, ...}`.
    template <std::integral... Byte>
    requires(sizeof...(Byte) == N) constexpr Identifier(Byte... bytes) : m_bytes{static_cast<std::uint8_t>(bytes)...} {}

    constexpr explicit Identifier(const std::uint8_t* bytes)
    {
        for (std::size_t i = 0; i < N; ++i)
            m_bytes[i] = bytes[i];
    }

    /// From any of the text forms; throws `InvalidFormat`.
    explicit Identifier(std::wstring_view text) { parseIdentifier(text, Derived::urnPrefix, m_bytes); }

    static constexpr std::size_t size() { return N; }
    constexpr const std::uint8_t* rawBuffer() const { return m_bytes.data(); }
    constexpr std::uint8_t* rawBuffer() { return m_bytes.data(); }
    constexpr const Bytes& bytes() const { return m_bytes; }
    constexpr std::uint8_t operator[](std::size_t index) const { return m_bytes[index]; }
    constexpr std::uint8_t& operator[](std::size_t index) { return m_bytes[index]; }
    constexpr bool isNull() const { return m_bytes == Bytes{}; }

    std::wstring toString(StringRepresentation form = StringRepresentation::DottedHex) const
    {
        return formatIdentifier(m_bytes, form, Derived::urnPrefix);
    }

    friend constexpr bool operator==(const Identifier&, const Identifier&) = default;

    /// Byte by byte, as the default would order them, but eight bytes at a time: the default calls memcmp for every
    /// comparison, and sets and definitions are found by identifier in ordered maps.
    friend constexpr std::strong_ordering operator<=>(const Identifier& a, const Identifier& b)
    {
        std::size_t i = 0;
        for (; i + 8 <= N; i += 8) {
            const std::uint64_t left = bigEndianWord(a.m_bytes, i);
            const std::uint64_t right = bigEndianWord(b.m_bytes, i);
            if (left != right)
                return left <=> right;
        }
        for (; i < N; ++i) {
            if (a.m_bytes[i] != b.m_bytes[i])
                return a.m_bytes[i] <=> b.m_bytes[i];
        }
        return std::strong_ordering::equal;
    }

private:
    /// The eight bytes from `offset` as one number whose first byte is the most significant, so that numbers order
    /// as their bytes do.
    static constexpr std::uint64_t bigEndianWord(const Bytes& bytes, std::size_t offset)
    {
        if (std::is_constant_evaluated()) {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < 8; ++i)
                word = word << 8 | bytes[offset + i];
            return word;
        }
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + offset, sizeof word);
        return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
    }

    Bytes m_bytes{};
};

} // namespace MXF::SDK::Types
