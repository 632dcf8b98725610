#pragma once

#include <compare>
#include <cstdint>

namespace MXF::SDK::Types {

/// The version of the file format in a preface; ST 377-1 stores it as two bytes.
struct Version {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;

    friend constexpr auto operator<=>(const Version&, const Version&) = default;
};

} // namespace MXF::SDK::Types
