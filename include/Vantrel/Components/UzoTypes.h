#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string_view>

/// The outcome of a component operation: 0 is success, negative values are failures.
using UzoResult = std::int32_t;

inline constexpr UzoResult UzoResult_OK = 0;
inline constexpr UzoResult UzoResult_Failed = static_cast<UzoResult>(0x80000000);
inline constexpr UzoResult UzoResult_NotImplemented = static_cast<UzoResult>(0x80000001);
inline constexpr UzoResult UzoResult_OutOfMemory = static_cast<UzoResult>(0x80000002);
inline constexpr UzoResult UzoResult_InvalidArgument = static_cast<UzoResult>(0x80000003);
inline constexpr UzoResult UzoResult_NoInterface = static_cast<UzoResult>(0x80000004);
inline constexpr UzoResult UzoResult_NullPointer = static_cast<UzoResult>(0x80000005);
inline constexpr UzoResult UzoResult_NotFound = static_cast<UzoResult>(0x80000008);
inline constexpr UzoResult UzoResult_OutOfRange = static_cast<UzoResult>(0x8000000C);
inline constexpr UzoResult UzoResult_SizeMismatch = static_cast<UzoResult>(0x8000006E);
inline constexpr UzoResult UzoResult_NothingHeld = static_cast<UzoResult>(0xA000006F);

/// Names a component class, an interface or a value type. The integers are in host byte order.
struct _uzoUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::array<std::uint8_t, 8> data4;

    friend constexpr auto operator<=>(const _uzoUID&, const _uzoUID&) = default;
};

/// The identifier written as "7FC066C0-94AA-4EDD-A542-5E0362B64476". Any other shape fails to compile.
consteval _uzoUID uzoUid(std::string_view text)
{
    const auto hex = [text](std::size_t offset, std::size_t digits) {
        std::uint32_t value = 0;
        for (const char digit : text.substr(offset, digits)) {
            const std::size_t nibble = std::string_view("0123456789ABCDEF").find(digit >= 'a' ? digit - 32 : digit);
            if (nibble == std::string_view::npos)
                throw "not a hexadecimal digit";
            value = value << 4 | static_cast<std::uint32_t>(nibble);
        }
        return value;
    };
    if (text.size() != 36)
        throw "not an identifier";

    _uzoUID uid{hex(0, 8), static_cast<std::uint16_t>(hex(9, 4)), static_cast<std::uint16_t>(hex(14, 4)), {}};
    for (std::size_t i = 0; i < uid.data4.size(); ++i)
        uid.data4[i] = static_cast<std::uint8_t>(hex((i < 2 ? 19 : 20) + 2 * i, 2));
    return uid;
}

struct _uzoRational64 {
    std::int64_t numerator;
    std::int64_t denominator;
};

/// One unit of a zero-terminated UTF-8 string.
using _uzoUTF8Char = unsigned char;
