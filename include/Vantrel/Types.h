#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Vantrel::Core {

using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = long long; ///< The integer of the 64-bit rationals, which `std::int64_t` (a `long`) is not.
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = unsigned long long;

/// One Unicode code point. All text of the interface is made of these.
using WChar = wchar_t;

template <class T>
using Optional = std::optional<T>;

inline constexpr UInt32 BITS_IN_A_BYTE = 8;

} // namespace Vantrel::Core
