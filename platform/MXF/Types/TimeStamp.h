#pragma once

#include <compare>
#include <cstdint>

namespace MXF::SDK::Types {

/// A UTC date and time as ST 377-1 stores it; all zero means unknown.
struct TimeStamp {
    std::int16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t quarterMilliseconds = 0; ///< Milliseconds divided by 4.

    friend constexpr auto operator<=>(const TimeStamp&, const TimeStamp&) = default;
};

} // namespace MXF::SDK::Types
